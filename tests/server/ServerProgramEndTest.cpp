// A server a test starts as a child process fails that test when it reports
// a sanitizer fault or ends badly, whenever that shows: while it serves, on
// the stop request or at its exit (the leak check runs last). Stand-in
// programs say what the sanitizers say, so the check is proven in every
// build, sanitized or not.
#include "ServerProgram.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace quellix::test;

namespace {

// A shell program that says it serves, as quellix-server does, after what
// `before` says, and runs `onStop` when asked to stop.
QString fakeServer(const QTemporaryDir &dir, const char *name, const char *before, const char *onStop)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QByteArrayLiteral("#!/bin/sh\n") + "trap '" + onStop + "' TERM\n" + before
               + "\necho \"quellix-server: serving http://127.0.0.1:1 (data x)\"\n"
                 "while :; do sleep 0.05; done\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

struct EndCase
{
    const char *name;
    const char *before;   // what it says (and does) before its serving line
    const char *onStop;   // what it does on the stop request
    const char *failure;  // what the failure says; nullptr: no failure
};

const EndCase kEnds[] = {
    {"leak_report_at_exit", ":", "echo \"==7==ERROR: LeakSanitizer: detected memory leaks\" >&2; exit 23", "LeakSanitizer"},
    {"ubsan_report_while_serving_then_clean_exit",
     "echo \"server/X.cpp:10:5: runtime error: signed integer overflow\" >&2", "exit 0", "runtime error"},
    {"address_report_then_its_own_end",
     "(sleep 0.2; echo \"==7==ERROR: AddressSanitizer: heap-use-after-free\" >&2; kill -KILL $$) &", "exit 0",
     "AddressSanitizer"},
    {"crash_on_the_stop_request", ":", "kill -SEGV $$", "crashed"},
    {"bad_exit_code_on_the_stop_request", ":", "exit 3", "exit code 3"},
};

} // namespace

TEST(ServerProgramEnd, AChildsSanitizerReportOrBadEndFailsTheTestThatStartedIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const EndCase &c : kEnds) {
        SCOPED_TRACE(c.name);
        const QString program = fakeServer(dir, c.name, c.before, c.onStop);
        ASSERT_FALSE(program.isEmpty());
        ServerProgram server(program, dir.path());
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        // The report that comes on its own is there before the check.
        if (QByteArray(c.before).contains("AddressSanitizer"))
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.said().contains("AddressSanitizer"); }, 30000));
        EXPECT_NONFATAL_FAILURE(server.stop(), c.failure);
    }
}

TEST(ServerProgramEnd, AServerThatStopsCleanlyPassesAndIsJudgedOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = fakeServer(dir, "clean", ":", "exit 0");
    {
        ServerProgram server(program, dir.path());
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        EXPECT_TRUE(server.stop());
        // Asked again (the destructor asks too), it adds nothing.
        EXPECT_TRUE(server.stop());
    }
    EXPECT_FALSE(::testing::Test::HasFailure());
}
