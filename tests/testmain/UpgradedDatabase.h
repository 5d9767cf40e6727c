#pragma once

#include "core/sys/DbConnection.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "TemplateCache.h"
#include "TestPaths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The upgraded database for the joined script at `scriptPath` and the extra
// statements, kept in `cacheDir` for every process of the running test
// program: the script's very bytes and the program's build are part of its
// name, so a changed script or a rebuilt program never gets an older file.
// Empty, with `failure` set, when the script could not be run.
inline QString keptUpgradedDatabase(const QString &cacheDir, const QString &scriptPath,
                                    const QStringList &extraStatements, QString *failure)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        *failure = QStringLiteral("no upgrade script at ") + script.fileName();
        return QString();
    }
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QByteArray key = script.readAll();
    script.close();
    for (const QString &statement : extraStatements)
        key += QByteArrayLiteral("\n-- extra statement --\n") + statement.toUtf8();
    key += QByteArrayLiteral("\n-- program --\n") + program.absoluteFilePath().toUtf8() + ' ' +
           QByteArray::number(program.size()) + ' ' +
           QByteArray::number(program.lastModified().toMSecsSinceEpoch());
    const TemplateCache cache(cacheDir, program.fileName(), program.lastModified());
    return cache.fileFor(
        key,
        [&](const QString &file) {
            DbConnection::createDatabaseFile(file);
            DbConnection db(DbSettings{file}, QString());
            db.open();
            QString made = runUpgradeScript(db, scriptPath);
            for (const QString &statement : extraStatements)
                db.exec(statement);
            db.close();
            return made;
        },
        failure);
}

// One database per test program, made by the joined upgrade script and the
// suite's own extra statements; each process takes a copy of its own, and
// each test a fresh copy of that.
class TemplateDatabase
{
public:
    explicit TemplateDatabase(const QStringList &extraStatements = {})
    {
        const QString kept = keptUpgradedDatabase(templateDatabaseDir(), upgradeScriptPath(), extraStatements, &m_failure);
        if (m_failure.isEmpty() && !QFile::copy(kept, path()))
            m_failure = QStringLiteral("cannot copy the template database from ") + kept;
    }

    QString path() const { return m_dir.path() + QStringLiteral("/template.db"); }
    // What went wrong while making it; empty when nothing did.
    const QString &failure() const { return m_failure; }
    bool copyTo(const QString &file) const { return QFile::copy(path(), file); }

private:
    QTemporaryDir m_dir;
    QString m_failure;
};

// A fresh upgraded database at `file`, as the program's first connection
// leaves it, copied from the kept one; answers what went wrong, empty when
// nothing did.
inline QString copyUpgradedDatabase(const QString &file)
{
    QString failure;
    const QString kept = keptUpgradedDatabase(templateDatabaseDir(), upgradeScriptPath(), {}, &failure);
    if (!failure.isEmpty())
        return failure;
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!QFile::copy(kept, file))
        return QStringLiteral("cannot copy the template database to ") + file;
    return QString();
}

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
    if (!QFile::copy(upgradeScriptPath(), home + QStringLiteral("/UpgradeDataBase.bas")))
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

} // namespace quellix::test
