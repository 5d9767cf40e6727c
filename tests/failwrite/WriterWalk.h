#pragma once

#include "FailWrite.h"

#include "core/tools/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <functional>

#include <gtest/gtest.h>

// The walk over one writer of files the program replaces: its writes are
// counted, then a full disk (also a short write) and a disk error are given
// at each of them in turn. The folder it writes must be as it was, the
// writer must report no success, and what it raises says why in the user's
// words. A test that uses it starts with QUELLIX_UNDER_FAILWRITE().
namespace quellix::failwrite {

struct Writer
{
    QString name;
    std::function<void()> prepare;   // the old state
    std::function<bool()> run;       // false or an exception: it failed
    QString watched;                 // the folder that must be kept
    QString pattern;                 // the paths whose calls fail
    QString ops = QStringLiteral("write,fsync,close,rename");
};

inline QMap<QString, QByteArray> FolderBytes(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(name));
        files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// `scratch`: a folder for the counting run's trace.
inline void WalkEveryPosition(const Writer &writer, const QString &scratch)
{
    SCOPED_TRACE(writer.name.toStdString());
    writer.prepare();
    long positions = 0;
    const QString trace = QDir(scratch).filePath(QStringLiteral("walk-trace.txt"));
    QFile::remove(trace);
    {
        Scope count(writer.pattern);
        count.ops(writer.ops).trace(trace).arm();
        ASSERT_TRUE(writer.run());
        positions = count.count();
    }
    ASSERT_GE(positions, 1) << "the layer saw none of its writes";
    const QStringList calls = ReadTrace(trace);
    ASSERT_EQ(calls.size(), positions);
    struct Failure
    {
        const char *error;
        bool shortWrite;
        const char *says;
    };
    const Failure failures[] = {{"ENOSPC", false, "空间不足"}, {"ENOSPC", true, "空间不足"}, {"EIO", false, "错误"}};
    for (const Failure &f : failures) {
        for (long n = 1; n <= positions; ++n) {
            // A sync or close of the folder comes after the rename that put
            // the new file in place: nothing is left to keep then.
            const QStringList call = calls[n - 1].split(QLatin1Char(' '));
            if (call.size() >= 3 && QFileInfo(call[2]).isDir())
                continue;
            SCOPED_TRACE(QStringLiteral("%1%2 at call %3 of %4")
                             .arg(QLatin1String(f.error), f.shortWrite ? QStringLiteral(" (short)") : QString())
                             .arg(n)
                             .arg(positions)
                             .toStdString());
            writer.prepare();
            const auto before = FolderBytes(writer.watched);
            bool succeeded = false;
            QString told;
            {
                Scope scope(writer.pattern);
                scope.ops(writer.ops).nth(n).error(QLatin1String(f.error)).shortWrite(f.shortWrite).arm();
                try {
                    succeeded = writer.run();
                } catch (const Exception &e) {
                    told = e.message();
                }
                ASSERT_TRUE(scope.failed());
            }
            EXPECT_FALSE(succeeded) << "a failed write reported success";
            EXPECT_TRUE(told.contains(QString::fromUtf8(f.says))) << "told: " << told.toStdString();
            EXPECT_EQ(FolderBytes(writer.watched), before);
        }
    }
}

} // namespace quellix::failwrite
