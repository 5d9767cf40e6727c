#pragma once

// Three business days of a small shop: bills, card deposits, a withdrawal, a
// credit repayment, income and expense bills and a customer return, with the
// daily figures refreshed over them as the queue would.
#include "tests/reports/BackCalcFixture.h"

#include "core/data/MemTable.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/IDaoCommon.h"
#include "members/TDM_Model_Member.h"
#include "reports/IBusinessDaySources.h"
#include "reports/TDM_Business_Day.h"
#include "reports/business/IBusinessSheetShop.h"
#include "stock/TDM_Expense.h"
#include "tests/testmain/FakeStockOperator.h"

#include <QSqlQuery>

namespace quellix::test {

inline const QDate kDay1(2026, 3, 1);
inline const QDate kDay2(2026, 3, 2);
inline const QDate kDay3(2026, 3, 3);

// Members' totals from the member model's own statements, income and
// expense from real bills, customer returns from a table per day.
class SheetSources : public IBusinessDaySources
{
public:
    SheetSources(TDM_Model_Member &member, TDM_Expense &expense) : m_member(member), m_expense(expense) {}
    MemberTotals MemberMoneyTotals(const QDate &first, const QDate &last) override
    {
        const auto s = m_member.GetSaveMoneyTotals(QString(), first, last);
        MemberTotals t;
        t.paid = s.paid;
        t.cash = s.cash;
        t.bankCard = s.bankCard;
        t.memberCredit = s.memberCredit;
        t.free = s.free;
        t.coupon = s.coupon;
        t.presentMoney = s.presentMoney;
        t.presentPoints = s.presentPoints;
        t.withdrawals = m_member.GetWithdrawalTotal(QString(), first, last);
        t.serviceCharges = m_member.GetServiceChargeTotal(first, last);
        return t;
    }
    void CreditRepaymentTotals(const QDate &first, const QDate &last, double &cash, double &bankCard, double &free) override
    {
        m_member.GetCreditRepaymentTotals(first, last, cash, bankCard, free);
    }
    void IncomeExpenseTotals(const QDate &first, const QDate &last, double &expense, double &income) override
    {
        m_expense.GetIncomeExpenseTotals(first, last, expense, income);
    }
    double CustomerReturnTotal(const QDate &first, const QDate &last) override
    {
        double sum = 0;
        for (auto it = returns.begin(); it != returns.end(); ++it)
            if (it.key() >= first && it.key() <= last)
                sum += it.value();
        return sum;
    }
    QMap<QDate, double> returns;

private:
    TDM_Model_Member &m_member;
    TDM_Expense &m_expense;
};

// The common services the data access object reads: a pinned clock.
class FixedDaoCommon : public IDaoCommon
{
public:
    QDateTime GetNow() override { return QDateTime(kDay3, QTime(18, 0)); }
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    int GetCurrentOptPersID() override { return 1; }
    int GetCurrentStationID() override { return 1; }
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return m_table; }
    void LogText(const QString &) override {}

private:
    MemTable m_table;
};

class FixedShop : public IBusinessSheetShop
{
public:
    QList<ExtraPayMode> ExtraPayModes() override { return modes; }
    QString ShopName() override { return QStringLiteral("美发一店"); }
    QString BossMobile() override { return boss; }
    bool NewAccountStyle() override { return newStyle; }
    QDate BusinessDate() override { return kDay3; }
    QDateTime Now() override { return QDateTime(kDay3, QTime(18, 0)); }
    bool HasRight(int functionId) override { return rights.contains(functionId); }
    int UserID() override { return 1; }

    QList<ExtraPayMode> modes{{22, QStringLiteral("支付宝"), true, true, true, true, true}};
    QString boss = QStringLiteral("13800000000");
    bool newStyle = false;
    QSet<int> rights{318, 336};
};

class BusinessSheetsTest : public BackCalcTest
{
protected:
    void SetUp() override
    {
        BackCalcTest::SetUp();
        m_profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(db());
        m_member = std::make_unique<TDM_Model_Member>(db(), *m_profile);
        m_keeper.clock = [this] { return m_now; };
        m_keeper.userName = QStringLiteral("店长");
        m_expense = std::make_unique<TDM_Expense>(db(), m_keeper);
        m_sources = std::make_unique<SheetSources>(*m_member, *m_expense);
        m_day = std::make_unique<TDM_Business_Day>(db(), *m_profile, m_lock, *m_sources, nullptr);
    }
    void TearDown() override
    {
        m_day.reset();
        m_sources.reset();
        m_expense.reset();
        m_member.reset();
        m_profile.reset();
        BackCalcTest::TearDown();
    }

