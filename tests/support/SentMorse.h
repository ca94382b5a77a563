#pragma once
// Reads back what the engine played into a RecordingAudioDevice.
//
// 1. A reference engine renders every character of the transmitter table at
//    the same rate, speeds and tone; since every element starts its sine at
//    phase 0, a character always gives the same buffer.
// 2. Decode maps each recorded buffer back: a character buffer to its text,
//    a silent buffer (a pause) to one space, anything else to "#".
// 3. Prosigns read as "<AR>", "<SK>" ...; the prosign K sounds exactly like
//    the letter K and reads as "K".

#include "engine/CWTransmitter.h"
#include "engine/MorseTable.h"
#include "support/FakeClock.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingSerialLine.h"

#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

class SentMorse {
public:
    SentMorse(int rateHz, int speedWpm, int speedEffWpm, int toneHz)
    {
        RecordingAudioDevice::Log log;
        RecordingSerialLine::Log serialLog;
        FakeClock clock;
        CWTransmitter reference(std::make_unique<RecordingAudioDevice>(&log),
                                std::make_unique<RecordingSerialLine>(&serialLog, &clock), nullptr);
        reference.IniSoundCard(rateHz, QStringLiteral("Speakers"));
        reference.SetParameters(speedWpm, speedEffWpm, toneHz);
        const char *const kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:?-/=@!$";
        for (const char *c = kCharacters; *c; ++c)
            Render(reference, log, *c, QString(QLatin1Char(*c)));
        const char *const kProsigns[] = {"<AR>", "<AA>", "<BK>", "<CL>", "<K>", "<KN>", "<SK>", "<SN>"};
        for (int i = 0; i < 8; ++i)
            Render(reference, log, morse::ProsignAR + i, QString::fromLatin1(kProsigns[i]));
    }

    QString Decode(const RecordingAudioDevice::Log &log) const
    {
        QString text;
        for (const auto &buffer : log.buffers) {
            if (std::all_of(buffer.begin(), buffer.end(), [](int16_t v) { return v == 0; })) {
                text += QLatin1Char(' ');
                continue;
            }
            const auto found = _known.find(buffer);
            text += found == _known.end() ? QStringLiteral("#") : found->second;
        }
        return text;
    }

private:
    void Render(CWTransmitter &reference, RecordingAudioDevice::Log &log, int code, const QString &text)
    {
        log.buffers.clear();
        reference.SendCharacter(code);
        if (log.buffers.size() == 1)
            _known.emplace(log.buffers.front(), text);  // the first text of a sound wins
    }

    std::map<std::vector<int16_t>, QString> _known;
};
