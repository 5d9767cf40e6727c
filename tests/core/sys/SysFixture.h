/*
 * Gives each test a temporary program home with an empty database, and a system module that runs
 * on a clock and prompts the test controls. SysHome prepares the folder in SetUp, and sys() builds
 * the module at its first call, so files such as config.ini can be written before that. The module
 * reads time through the two functions PinnedClock hands it and asks its questions through
 * `prompts`. FakeCommonServices and ReadOnlyFolder stand apart from the fixture, for tests that
 * need other services or a folder that refuses writes.
 */
#pragma once

#include "tests/testmain/ScriptedSystemPrompts.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/ProgramHome.h"
#include "TDMSys.h"
#include "core/tools/TLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>

namespace quellix::test {

// A file that cannot be opened reads like an empty one, so logText() is simply empty while no log
// exists.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folder, so that is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this function alone; the caller goes on. It also requires the
    // function to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The schema blocks of the tables these tests use, joined as the build joins
// them: UTF-8 sources, a GBK script.
inline QByteArray schemaScript()
{
    QByteArray script;
    for (const char *path : {QUELLIX_SYSINFO_SCHEMA, QUELLIX_SYS_SCHEMA, QUELLIX_SHELL_SCHEMA, QUELLIX_REMOTE_SCHEMA}) {
        const QByteArray part = readBytes(QString::fromUtf8(path));
        // Each part is encoded by itself and ends with a line break, so the last line of one
        // cannot run into the first of the next. A part that cannot be read adds just an empty
        // line.
        script += GbkCodec::encode(QString::fromUtf8(part)) + "\n";
    }
    return script;
}

// A pinned clock: the computer's clock reads `local`, and the monotonic
// tick only moves when a test moves it.
struct PinnedClock
{
    // Shared, because the functions given to the module keep their own hold on the values: a later
    // advance() is seen by a module already built.
    std::shared_ptr<qint64> tick = std::make_shared<qint64>(1000);
    std::shared_ptr<QDateTime> local = std::make_shared<QDateTime>(QDate(2015, 12, 23), QTime(14, 5, 9));

    TDMSysOptions options() const
    {
        TDMSysOptions o;
        // Copies of the pointers are captured, not `this`, so the functions stay valid when the
        // PinnedClock object is gone.
        auto t = tick;
        auto l = local;
        o.tick = [t] { return *t; };
        o.localNow = [l] { return *l; };
        return o;
    }
    // Moves both clocks by the same step, as real time would. To let them drift apart, a test
    // changes *tick or *local directly.
    void advance(qint64 ms) const
    {
        *tick += ms;
        *local = local->addMSecs(ms);
    }
};

// A fresh home per test: an empty database, the upgrade script beside it.
class SysHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/");
        // Set before any module exists, so that the program's home is the temporary folder from
        // the start.
        ProgramHome::setOverride(m_dir.path());
        DbConnection::createDatabaseFile(dbFile());
        writeBytes(m_home + QStringLiteral("UpgradeDataBase.bas"), schemaScript());
    }
    void TearDown() override
    {
        // The module goes first, while its home folder and prompts still exist. Then the logs are
        // closed, and last the override is taken back, so the next test does not inherit this
        // folder.
        m_sys.reset();
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    QString dbFile() const { return m_home + QStringLiteral("Data/QuellixDB.db"); }
    QString configFile() const { return m_home + QStringLiteral("config.ini"); }
    QString logFile() const { return m_home + QStringLiteral("Log.txt"); }
    QString logText() const { return GbkCodec::decode(readBytes(logFile())); }

    TDMSys &sys()
    {
        if (!m_sys)
        {
            m_sys = std::make_unique<TDMSys>(m_clock.options());
            // Assigned after construction, so the constructor cannot reach the scripted prompts.
            m_sys->Prompts = &prompts;
            m_sys->Neighbours = &prompts;
        }
        return *m_sys;
    }
    // Takes bytes already in GBK; nothing is converted here.
    void setConfig(const QByteArray &gbkText) { writeBytes(configFile(), gbkText); }

    QTemporaryDir m_dir;
    QString m_home;
    PinnedClock m_clock;
    ScriptedSystemPrompts prompts;
    std::unique_ptr<TDMSys> m_sys;
};

// The common services a test attaches to the system module in place of Tdm_Common.
class FakeCommonServices : public QObject, public ICommonServices
{
public:
    std::function<QString(const QString &, const QString &)> runParam;
    std::function<QString(int)> payModeName;
    QString GetRunParam(const QString &name, const QString &defaultValue) override
    {
        // An unset function means the caller's default. Calling an empty std::function would
        // throw.
        return runParam ? runParam(name, defaultValue) : defaultValue;
    }
    QString ExtraPayModeName(int payMode) const override { return payModeName ? payModeName(payMode) : QString(); }
};

// Makes a folder unwritable, even for root (immutable attribute), and
// undoes it on destruction. `active` is false where neither works.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString path) : m_path(std::move(path))
    {
        // Lists the files directly in the folder as they are now; subfolders and their content are
        // left out. The folder itself comes last.
        QStringList files = QDir(m_path).entryList(QDir::Files);
        for (const QString &f : files)
            m_items << m_path + QLatin1Char('/') + f;
        m_items << m_path;
        // Permission bits do not stop root, so root needs the immutable attribute; for any other
        // user, taking away the write permission is enough.
        if (geteuid() == 0) {
            for (const QString &item : m_items)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), item});
        } else {
            for (const QString &item : m_items)
                QFile::setPermissions(item, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // Tries a real write instead of trusting the steps above, since chattr may be missing or
        // the file system may not support the attribute. If the write succeeds, the probe is
        // removed again.
        QFile probe(m_path + QStringLiteral("/probe.tmp"));
        active = !probe.open(QIODevice::WriteOnly);
        if (!active)
            probe.remove();
    }
    ~ReadOnlyFolder()
    {
        for (const QString &item : m_items) {
            if (geteuid() == 0)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), item});
            // Gives the owner full rights; the earlier permissions are not remembered. For root
            // the attribute has to be cleared first, because an immutable file refuses a change of
            // permissions too.
            QFile::setPermissions(item, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    bool active = false;

private:
    QString m_path;
    QStringList m_items;
};

} // namespace quellix::test
