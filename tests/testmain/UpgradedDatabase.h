#pragma once

#include "core/sys/DbConnection.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace quellix::test {

// Runs the joined upgrade script on an open connection, as the program's
// first connection does; answers what went wrong, empty when nothing did.
inline QString runUpgradeScript(DbConnection &db, const QString &scriptPath)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return QStringLiteral("no upgrade script at ") + script.fileName();
    QString failure;
    Tvx_DataBaseUpgradeTools tools;
    tools.OnError = [&failure](const QString &text) { failure += text + QLatin1Char('\n'); };
    QSqlDatabase sql = db.database();
    tools.Execute(sql, script, 1);
    return failure;
}

// Ends a test's run over a program home: the system module (its
// ADOConnSQL() names the database), the connection it left on this thread,
// the open logs, and the home the program was pointed at.
template <class Sys>
void closeProgramHome(std::unique_ptr<Sys> &sys)
{
    const QString file = sys->ADOConnSQL().settings().databaseFile;
    sys.reset();
    DbConnection::dropForCurrentThread(file);
    TLog::CloseAll();
    ProgramHome::setOverride(QString());
}

#ifdef QUELLIX_UPGRADE_SCRIPT
// One database per test suite, made by the joined upgrade script and the
// suite's own extra statements, copied afresh for every test.
class TemplateDatabase
{
public:
    explicit TemplateDatabase(const QStringList &extraStatements = {})
    {
        DbConnection::createDatabaseFile(path());
        DbConnection db(DbSettings{path()}, QString());
        db.open();
        m_failure = runUpgradeScript(db, QStringLiteral(QUELLIX_UPGRADE_SCRIPT));
        for (const QString &statement : extraStatements)
            db.exec(statement);
        db.close();
    }

    QString path() const { return m_dir.path() + QStringLiteral("/template.db"); }
    // What went wrong while making it; empty when nothing did.
    const QString &failure() const { return m_failure; }
    bool copyTo(const QString &file) const { return QFile::copy(path(), file); }

private:
    QTemporaryDir m_dir;
    QString m_failure;
};

// Makes `home` a program home over a fresh copy of the template: the
// database in Data/ and the joined upgrade script beside it, as a first run
// leaves them. Answers what went wrong, empty when nothing did.
inline QString prepareProgramHome(const TemplateDatabase &database, const QString &home)
{
    if (!database.failure().isEmpty())
        return database.failure();
    QDir().mkpath(home + QStringLiteral("/Data"));
    if (!database.copyTo(home + QStringLiteral("/Data/QuellixDB.db")))
        return QStringLiteral("cannot copy the template database into ") + home;
    if (!QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), home + QStringLiteral("/UpgradeDataBase.bas")))
        return QStringLiteral("cannot copy the upgrade script into ") + home;
    return QString();
}

// A test suite over one template database made once for the suite; each
// test takes a fresh copy of it, as a bare file or as a whole program home.
class TemplateDatabaseTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { s_template = new TemplateDatabase(); }
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

protected:
    // A fresh copy of the template database at `file`.
    static ::testing::AssertionResult copyTemplateTo(const QString &file)
    {
        if (!s_template->failure().isEmpty())
            return ::testing::AssertionFailure() << s_template->failure().toStdString();
        if (!s_template->copyTo(file))
            return ::testing::AssertionFailure() << "cannot copy the template database to " << file.toStdString();
        return ::testing::AssertionSuccess();
    }
    // Makes `home` a program home over a fresh copy and points the program
    // at it.
    static ::testing::AssertionResult openProgramHome(const QString &home)
    {
        const QString failure = prepareProgramHome(*s_template, home);
        if (!failure.isEmpty())
            return ::testing::AssertionFailure() << failure.toStdString();
        ProgramHome::setOverride(home);
        return ::testing::AssertionSuccess();
    }

    static inline TemplateDatabase *s_template = nullptr;
};
#endif

} // namespace quellix::test
