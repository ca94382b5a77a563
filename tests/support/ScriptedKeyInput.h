#pragma once
// A key input driven by the test: Press/Release send edges with the given
// time stamps, Fail reports a fault as a vanished port would.

#include "engine/IKeyInput.h"

class ScriptedKeyInput : public IKeyInput {
public:
    bool Start(EdgeHandler onEdge, FaultHandler onFault) override
    {
        if (refuseStart)
            return false;
        _onEdge = std::move(onEdge);
        _onFault = std::move(onFault);
        ++starts;
        return true;
    }
    void Stop() override
    {
        _onEdge = {};
        _onFault = {};
        ++stops;
    }
    bool Started() const { return static_cast<bool>(_onEdge); }
    void Edge(bool down, Clock::time_point at)
    {
        if (_onEdge)
            _onEdge(down, at);
    }
    void Fail(const QString &message)
    {
        if (_onFault)
            _onFault(message);
    }

    bool refuseStart = false;
    int starts = 0;
    int stops = 0;

private:
    EdgeHandler _onEdge;
    FaultHandler _onFault;
};
