#include "TestHome.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QTemporaryDir *g_home = nullptr;
}

namespace quellix::test {
QString homeDir() { return g_home->path(); }
} // namespace quellix::test

int main(int argc, char **argv)
{
    // Read the zone once: without TZ glibc re-reads /etc/localtime on every
    // local date conversion, which dominates tests over many dated rows.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    g_home = &home;
    qputenv("QUELLIX_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
