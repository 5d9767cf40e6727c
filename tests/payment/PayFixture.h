#pragma once

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "FakeCardBookings.h"
#include "ItemFrameStub.h"
#include "payment/BillMultiPay.h"
#include "tests/testmain/TestText.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QHash>
#include "core/tools/Tvx_StrTools.h"

#include <functional>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// A card-account engine that keeps balances in memory and can refuse its
// n-th booking, wired to the payment as line-by-line card bookings (`side`,
// whose single functions a test may swap).
class StandInAccounts
{
public:
    QHash<QString, double> balances; // "card:7", "points:7", "credit:9"
    int failAtBooking = 0;           // 0: never
    int bookings = 0;
    int undoCalls = 0;
    FakeCardBookings side;

    void wire(BillMultiPay &pay)
    {
        side.payByMoneyCard = [this](bool, int card, double money, double &real) {
            real = money;
            return book(QStringLiteral("card:%1").arg(card), -money);
        };
        side.payByPoints = [this](bool, int card, double points) {
            return book(QStringLiteral("points:%1").arg(card), -points);
        };
        side.payByMemberCredit = [this](bool, int member, double money, double &real) {
            real = money;
            return book(QStringLiteral("credit:%1").arg(member), -money);
        };
        side.addPayPoints = [this](bool trial, int, int card, double payMoney, double, double &points) {
            points = payMoney;
            return trial ? 0 : book(QStringLiteral("points:%1").arg(card), payMoney);
        };
        side.undoCardPay = [this](int, int detailId, double, int) { undo(detailId); };
        side.undoPayPoints = [this](int detailId, double) { undo(detailId); };
        pay.SetCardBookings(&side);
    }

private:
    int book(const QString &account, double change)
    {
        if (++bookings == failAtBooking)
            throw Exception(u("卡账户扣款失败"));
        balances[account] += change;
        const int id = 100 + bookings;
        m_details.insert(id, {account, change});
        return id;
    }
    void undo(int detailId)
    {
        ++undoCalls;
        const auto detail = m_details.take(detailId);
        balances[detail.first] -= detail.second;
    }
    QHash<int, QPair<QString, double>> m_details;
};

// A copy of the shop database for every test and a payment model over it.
class PayFixture : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        const QString file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(s_template->copyTo(file));
        db = std::make_unique<DbConnection>(DbSettings{file, 200}, QString());
        db->open();
        pay = std::make_unique<BillMultiPay>(*db, [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        pay->totals().shouldPayQuantity = 1;
    }

    // The payment's card bookings, for a test that sets single ones.
    FakeCardBookings &cardSide()
    {
        pay->SetCardBookings(&m_cardSide);
        return m_cardSide;
    }

    // The payment's card look-ups, for a test that sets single ones.
    FakePayCardLookUp &cards()
    {
        pay->SetCardLookUp(&m_cards);
        return m_cards;
    }

    // The message a step raised; empty when it raised nothing.
    static QString raisedText(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }

    int storedRows(int billId)
    {
        return db->scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and intType=1"),
                          {billId})
            .toInt();
    }

    // A line of the mode that settles `money` as typed by the cashier.
    int typedLine(int mode, double money)
    {
        const int index = pay->AddLine(mode);
        const PayTyping typing = pay->TypeAmount(index, money);
        EXPECT_TRUE(typing.posted) << typing.message.toStdString();
        return index;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DbConnection> db;
    FakeCardBookings m_cardSide;
    FakePayCardLookUp m_cards;
    std::unique_ptr<BillMultiPay> pay;
};

} // namespace quellix::test
