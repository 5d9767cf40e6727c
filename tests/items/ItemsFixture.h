/*
 * Gives item tests a running set of data objects over one database, with the time pinned and
 * uploads recorded. SetUp opens a program home in a temporary directory, then builds TDMSys first,
 * because db() reaches the connection through it and the objects built afterwards are handed that
 * connection. New codes come from the real TDMSys through a callback in m_codeRule. The data
 * access object and the store share m_uploads, so a test can read there what they queued. The
 * helpers write rows with plain SQL on the same connection, bypassing the objects under test.
 */
#pragma once

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "core/tools/TLog.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "data_access/IDaoCommon.h"
#include "data_access/Tdm_DAO.h"
#include "tests/data_access/RecordingUploadQueue.h"
#include "tests/testmain/FakeItemCodeRule.h"
#include "tests/testmain/UpgradedDatabase.h"
#include "items/BaseDataStore.h"
#include "items/TDM_BaseData.h"
#include "tests/remote/RaisedText.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quellix::test {

// What the data access object asks of the common services, pinned.
class FakeCommon : public IDaoCommon
{
public:
    // The same instant as options.localNow in SetUp, so the data access object and TDMSys agree on
    // the time. Change both together.
    QDateTime GetNow() override { return QDateTime(QDate(2026, 1, 31), QTime(10, 0)); }
    // The business date is the plain calendar date: 01:00 on the 31st counts as the 31st, with no
    // shift for a late closing hour.
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    // Acts as if no run parameter were set, so callers get their own default back.
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return m_payModes; }
    int GetCurrentOptPersID() override { return 1; }
    int GetCurrentStationID() override { return 1; }
    void LogText(const QString &) override {}

private:
    MemTable m_payModes;
};

// A fresh home per test: the database made by the joined upgrade script (so
// the code tree's top rows are there), the system module over it for the
// code rules, the data access object and the item data module.
class ItemsTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(openProgramHome(m_dir.path()));
        TDMSysOptions options;
        options.localNow = [] { return QDateTime(QDate(2026, 1, 31), QTime(10, 0)); };
        m_sys = std::make_unique<TDMSys>(options);
        m_dao = std::make_unique<Tdm_DAO>(db(), m_common, m_uploads);
        // The callback keeps a bare pointer, so the rule may be called only until TearDown resets
        // m_sys.
        TDMSys *sys = m_sys.get();
        m_codeRule.rule = [sys](const QString &sql, const QString &kind) { return sys->MakeNewCode(sql, kind); };
        m_baseData = std::make_unique<TDM_BaseData>(db(), m_codeRule);
        m_store = std::make_unique<BaseDataStore>(db(), m_uploads);
    }
    void TearDown() override
    {
        // Released in reverse order of creation. m_sys goes last because the others were built on
        // the connection reached through it.
        m_store.reset();
        m_baseData.reset();
        m_dao.reset();
        m_sys.reset();
        TLog::CloseAll();
        // Clears the override so a later test in the same process does not inherit this directory,
        // which is removed along with the fixture.
        ProgramHome::setOverride(QString());
    }

    DbConnection &db() { return m_sys->ADOConnSQL(); }
    int insert(const QString &sql, const QVariantList &values)
    {
        // The id is read straight after the insert on the same connection; a statement run in
        // between could change it.
        db().exec(sql, values);
        return int(db().lastInsertId());
    }
    int count(const QString &table, const QString &where = QString())
    {
        // The condition is pasted in as SQL text without bound values. An empty one counts the
        // whole table.
        return db().scalar(QStringLiteral("select count(*) from ") + table
                           + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }
    // An entry of the code tree under a top row.
    int entry(int parentId, const QString &code, const QString &name, bool stopped = false, int showNo = 0)
    {
        // A stopped entry is stored as -1, while item() stores a stopped item as 1, so a query
        // comparing with 1 would miss entries.
        return insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, intShowNO, bitIsStoped, intType) "
                                     "values (?, ?, ?, ?, ?, 2)"),
                      {parentId, code, name, showNo, stopped ? -1 : 0});
    }
    // An item: data type 0 service, 1 product.
    int item(int dataType, const QString &code, const QString &name, bool stopped = false, int category = 0,
             const QString &barCode = QString(), const QString &shortCode = QString())
    {
        // A null string becomes SQL NULL, whereas an empty but non-null string is stored as empty
        // text. The defaults are null.
        return insert(QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, bitIsStop, intProItemType, "
                                     "vhrBarCode, vhrShortCode) values (?, ?, ?, ?, ?, ?, ?)"),
                      {dataType, code, name, stopped ? 1 : 0, category, barCode.isNull() ? QVariant() : QVariant(barCode),
                       shortCode.isNull() ? QVariant() : QVariant(shortCode)});
    }
    // A code rule of the settings store: prefix format, levels, segment widths.
    void codeRule(const QString &kind, const QString &prefix, const QString &levels, const QString &widths)
    {
        // The old rule goes first, so a repeated call replaces it and does not leave two rows for
        // one kind.
        db().exec(QStringLiteral("delete from BasicData_SystemProfile where vhrCategory='USERSET' and vhrKey=?"), {kind});
        // The new id is one above the highest, so 41 gives 42. The widths are kept in
        // vhrExplanation, despite that column's name.
        db().exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue, vhrValue1, "
                                 "vhrExplanation) values ((select max(intID)+1 from BasicData_SystemProfile), 'USERSET', "
                                 "?, ?, ?, ?)"),
                  {kind, prefix, levels, widths});
    }
    void dropCodeRule(const QString &kind)
    {
        db().exec(QStringLiteral("delete from BasicData_SystemProfile where vhrCategory='USERSET' and vhrKey=?"), {kind});
    }
    static QString text(const char *utf8) { return QString::fromUtf8(utf8); }
    static void expectRaises(const std::function<void()> &work, const QString &message)
    {
        EXPECT_EQ(raisedText(work), message);
    }

    // Declared first and so destroyed last: members go in reverse order, and the directory
    // outlives the objects below.
    QTemporaryDir m_dir;
    FakeCommon m_common;
    RecordingUploadQueue m_uploads;
    std::unique_ptr<TDMSys> m_sys;
    std::unique_ptr<Tdm_DAO> m_dao;
    FakeItemCodeRule m_codeRule;
    std::unique_ptr<TDM_BaseData> m_baseData;
    std::unique_ptr<BaseDataStore> m_store;
};

} // namespace quellix::test
