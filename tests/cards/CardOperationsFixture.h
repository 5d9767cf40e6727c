/*
 * Gives a card test a running shop: server tables are filled by direct SQL, and MemberCardManage
 * forms are built over the member data layer inherited from DepositModule. A test seeds types and
 * cards, opens a form for a page, clicks, then reads the server tables, the local tables and the
 * lists kept here. Context and the form callbacks write into those lists, which grow until a test
 * clears them. The callbacks point back into the fixture, so a form must not outlive it.
 */
#pragma once

#include "tests/members/DepositFixture.h"

#include "cards/CardStores.h"
#include "cards/CentConvertGiftExchange.h"
#include "cards/ICardManageContext.h"
#include "cards/MemberCardManage.h"
#include "core/tools/CardSecretHash.h"
#include "tests/cards/FakeCardOperationSettings.h"
#include "tests/remote/ServerRows.h"
#include "tests/testmain/TestText.h"

#include <QSqlQuery>

#include <functional>
#include <memory>

namespace quellix::test {

// Shop 12's card operations over the stand-in server: the member data layer
// with its local side (DepositModule), a password guard whose log is kept,
// and cards made straight on the stand-in with a card type of each kind.
struct CardOperations : DepositModule
{
    // The program around the card operations: the fixture's clock, run
    // parameters and recalculation log; a wallet that takes what it is
    // scripted to (nothing by default).
    struct Context : ICardManageContext, ICardFaceToFacePay, ICentConvertContext
    {
        // Refers to the owning fixture rather than copying from it, so a test can change the clock
        // or a run parameter between two clicks and the next call sees it.
        CardOperations &m;
        std::function<QString(int kind, double amount)> pay = [](int, double) { return QString(); };
        QStringList walletLog;
        explicit Context(CardOperations &owner) : m(owner) {}
        QDateTime Now() override { return m.clock; }
        QDate BusinessDate(const QDateTime &t) override { return m.common.GetBusinessDate(t); }
        QString RunParam(const QString &name, const QString &defaultValue) override
        {
            return m.runParams.value(name, defaultValue);
        }
        bool ToHalfWidth() override { return true; }
        void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override
        {
            // Tests match this text, so its shape matters: type, data, start day, end day, as in
            // "task 5 0 2026-12-14 2026-12-15". The times of day are dropped.
            m.backCalcs << QStringLiteral("task %1 %2 %3 %4")
                               .arg(type)
                               .arg(data)
                               .arg(start.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")));
        }
        void QueueBackCalc(int group, const QDate &date) override
        {
            m.backCalcs << QStringLiteral("group %1 %2").arg(group).arg(date.toString(Qt::ISODate));
        }
        QString Pay(int kind, double amount) override { return pay(kind, amount); }
        void Refund(const QString &trade) override { walletLog << QStringLiteral("refund ") + trade; }
        void LinkTrade(const QString &trade, int billId) override
        {
            walletLog << QStringLiteral("link %1 %2").arg(trade).arg(billId);
        }
        int UserID() override { return 7; }
        QString UserName() override { return u("店长"); }
        void CancelCentDeduct(int detailId, const QString &) override { walletLog << QStringLiteral("cancel %1").arg(detailId); }
    };
    Context context{*this};

    QStringList unknownNumbers;
    QStringList questions;
    bool answerYes = true;
    int moneyType = 0, countType = 0, packageType = 0;
    int member = 0;
    // Members are built in the order they stand, after the base, so db already exists when the
    // stores are made on it.
    CardStores stores{*db};
    FakeCardOperationSettings settings;
    FakeCardOperationScreens screens;

    CardOperations()
    {
        // The member comes first: the stand-in lays out its card tables on
        // the first member call.
        member = addMember(u("张三"), QStringLiteral("13800000001"));
        moneyType = cardType(1, u("金卡"));
        countType = cardType(2, u("次卡"), 30, 10);
        packageType = cardType(3, u("套餐卡"));
    }

    // A failed assertion leaves only this helper: the calling test runs on with the failure
    // recorded. keySeededCards comes after the statement, on the same connection, when the rows
    // just written can be seen.
    void svrExec(const QString &sql, const QVariantList &values = {})
    {
        const bool done = main->store().withDatabase([&](const QSqlDatabase &d) {
            QSqlQuery q(d);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            const bool ran = q.exec();
            keySeededCards(d, sql);
            return ran;
        });
        ASSERT_TRUE(done) << sql.toStdString();
    }
    // The price and rate decide the uses a count card gets: 30 and 10 turn a payment of 50 into
    // 16. With canFundAgain 0 the deposit and withdrawal pages refuse the type's cards. The
    // highest id is the new row's only while ids grow.
    int cardType(int saleType, const QString &name, double timeMoney = 0, double timeRate = 0, int canFundAgain = 1)
    {
        svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, TimeMoney, TimeRate, CanFundAgain)"
                               " VALUES (12, ?, ?, ?, ?, ?, ?)"),
                {name, name, saleType, timeMoney, timeRate, canFundAgain});
        return server(QStringLiteral("SELECT max(ID) FROM SvrCardTypes")).toInt();
    }
    // A card with its password, money and paid money, made on the stand-in.
    int card(const QString &cardNo, int typeId, double money = 300, double fund = 100, int times = 0,
             const QString &password = QStringLiteral("111"), int memberId = -1)
    {
        // A memberId below 0 picks the fixture's member. By default the card holds 300, of which
        // 100 is paid money, the part that can be withdrawn.
        svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID, Password, AccountSurplus,"
                               " FundSurplus, TimeSurplus) VALUES (12,?,?,?,?,?,?,?)"),
                {cardNo, memberId < 0 ? member : memberId, typeId, password, money, fund, times});
        // The id is found by number alone, so a test must not seed one number twice.
        return server(QStringLiteral("SELECT ID FROM SvrCards WHERE CardNO=?"), {cardNo}).toInt();
    }
    double money(int cardId) { return server(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {cardId}).toDouble(); }
    int state(int cardId) { return server(QStringLiteral("SELECT State FROM SvrCards WHERE ID=?"), {cardId}).toInt(); }
    QString storedPassword(int cardId)
    {
        return server(QStringLiteral("SELECT Password FROM SvrCards WHERE ID=?"), {cardId}).toString();
    }
    // The server keeps a card's password hashed: whether the text is it.
    bool passwordIs(int cardId, const QString &text) { return CardSecretHash::Matches(storedPassword(cardId), text); }

    // One Context serves as both program and wallet. The struct is returned by value, so a test
    // can set a further callback, such as saveGainRoles, before building its own form.
    MemberCardManageServices services()
    {
        MemberCardManageServices s{
            .member = *dm,
            .accounts = *accounts,
            .controller = *controller,
            .dao = *dao,
            .context = context,
            .wallet = context,
        };
        s.askYesNo = [this](const QString &question) {
            questions << question;
            return answerYes;
        };
        return s;
    }
    std::unique_ptr<MemberCardManage> form(MemberCardManage::Page page)
    {
        auto f = std::make_unique<MemberCardManage>(services(), page);
        f->OnUnknownCardNO = [this](const QString &no) { unknownNumbers << no; };
        return f;
    }
};

} // namespace quellix::test
