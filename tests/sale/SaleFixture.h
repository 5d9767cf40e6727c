/*
 * Builds a sale module over a real database in a temporary home, while the clock, user, rights,
 * stock and upload queue are plain objects of the test. SetUp opens the home, then makes the
 * system module through which the connection is reached, then the modules that use that
 * connection; TearDown goes the other way. The doubles look at the fixture's fields when they are
 * called, so a test steers the modules by changing a field such as m_now or m_rights and reads
 * their effects from fields such as m_recalcs. The row helpers work on the same connection as the
 * modules.
 */
#pragma once

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "data_access/IDaoCommon.h"
#include "data_access/Tdm_DAO.h"
#include "sale/ISaleStock.h"
#include "sale/TDM_Sale.h"
#include "sale/Tdm_Arrange.h"
#include "core/sys/IRunContext.h"
#include "tests/data_access/RecordingUploadQueue.h"
#include "tests/remote/RaisedText.h"
#include "tests/testmain/UpgradedDatabase.h"
#include "upload/UpLoadData.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quellix::test {

// The business clock and the operator the data access object sees, pinned.
class SaleCommon : public IDaoCommon
{
public:
    // Keeps a pointer, not a copy, so a test that sets m_now later moves this clock too. The time
    // pointed to must outlive the object.
    explicit SaleCommon(QDateTime *now) : m_now(now) {}
    QDateTime GetNow() override { return *m_now; }
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    // No run parameter is set here: the caller gets its own default back.
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return m_payModes; }
    int GetCurrentOptPersID() override { return 1; }
    int GetCurrentStationID() override { return 3; }
    void LogText(const QString &) override {}

private:
    QDateTime *m_now;
    MemTable m_payModes;
};

// Stock that records what it was asked and answers as told.
class FakeStock : public ISaleStock
{
public:
    bool BookSaleBill(int, const QString &) override { return true; }
    // With no function in enough, any quantity is in stock; with one, the function decides by
    // product and quantity alone.
    bool HasEnoughStock(int, int productId, double quantity) override { return !enough || enough(productId, quantity); }
    bool RevokeBillsByOPKey(const QString &billCode) override
    {
        // Noted before the answer is given, so a revoke that is refused is recorded as well.
        revoked.append(billCode);
        return revokeAnswer;
    }
    QStringList revoked;
    bool revokeAnswer = true;
    std::function<bool(int productId, double quantity)> enough;   // none: always enough
};

// A fresh home per test with the database made by the joined upgrade script,
// the system module over it for the code rules, and the sale data module.
// The dispatch module's run parameters, clock and printed sheets, kept in
// the test's own fields.
struct ArrangeHost : IRunContext, Tdm_Arrange::ISheetPrinter
{
    // The members are references to the caller's objects, so those must outlive the host, and
    // later changes to now or params are seen at once. In the initialiser list the name in
    // brackets is the parameter, which hides the member of the same name.
    ArrangeHost(const QDateTime &now, QHash<QString, QString> &params, std::vector<Tdm_Arrange::Sheet> &printed)
        : now(now), params(params), printed(printed)
    {
    }
    QString GetRunParam(const QString &name, const QString &defaultValue) override { return params.value(name, defaultValue); }
    void SetRunParam(const QString &name, const QString &value) override { params.insert(name, value); }
    void Log(const QString &, int) override {}
    QDateTime GetNow() override { return now; }
    void Print(const Tdm_Arrange::Sheet &sheet) override { printed.push_back(sheet); }

    const QDateTime &now;
    QHash<QString, QString> &params;
    std::vector<Tdm_Arrange::Sheet> &printed;
};

class SaleTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        // These assertions leave SetUp early when the home cannot be made, and then no module is
        // built.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(openProgramHome(m_dir.path()));
        TDMSysOptions options;
        options.localNow = [this] { return m_now; };
        // Must come before the modules below, because db() goes through m_sys.
        m_sys = std::make_unique<TDMSys>(options);
        m_dao = std::make_unique<Tdm_DAO>(db(), m_common, m_uploads);
        m_upload = std::make_unique<UpLoadData>(db().settings(), m_uploads);
        m_sale = makeSale();
        m_sale->LoadSettings();
    }
    void TearDown() override
    {
        // The sale module was built over m_dao and m_upload, so it goes first. The home is closed
        // last, when no module needs the connection any more.
        m_sale.reset();
        m_upload.reset();
        m_dao.reset();
        closeProgramHome(m_sys);
    }

    // Makes a further sale module over the same database and doubles. It does not load the
    // settings; SetUp does that in a separate call.
    std::unique_ptr<TDM_Sale> makeSale()
    {
        return std::make_unique<TDM_Sale>(db(), m_sys->SystemProfile(), m_sys->DBLock(), *m_dao, m_stock, *m_upload,
                                          m_host);
    }

    DbConnection &db() { return m_sys->ADOConnSQL(); }
    int insert(const QString &sql, const QVariantList &values)
    {
        db().exec(sql, values);
        // This is the id of the last insert on the connection, so it has to be read straight after
        // the statement.
        return int(db().lastInsertId());
    }
    QVariant cell(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    int count(const QString &table, const QString &where = QString(), const QVariantList &values = {})
    {
        // Table and condition are joined into the statement as text; only values are bound, one
        // for each question mark in the condition.
        return db().scalar(QStringLiteral("select count(*) from ") + table
                               + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                           values)
            .toInt();
    }
    // A bill row as the cashier saves it.
    int bill(const QString &code, const QString &addCode = QString(), const QString &created = QStringLiteral("2026-01-31 09:00:00"),
             int settled = 0, int voided = 0, int parent = 0)
    {
        // A parent of 0 and a null addCode are stored as null. A settled bill takes its creation
        // time as settle time, and one that is only voided has none. The fill date is the creation
        // day at midnight, so 2026-01-31 09:00:00 gives 2026-01-31 00:00:00. The GUID is made from
        // the code, so different codes give different GUIDs.
        return insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, vhrAddCode, dtmCreateTime, dtmFillDate, "
                                     "intIsAccount, intBackOut, intParentBillID, dtmAccountTime, uGUID) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {code, addCode.isNull() ? QVariant() : QVariant(addCode), created, created.left(10) + QStringLiteral(" 00:00:00"),
                       settled, voided, parent ? QVariant(parent) : QVariant(),
                       settled ? QVariant(created) : QVariant(), QStringLiteral("{G-") + code + QLatin1Char('}')});
    }
    void setProfile(int id, const QString &category, const QString &key, const QString &value)
    {
        m_sys->SystemProfile().SetValue(id, category, key, value);
    }
    static void expectRaises(const std::function<void()> &work, const QString &message)
    {
        EXPECT_EQ(raisedText(work), message);
    }

    QTemporaryDir m_dir;
    // One hour after the default creation time in bill().
    QDateTime m_now{QDate(2026, 1, 31), QTime(10, 0)};
    int m_userId = 2;
    QStringList m_rights; // the rights the user holds
    QString m_userName = QStringLiteral("收银员");
    BusinessDayRule m_rule;
    QStringList m_recalcs;
    SaleCommon m_common{&m_now};
    // The cashier's view of the program reads the fields above as they are
    // when it is asked.
    struct Host : ISaleHost
    {
        SaleTest &t;
        explicit Host(SaleTest &t) : t(t) {}
        QDateTime Now() override { return t.m_now; }
        int UserID() override { return t.m_userId; }
        QString UserName() override { return t.m_userName; }
        bool HasRight(const QString &right) override { return t.m_rights.contains(right); }
        int ShopID() override { return 10001; }
        int StationID() override { return 3; }
        QString MakeNewCode(const QString &sql, const QString &kind) override { return t.m_sys->MakeNewCode(sql, kind); }
        void SetBusinessDayRule(const BusinessDayRule &rule) override { t.m_rule = rule; }
        void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &) override
        {
            // Kept as type/data/start day, for instance 1/7/2026-01-31; the end of the span is not
            // noted.
            t.m_recalcs.append(QStringLiteral("%1/%2/%3").arg(type).arg(data).arg(start.toString(QStringLiteral("yyyy-MM-dd"))));
        }
        void Log(const QString &) override {}
    } m_host{*this};
    RecordingUploadQueue m_uploads;
    FakeStock m_stock;
    std::unique_ptr<TDMSys> m_sys;
    std::unique_ptr<Tdm_DAO> m_dao;
    std::unique_ptr<UpLoadData> m_upload;
    std::unique_ptr<TDM_Sale> m_sale;
};

} // namespace quellix::test
