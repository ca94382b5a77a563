#pragma once
// A serial line that records every open, close and line change with the
// time it happened on the given clock (peeked, so recording takes no time).

#include "engine/ISerialLine.h"
#include "support/FakeClock.h"

#include <QString>
#include <QStringList>
#include <vector>

class RecordingSerialLine : public ISerialLine {
public:
    struct Event {
        enum Kind { Open, Close, Rts, Dtr } kind;
        bool asserted;
        int64_t atNs;
        QString port;
    };
    struct Log {
        std::vector<Event> events;
        bool open = false;
    };

    RecordingSerialLine(Log *log, FakeClock *clock, QStringList presentPorts = {QStringLiteral("ttyUSB0")})
        : _log(log), _clock(clock), _ports(std::move(presentPorts))
    {
    }

    bool Open(const QString &portName) override
    {
        _log->events.push_back({Event::Open, false, Now(), portName});
        _log->open = _ports.contains(portName);
        return _log->open;
    }
    bool IsOpen() const override { return _log->open; }
    void SetRts(bool asserted) override { _log->events.push_back({Event::Rts, asserted, Now(), {}}); }
    void SetDtr(bool asserted) override { _log->events.push_back({Event::Dtr, asserted, Now(), {}}); }
    void SetLines(bool rts, bool dtr) override
    {
        SetRts(rts);
        SetDtr(dtr);
    }
    void Close() override
    {
        _log->events.push_back({Event::Close, false, Now(), {}});
        _log->open = false;
    }
    // A made-up descriptor while open, so sharing the port can be seen.
    static constexpr int kDescriptor = 42;
    int Descriptor() const override { return _log->open ? kDescriptor : -1; }

private:
    int64_t Now() const { return _clock ? _clock->Peek() : 0; }
    Log *_log;
    FakeClock *_clock;
    QStringList _ports;
};
