#pragma once

#include "remote/Tdm_RemoteSvr.h"

#include <QStringList>

#include <mutex>

namespace quellix::test {

// The log lines a Tdm_RemoteSvr writes, caught from its worker threads under
// a lock so a test can look for one while the heartbeats keep logging.
struct ModuleLog
{
    mutable std::mutex logMutex;
    QStringList log;

    void catchLogOf(Tdm_RemoteSvr &svr)
    {
        QObject::connect(&svr, &Tdm_RemoteSvr::LogWritten, [this](const QString &t) {
            std::lock_guard lock(logMutex);
            log << t;
        });
    }

    QStringList logged() const
    {
        std::lock_guard lock(logMutex);
        return log;
    }
    bool logHas(const QString &text) const
    {
        for (const QString &l : logged())
            if (l.contains(text))
                return true;
        return false;
    }
};

} // namespace quellix::test