    static QString at(const QDate &d, const char *time = "10:00:00")
    {
        return d.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time);
    }
    // A card deposit with its payment lines (mode, money).
    int deposit(int id, const QDate &d, double account, double fund, double present, QList<QPair<int, double>> pays,
                const QString &code = QString())
    {
        db().exec(QStringLiteral("insert into SaveMoneyBill(intID,vhrCode,dtmBillDate,dtmCreateTime,intMemberID,intCardID,"
                                 "vhrMemberCardNO,vhrMemberCardType,vhrMemberName,intSaleType,decAccountMoney,decFUNDMoney,"
                                 "decPresentMoney,decPresentCent,decMoney) values(?,?,?,?,11,7,'C007','金卡','安娜',1,?,?,?,0,?)"),
                  {id, code.isEmpty() ? QStringLiteral("CZ%1").arg(id) : code, at(d, "09:00:00"), at(d, "09:00:00"),
                   account, fund, present, fund});
        int extra = 900 + id * 10;
        for (const auto &p : pays)
            db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,intCardID,"
                                     "intCardDetailID,intExtraID) values(2,?,?,?,7,?,?)"),
                      {id, p.first, p.second, p.first == 10 ? 700 + id : 0, ++extra});
        return id;
    }
    void withdrawal(const QDate &d, double money)
    {
        db().exec(QStringLiteral("insert into Card_WithdrawalRecords(vhrBillCode,intCardID,decMoney,dtmTime,dtmBillDate,vhrCardNO,"
                                 "vhrCardType,vhrMemberName) values(?,7,?,?,?,'C007','金卡','安娜')"),
                  {QStringLiteral("QK%1").arg(d.day()), money, at(d, "11:00:00"), at(d, "11:00:00")});
    }
    void repayment(const QDate &d, int mode, double money)
    {
        db().exec(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords(vhrBillCode,dtmBillDate,dtmCreateTime) "
                                 "values('HK1',?,?)"),
                  {at(d), at(d)});
        pay(int(db().lastInsertId()), mode, money, 3);
    }
    void expenseBill(const QDate &d, int type, double money)
    {
        TDM_Expense::Bill b;
        b.intBillType = type;
        b.dtmBillDate = d;
        b.lines.append({QStringLiteral("水电"), money});
        m_expense->AuditBill(m_expense->SaveBill(b), QStringLiteral("店长"), m_now);
    }
    // The three days; see the tests' tables for what they add up to.
    void threeDays()
    {
        // Day 1: a woman walking in pays 100 cash for a service of 120; a
        // member pays a product of 50 with 30 off his card and 20 by bank
        // card, earning 5 points. A deposit of 200 cash (220 booked) and a
        // withdrawal of 50.
        const int b1 = bill(kDay1, 1, 1);
        line(b1, 1, 1, 120, 100);
        pay(b1, 1, 100);
        const int b2 = bill(kDay1, 2, 3, 7);
        line(b2, 2, 1, 50, 50);
        pay(b2, 2, 30, 1, 7, 501, 5);
        pay(b2, 6, 20);
        deposit(71, kDay1, 220, 200, 20, {{1, 200}});
        withdrawal(kDay1, 50);
        // Day 2: a woman pays a service of 80 by bank card; a voided bill;
        // a deposit of 300 half cash, half bank card; a credit repayment of
        // 40 cash; shop income 30 and expense 10.
        const int b3 = bill(kDay2, 1, 1);
        line(b3, 1, 1, 80, 80);
        pay(b3, 6, 80);
        const int b4 = bill(kDay2, 1, 1, 0, 1);
        line(b4, 1, 1, 999, 999);
        pay(b4, 1, 999);
        deposit(72, kDay2, 300, 300, 0, {{1, 150}, {6, 150}});
        repayment(kDay2, 1, 40);
        expenseBill(kDay2, 2, 30);
        expenseBill(kDay2, 1, 10);
        // Day 3: a man pays a service of 60 with 20 cash and 40 by the extra
        // pay mode 22; a deposit of 100 on member credit; a customer return of 15.
        const int b5 = bill(kDay3, 2, 2);
        line(b5, 1, 1, 60, 60);
        pay(b5, 1, 20);
        pay(b5, 22, 40);
        deposit(73, kDay3, 100, 100, 0, {{10, 100}});
        m_sources->returns.insert(kDay3, 15);

        Tdm_BackCalc &b = backCalc(QStringLiteral("2;3;1"), {{22, true, true, true, true}});
        m_day->SetPayModeRows(&b);
        for (const QDate &d : {kDay1, kDay2, kDay3})
            m_day->RefreshDay(d);
    }
    // The sum of a daily figure over the days.
    double figureSum(int figure, const QDate &first = kDay1, const QDate &last = kDay3)
    {
        return cell(QStringLiteral("select ifnull(sum(decValue),0) from Business_Day where intItemID=? and dtmDate>=? and dtmDate<?"),
                    {figure, first.toString(QStringLiteral("yyyy-MM-dd")), last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))})
            .toDouble();
    }

    std::unique_ptr<TDM_Model_BasicData_SystemProfile> m_profile;
    std::unique_ptr<TDM_Model_Member> m_member;
    FakeStockOperator m_keeper;
    std::unique_ptr<TDM_Expense> m_expense;
    std::unique_ptr<SheetSources> m_sources;
    std::unique_ptr<TDM_Business_Day> m_day;
    FixedShop m_shop;
};

} // namespace quellix::test
