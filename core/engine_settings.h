#pragma once

#include "engine_session.h"

#include <QString>

// What every engine session of this core shares: the engine program, the CA the servers' certificates
// chain to, the core's private folder for the engines' sockets, the target the probes reach (the
// backend's host) and the probes' pace.
struct EngineSettings {
    QString program;
    QByteArray caPem;
    QString runtimeDir; // 0700, this core's own
    TunnelProbe::Target probeTarget;
    int healthIntervalMs = 5000;
    int probeTimeoutMs = 6000;

    // Settings for one session living in `name` under the runtime folder.
    EngineSession::Settings forSession(const QString& name, bool healthProbes) const
    {
        EngineSession::Settings s;
        s.program = program;
        s.caPem = caPem;
        s.socketDir = runtimeDir + QLatin1Char('/') + name;
        s.probeTarget = probeTarget;
        s.probeTimeoutMs = probeTimeoutMs;
        s.healthIntervalMs = healthProbes ? healthIntervalMs : 0;
        return s;
    }
};
