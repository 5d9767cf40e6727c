/*
 * Gives report tests a database file of their own and a fake system whose answers the test sets
 * beforehand. A test fills the fake's public fields and inserts rows through the fixture, then
 * hands both to the report code. Member questions return the preset rows and leave their window
 * behind for the test to check. The database exists only between SetUp and TearDown.
 */
#pragma once

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "reports/framework/IReportContext.h"
#include "reports/framework/IReportMemberMoney.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

inline QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The running system as the reports see it: a pinned clock, a shop, a
// user, rights refused by number, extra pay modes, and the deposits and
// withdrawals the member module would answer.
class FakeReportSystem : public IReportContext, public IReportMemberMoney
{
public:
    QDateTime Now() override { return now; }
    QString ShopName() override { return QStringLiteral("美丽店"); }
    QString UserName() override { return QStringLiteral("管理员"); }
    void NeedPurview(int functionId) override
    {
        if (refused.contains(functionId))
            throw Exception(QStringLiteral("没有操作权限"));
    }
    QList<QPair<int, QString>> SaleExtraPayModes() override { return extraModes; }

    bool BusinessDayWindow(const QDate &begin, const QDate &end, QDateTime &start, QDateTime &finish) override
    {
        // An unset or midnight start returns false and leaves start and finish untouched;
        // workdayBegin is invalid by default, so a test must set it to get a window.
        if (!workdayBegin.isValid() || workdayBegin == QTime(0, 0))
            return false;
        start = QDateTime(begin, workdayBegin);
        // The end day runs to one second before the next day's start: with 06:00, 10 March alone
        // gives 10 March 06:00:00 to 11 March 05:59:59.
        finish = QDateTime(end.addDays(1), workdayBegin).addSecs(-1);
        return true;
    }
    SheetRows SaveMoneyBills(const QDateTime &s, const QDateTime &f, int op) override { return note(s, f, op, deposits); }
    SheetRows SaveMoneyDays(const QDateTime &s, const QDateTime &f, int op) override { return note(s, f, op, depositDays); }
    SheetRows Withdrawals(const QDateTime &s, const QDateTime &f, int op) override { return note(s, f, op, withdrawals); }
    SheetRows WithdrawalDays(const QDateTime &s, const QDateTime &f, int op) override
    {
        return note(s, f, op, withdrawalDays);
    }

    QDateTime now{QDate(2026, 3, 10), QTime(9, 30, 0)};
    QList<int> refused;
    QList<QPair<int, QString>> extraModes;
    QTime workdayBegin;
    SheetRows deposits, depositDays, withdrawals, withdrawalDays;
    // The window the last member question was asked over.
    QDateTime askedStart, askedFinish;

private:
    // Neither the window nor the operator filters the rows, so a test must preset exactly what it
    // expects back.
    SheetRows note(const QDateTime &s, const QDateTime &f, int, const SheetRows &rows)
    {
        askedStart = s;
        askedFinish = f;
        return rows;
    }
};

// A fresh database per test made by the joined upgrade script.
class ReportsTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp early with m_db null; the test body is then skipped.
        ASSERT_TRUE(m_dir.isValid());
        const QString file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(copyTemplateTo(file));
        m_db = std::make_unique<DbConnection>(DbSettings{file, 200}, QString());
        m_db->open();
    }
    void TearDown() override { m_db.reset(); }

    DbConnection &db() { return *m_db; }
    int insert(const QString &sql, const QVariantList &values)
    {
        m_db->exec(sql, values);
        // Read straight after the insert, before another one on this connection can change the id.
        return int(m_db->lastInsertId());
    }

    // Declared before m_db so that it is destroyed after it, removing the directory last.
    QTemporaryDir m_dir;
    std::unique_ptr<DbConnection> m_db;
    FakeReportSystem m_system;
};

} // namespace quellix::test
