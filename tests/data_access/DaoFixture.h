#pragma once

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/MemTable.h"
#include "data_access/Tdm_DAO.h"
#include "RecordingUploadQueue.h"
#include "tests/testmain/UpgradedDatabase.h"
#include "tests/remote/RaisedText.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quellix::test {

// The common services as the data access object sees them, with a pinned
// clock, a business-day rule, run parameters and an extra pay-mode table.
class FakeCommon : public IDaoCommon
{
public:
    FakeCommon()
    {
        payModes.addField(QStringLiteral("intPayMode"), FieldType::Integer);
        payModes.addField(QStringLiteral("vhrName"), FieldType::WideString, 10);
        payModes.addField(QStringLiteral("bitShow"), FieldType::Boolean);
        payModes.addField(QStringLiteral("bitCanSale"), FieldType::Boolean);
        payModes.addField(QStringLiteral("bitCanFund"), FieldType::Boolean);
        payModes.addField(QStringLiteral("bitCanBack"), FieldType::Boolean);
        payModes.addField(QStringLiteral("intIndex"), FieldType::Integer);
        payModes.open();
    }
    QDateTime GetNow() override { return now; }
    QDate GetBusinessDate(const QDateTime &moment) override
    {
        // Day switch at `switchHour`: the hours before it belong to the day before.
        if (moment.time().hour() < switchHour)
            return moment.date().addDays(-1);
        return moment.date();
    }
    int GetCurrentOptPersID() override { return operatorId; }
    int GetCurrentStationID() override { return stationId; }
    QString GetRunParam(const QString &name, const QString &defaultValue) override
    {
        return runParams.value(name.trimmed().toLower(), defaultValue);
    }
    const MemTable &PayModeExtra() override { return payModes; }
    void LogText(const QString &text) override { logged << text; }

    void addPayMode(int mode, const QString &name, bool show, bool sale, bool fund, bool back)
    {
        payModes.appendRecord({mode, name, show, sale, fund, back, 10000 + mode - 21});
    }

    QDateTime now{QDate(2026, 1, 31), QTime(10, 0, 0)};
    int switchHour = 0;
    int operatorId = 7;
    int stationId = 3;
    QHash<QString, QString> runParams;
    MemTable payModes;
    QStringList logged;
};

// A fresh database per test, made by the joined upgrade script, with the
// data access object over it.
class DaoTest : public TemplateDatabaseTest
{
public:
    static void SetUpTestSuite() { s_template = new TemplateDatabase({
            // Tables of folders whose schema is not written yet.
            QStringLiteral("create table if not exists Sys_GlobalKeyCorrRecords (intID integer primary key "
                           "autoincrement, intTableID integer, uGUID text, intLocalKey integer, intGlobalKey integer)"),
            QStringLiteral("create table if not exists Card_WithdrawalRecords (intID integer primary key "
                           "autoincrement, dtmBillDate text)")}); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(copyTemplateTo(m_file));
        m_db = std::make_unique<DbConnection>(DbSettings{m_file, 200}, QString());
        m_db->open();
        m_dao = std::make_unique<Tdm_DAO>(*m_db, m_common, m_uploads);
    }
    void TearDown() override
    {
        m_dao.reset();
        m_db.reset();
    }

    int count(const QString &table, const QString &where = QString())
    {
        return m_db->scalar(QStringLiteral("select count(*) from ") + table
                            + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }
    int insert(const QString &sql, const QVariantList &values)
    {
        m_db->exec(sql, values);
        return int(m_db->lastInsertId());
    }
    static QString text(const char *utf8) { return QString::fromUtf8(utf8); }
    // Runs `work` and expects it to raise the system's text `message`.
    static void expectRaises(const std::function<void()> &work, const QString &message)
    {
        EXPECT_EQ(raisedText(work), message);
    }
    static void expectRaises(const std::function<void()> &work, const char *message) { expectRaises(work, text(message)); }

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<DbConnection> m_db;
    FakeCommon m_common;
    test::RecordingUploadQueue m_uploads;
    std::unique_ptr<Tdm_DAO> m_dao;
};

// One field of a "name=value" line the data module hands back.
inline QString paramField(const QString &line, const char *name)
{
    return Tvx_StrTools::GetParamValue(line, QString::fromLatin1(name));
}

} // namespace quellix::test
