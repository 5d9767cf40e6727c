#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace quellix::test {

// The sources hold Chinese texts as UTF-8 literals.
inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Waits generously: the machines that run the tests are often slow and shared.
inline bool waitFor(const std::function<bool()> &condition, int msec = 15000)
{
    return QTest::qWaitFor(condition, msec);
}

// Lets every single-shot timer of this thread of at most `msec` that runs
// now, or whose start is already posted here, fire, and returns once they
// have. A precise marker of that length armed after them fires after them
// (Qt fires timers due at the same moment in the order they were started,
// and keeps a coarse one within a twentieth of its length), so a check
// that something did NOT happen stands on that event instead of on a time.
inline bool passTimersArmedSoFar(int msec = 10)
{
    QCoreApplication::sendPostedEvents();
    auto passed = std::make_shared<bool>(false);
    QTimer::singleShot(msec + msec / 10 + 1, Qt::PreciseTimer, [passed] { *passed = true; });
    return waitFor([passed] { return *passed; });
}

} // namespace quellix::test
