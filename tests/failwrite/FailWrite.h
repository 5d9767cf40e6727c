#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Tests that make file writes fail as a full or broken disk does. The layer
// (libquellix_failwrite.so, see failwrite.c) is preloaded into a test
// process; a test that needs it starts with QUELLIX_UNDER_FAILWRITE(), which
// runs that one test again in a child process with the layer preloaded and
// takes its verdict. Inside, a FailWrite::Scope arms the layer for a path
// pattern and disarms it when it ends.
namespace quellix::failwrite {

// Whether the layer is preloaded into this process.
bool Preloaded();
// The layer's library in the build.
QString LibraryPath();
// Runs the current test again in a child process with the layer preloaded
// (and `extraEnvironment`, "NAME=value" each); its exit code (0 passed).
int RunCurrentTestPreloaded(const QStringList &extraEnvironment = {});

// One arming of the layer. Nothing fails until arm(); the destructor
// disarms. Settings are those of failwrite.c.
class Scope
{
public:
    // `pathPattern`: shell pattern of the absolute paths concerned ("*" for
    // every file).
    explicit Scope(QString pathPattern);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    Scope &ops(const QString &commaList);    // write,fsync,close,rename (default), create
    Scope &nth(long n);                      // 0: count only
    Scope &random(quint64 seed, int permille);
    Scope &error(const QString &name);       // ENOSPC (default), EIO, EDQUOT, EROFS, EACCES
    Scope &sticky(bool on);                  // default on
    Scope &shortWrite(bool on);
    Scope &trace(const QString &file);
    // The layer acts only while `file` exists.
    Scope &armFile(const QString &file);
    // Applies the settings; counting starts from zero.
    Scope &arm();
    // Concerned calls seen since arm().
    long count() const;
    // Whether a failure was given since arm().
    bool failed() const;

private:
    friend QStringList ChildEnvironment(const Scope &scope);
    QStringList settings() const;

    QString m_pattern;
    QString m_ops;
    long m_nth = 0;
    QString m_random;
    QString m_error = QStringLiteral("ENOSPC");
    bool m_sticky = true;
    bool m_short = false;
    QString m_trace;
    QString m_armFile;
};

// The environment that preloads the layer into a process a test starts
// (LD_PRELOAD, the sanitizer's link-order check off) with the settings of
// `scope` (not armed in this process).
QStringList ChildEnvironment(const Scope &scope);

// The concerned calls a counting run saw: one line "<n> <op> <path> <verdict>" each.
QStringList ReadTrace(const QString &file);

} // namespace quellix::failwrite

// The first statement of a test that needs the layer: in the plain process
// it runs the test again under the layer and ends with the child's verdict.
#define QUELLIX_UNDER_FAILWRITE()                                                                                   \
    do {                                                                                                           \
        if (!::quellix::failwrite::Preloaded()) {                                                                  \
            const int childExit = ::quellix::failwrite::RunCurrentTestPreloaded();                                 \
            ASSERT_EQ(childExit, 0) << "the test failed under the write-failing layer (its output is above)";      \
            return;                                                                                                \
        }                                                                                                          \
    } while (0)
