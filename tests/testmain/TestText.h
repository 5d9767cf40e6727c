#pragma once

#include <QString>
#include <QTest>

#include <functional>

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

} // namespace quellix::test
