#include "AccountFixture.h"

#include "chain_accounts/AvailableCardAccountBalance.h"
#include "chain_accounts/ui/Tfm_AvailableCardAccountBalance.h"
#include "core/gui/MessageService.h"
#include "server/ScriptedAnswer.h"
#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <list>

namespace quellix::test {

namespace {

// A package card of shop 12 with the local items 剪发 (server 501, price 38)
// and 烫发 (server 502), and the balance data over the stand-in.
class BalanceTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        for (const QVariantList &item : {QVariantList{1, QStringLiteral("001"), text("剪发"), 38.0},
                                         QVariantList{2, QStringLiteral("002"), text("烫发"), 100.0}})
            m_db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, decOutPrice, bitIsStop) values (?,?,?,?,0)"),
                       item);
        globalKey(1, 501);
        globalKey(2, 502);
        type = cardType(3);
        svrExec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrCardTypeTimeItems (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " CardTypeID INTEGER, ItemID INTEGER, Time REAL, Money REAL, DefaultTime REAL)"));
        // The type sells 剪发 at 10 uses for 500.
        svrExec(QStringLiteral("INSERT INTO SvrCardTypeTimeItems (CardTypeID, ItemID, Time, Money) VALUES (?, 501, 10, 500)"),
                {type});
        cardId = card(type, 0, 500, 500);
    }

    // The stand-in server, the card-account client, items the server
    // numbers from 1000 and a fixed day.
    struct Neighbours : AvailableCardAccountBalance::INeighbours
    {
        BalanceTest &t;
        explicit Neighbours(BalanceTest &owner) : t(owner) {}
        QDomDocument RemoteCall(const QString &verb, const QString &params) override
        {
            return t.m_remote->svr->CommonRemoteCallSync(verb, params, false);
        }
        void MoveTimeItems(int card, const QStringList &lines) override
        {
            t.mgr->MoveTimeItems(card, lines);
        }
        int UploadItem(int itemId) override { return 1000 + itemId; }
        QDate BusinessDate() override { return QDate(2026, 12, 14); }
        QDate Today() override { return QDate(2026, 12, 14); }
    } neighbours{*this};
    std::list<AvailableCardAccountBalance> data;

    AvailableCardAccountBalance::Services services()
    {
        return {.db = *m_db, .dao = *m_dao, .neighbours = neighbours};
    }
    // A data module for a dialog, kept for the test's length.
    AvailableCardAccountBalance &dialogData(bool newStyle) { return data.emplace_back(services(), newStyle); }
    std::unique_ptr<AvailableCardAccountBalance> balance(bool newStyle)
    {
        auto b = std::make_unique<AvailableCardAccountBalance>(services(), newStyle);
        b->Load(int(cardId));
        return b;
    }

    qint64 type = 0;
    qint64 cardId = 0;
};

} // namespace

TEST_F(BalanceTest, OldStyleMovesUsesOutOfTheMoneyAccountAndBack)
{
    const qint64 haircut = account(cardId, 3, 501, 0, 120, 120, 6);
    auto b = balance(false);
    ASSERT_EQ(b->Rows().size(), 1);
    EXPECT_EQ(b->Rows()[0].itemName, text("剪发"));
    EXPECT_DOUBLE_EQ(b->GetTotals().moneySurplus, 500);
    EXPECT_DOUBLE_EQ(b->GetTotals().totalAccountMoney, 620);

    // Rate 10 uses for 500: two more uses cost 100 of the money account.
    b->SetChangeTime(0, 2);
    EXPECT_DOUBLE_EQ(b->Rows()[0].changeMoney, 100);
    b->PostRow(0);
    EXPECT_TRUE(b->GetTotals().shouldChange);
    EXPECT_DOUBLE_EQ(b->GetTotals().fundMoneyFromMoney, 100);
    EXPECT_DOUBLE_EQ(b->GetTotals().moneyAfterChanged, 400);
    EXPECT_EQ(raised([&] { b->ApplyTimeChange(false); }), text("不能进行该操作，可能没有操作权限"));
    EXPECT_EQ(b->ApplyQuestion(true), text("确定进行计次项目与储值账户间的调整 ?"));
    b->ApplyTimeChange(true);
    EXPECT_DOUBLE_EQ(cardMoney(cardId), 400);
    EXPECT_DOUBLE_EQ(accountTimes(haircut), 8);
    EXPECT_DOUBLE_EQ(accountMoney(haircut), 220);
    // Reloaded from the server: nothing left to move.
    EXPECT_DOUBLE_EQ(b->Rows()[0].timeSurplus, 8);
    EXPECT_FALSE(b->GetTotals().shouldChange);

    // The account counts 烫发 from now on.
    EXPECT_EQ(raised([&] { b->ChangeTimeItem(0, 2, false); }), text("不能进行修改，可能无此操作权限"));
    b->ChangeTimeItem(0, 2, true);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT ItemID FROM SvrCardAccounts WHERE ID=?"), {haircut}).toInt(), 502);
    EXPECT_EQ(b->Rows()[0].itemName, text("烫发"));
}

TEST_F(BalanceTest, RowChecksAndTheValueOfAUse)
{
    account(cardId, 3, 502, 0, 120, 120, 6); // no rate for 烫发
    auto b = balance(false);
    // Three uses out of six worth 120 give back 60.
    b->SetChangeTime(0, -3);
    EXPECT_DOUBLE_EQ(b->Rows()[0].changeMoney, -60);
    struct Case
    {
        double time, money;
        const char *refusal;
    };
    for (const Case &c : {Case{-7, -140, "调整后的次数不能小于 0"}, Case{2, -10, "调整计次单价不能小于 0"}, Case{-3, -60, ""}}) {
        b->SetChangeTime(0, c.time);
        b->SetChangeMoney(0, c.money);
        EXPECT_EQ(raised([&] { b->PostRow(0); }), *c.refusal ? text(c.refusal) : QStringLiteral("<nothing raised>")) << c.time;
    }
    EXPECT_EQ(raised([&] { b->AddItem(2); }), text("项目已经存在了"));
}

TEST_F(BalanceTest, ClearingRemovesOnlyEmptyTimeItems)
{
    const qint64 empty = account(cardId, 3, 501, 0, 0, 0, 0);
    account(cardId, 3, 502, 0, 50, 50, 1);
    auto b = balance(false);
    ASSERT_EQ(b->Rows().size(), 2);
    EXPECT_EQ(raised([&] { b->ClearEmptyTimeItems(false); }), text("不能进行操作，可能无此操作权限"));
    b->ClearEmptyTimeItems(true);
    EXPECT_FALSE(svrScalar(QStringLiteral("SELECT ID FROM SvrCardAccounts WHERE ID=?"), {empty}).isValid());
    ASSERT_EQ(b->Rows().size(), 1);
    EXPECT_EQ(b->Rows()[0].itemName, text("烫发"));
}

TEST_F(BalanceTest, NewStyleKeepsPackagesApartFromTheMoneyAccount)
{
    const auto package = [this](const char *code, int status, const QString &limit) {
        return svrExec(QStringLiteral("INSERT INTO SvrCardPackages (CardID, PackageItemID, Status, BillCode, CreateTime,"
                                      " LifeLimitDate) VALUES (?, 9, ?, ?, '2026-12-01 09:00:00', ?)"),
                       {cardId, status, QString::fromLatin1(code), limit});
    };
    const qint64 valid = package("P1", 0, QString());
    const qint64 voided = package("P2", 1, QString());
    package("P3", 0, QStringLiteral("2026-12-01"));
    account(cardId, 3, 501, 0, 120, 120, 6);
    account(cardId, 3, 501, valid, 90, 90, 3);
    auto b = balance(true);

    QStringList shown, all;
    for (const auto &e : b->PackageEntries(false))
        shown << e.text;
    for (const auto &e : b->PackageEntries(true))
        all << e.text;
    EXPECT_EQ(shown, (QStringList{text("[普通单独计次项目]"), QStringLiteral("P1")}));
    EXPECT_EQ(all, (QStringList{text("[普通单独计次项目]"), QStringLiteral("P1"), text("(废)P2"), text("(过期)P3")}));

    // The first package is shown; its uses do not trade with the money account.
    EXPECT_EQ(b->SelectedPackage(), int(valid));
    ASSERT_EQ(b->Rows().size(), 1);
    b->SetChangeTime(0, 1);
    EXPECT_DOUBLE_EQ(b->Rows()[0].changeMoney, 30);
    b->PostRow(0);
    EXPECT_DOUBLE_EQ(b->GetTotals().fundMoneyFromMoney, 0);
    EXPECT_EQ(b->ApplyQuestion(true), text("套餐所属计次项目调整次数不会和卡金账户发生关系，确定进行本次调整吗 ?"));

    b->SelectPackage(int(voided));
    EXPECT_EQ(raised([&] { b->ApplyTimeChange(true); }), text("因当前套餐已作废或已过期不能进行当前操作"));
    EXPECT_EQ(raised([&] { b->AddItem(2); }), text("因当前套餐已作废或已过期不能进行当前操作"));

    // The single items count with the money account; a result below a cent shows 0.
    b->SelectPackage(0);
    EXPECT_DOUBLE_EQ(b->GetTotals().totalAccountMoney, 620);
    b->SetChangeTime(0, 1);
    b->SetChangeMoney(0, 499.996);
    b->PostRow(0);
    EXPECT_DOUBLE_EQ(b->GetTotals().moneyAfterChanged, 0);

    // The points and present rows are always listed first.
    const auto extras = b->ExtraAccounts(false, false);
    ASSERT_GE(extras.size(), 2);
    EXPECT_EQ(extras[0].code + extras[0].name, text("01[卡积分账户]"));
    EXPECT_EQ(extras[1].code + extras[1].name, text("02[卡赠送账户]"));
}

TEST_F(BalanceTest, TheDialogMovesWhatTheGridSays)
{
    const qint64 haircut = account(cardId, 3, 501, 0, 120, 120, 6);
    Tfm_AvailableCardAccountBalance::Options o;
    o.operationsAllowed = true;
    o.ItemList = [](QStringList &names, QList<int> &ids) {
        names << text("001.剪发") << text("002.烫发");
        ids << 1 << 2;
    };
    // Only package cards have the dialog.
    EXPECT_EQ(raised([&] { Tfm_AvailableCardAccountBalance::ShowPackageCardBalance(dialogData(false), o, int(cardId), 1); }),
              text("此功能只对通卡有效"));
    Tfm_AvailableCardAccountBalance dialog(dialogData(false), o);
    dialog.Load(int(cardId));
    ASSERT_EQ(dialog.Grid()->rowCount(), 1);
    EXPECT_EQ(dialog.Field(QStringLiteral("decTotalAccountMoney"))->text(), QStringLiteral("620.00"));
    // Without right 327 the moved value cannot be typed.
    EXPECT_FALSE(dialog.Grid()->item(0, 10)->flags() & Qt::ItemIsEditable);
    dialog.Grid()->item(0, 9)->setText(QStringLiteral("2"));
    EXPECT_EQ(dialog.Field(QStringLiteral("decMoneyAfterChanged"))->text(), QStringLiteral("400.00"));
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    dialog.ApplyTimeChange();
    EXPECT_EQ(script.texts(), (QStringList{text("确定进行计次项目与储值账户间的调整 ?"), text("项目计次账户与储值账户间的调整成功")}));
    EXPECT_DOUBLE_EQ(accountTimes(haircut), 8);
    EXPECT_EQ(dialog.Field(QStringLiteral("decMoneySurplus"))->text(), QStringLiteral("400.00"));
    // A move that would leave fewer than no uses is refused at the grid.
    script.clear();
    dialog.Grid()->item(0, 9)->setText(QStringLiteral("-9"));
    EXPECT_EQ(script.texts(), QStringList{text("调整后的次数不能小于 0")});
    dialog.SelectNewItem = [](const QString &current, const QStringList &, const QList<int> &) {
        EXPECT_EQ(current, text("剪发"));
        return 2;
    };
    dialog.ChangeItem(0);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT ItemID FROM SvrCardAccounts WHERE ID=?"), {haircut}).toInt(), 502);
    shot(dialog, "AvailableCardAccountBalance");
}

TEST_F(BalanceTest, TheNewStyleDialogListsPackagesAndExtraAccounts)
{
    svrExec(QStringLiteral("INSERT INTO SvrCardPackages (CardID, PackageItemID, Status, BillCode, CreateTime, LifeLimitDate)"
                           " VALUES (?, 9, 0, 'P1', '2026-12-01 09:00:00', '')"),
            {cardId});
    Tfm_AvailableCardAccountBalance::Options o;
    o.newStyle = true;
    Tfm_AvailableCardAccountBalance dialog(dialogData(true), o);
    dialog.Load(int(cardId));
    ASSERT_EQ(dialog.PackageCombo()->count(), 2);
    EXPECT_EQ(dialog.PackageCombo()->currentText(), QStringLiteral("P1"));
    auto *extras = dialog.findChild<QTableWidget *>(QStringLiteral("grdExtra"));
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->item(0, 1)->text(), text("[卡积分账户]"));
    shot(dialog, "AvailableCardAccountBalanceNew");
}

namespace {

// A lost answer to a move of uses: the fixture's card-account client gives up
// after a second while the server books, and answers four seconds later.
class LostMoveTest : public BalanceTest
{
protected:
    void loseTheNextMove(bool reachesTheServer)
    {
        m_remote->svr->SetCallTimeoutMSec(1000);
        m_remote->svr->SetReceiveTimeoutMSec(1000);
        server().script(QStringLiteral("CommonRemoteCall/card_timeitemstimechange_2"),
                        reachesTheServer ? ScriptedAnswer::late(4000, 1) : ScriptedAnswer::httpError(502, 1));
    }
    void answersAgain()
    {
        server().clearScripts();
        m_remote->svr->SetCallTimeoutMSec(10000);
        m_remote->svr->SetReceiveTimeoutMSec(10000);
    }
    // The move the cashier types in the window: two more uses of 剪发 (100
    // out of the money account); what the window said.
    QStringList moveTwoUsesInTheWindow()
    {
        Tfm_AvailableCardAccountBalance::Options o;
        o.operationsAllowed = true;
        Tfm_AvailableCardAccountBalance dialog(dialogData(false), o);
        dialog.Load(int(cardId));
        EXPECT_EQ(dialog.Grid()->rowCount(), 1);
        dialog.Grid()->item(0, 9)->setText(QStringLiteral("2"));
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        dialog.ApplyTimeChange();
        return script.texts();
    }
    QStringList sentKeys()
    {
        QStringList keys;
        for (const ReceivedRequest &r : server().received(QStringLiteral("CommonRemoteCall")))
            if (r.arg(QStringLiteral("sCallName")) == QLatin1String("Card_TimeItemsTimeChange_2"))
                keys << param(r.arg(QStringLiteral("sArgs")), "BookingKey");
        return keys;
    }
    int journalRows() { return count(QStringLiteral("Card_TimeItemsChangeJournal")); }
};

} // namespace

// The move's answer is lost after the server moved the uses: the cashier is
// told its outcome is unknown, closes the window, opens it again and does
// the same move as told. It goes under the key journalled before the first
// call and moves nothing more.
TEST_F(LostMoveTest, TheSameMoveDoneAgainInAWindowOpenedAnewMovesTheUsesOnce)
{
    const qint64 haircut = account(cardId, 3, 501, 0, 120, 120, 6);
    loseTheNextMove(true);
    const QStringList lost = moveTwoUsesInTheWindow();
    ASSERT_EQ(lost.size(), 2);
    EXPECT_TRUE(lost.last().startsWith(text("项目计次账户与储值账户间的调整结果未知："))) << lost.last().toStdString();
    EXPECT_TRUE(lost.last().contains(text("不会重复调整"))) << lost.last().toStdString();
    EXPECT_EQ(journalRows(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accountTimes(haircut) == 8; }, 30000));
    answersAgain();

    EXPECT_EQ(moveTwoUsesInTheWindow(),
              (QStringList{text("确定进行计次项目与储值账户间的调整 ?"), text("项目计次账户与储值账户间的调整成功")}));
    EXPECT_DOUBLE_EQ(accountTimes(haircut), 8);
    EXPECT_DOUBLE_EQ(accountMoney(haircut), 220);
    EXPECT_DOUBLE_EQ(cardMoney(cardId), 400);
    EXPECT_EQ(journalRows(), 0);
    const QStringList keys = sentKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_FALSE(keys.first().isEmpty());
    EXPECT_EQ(keys.first(), keys.last());
    EXPECT_TRUE(mgr->ResolveOpenTimeItemMoves().isEmpty());
}

// The move's answer is lost and the program ends before the move is done
// again: the first repair after the next start asks the server under the
// key. A move the server made is said and its row goes; one that never
// reached it is said, and its key is closed, so that the request late on
// its way moves nothing.
class NextStartMoveTest : public LostMoveTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(NextStartMoveTest, AsksAfterTheMoveUnderItsKey)
{
    const bool reached = GetParam();
    const qint64 haircut = account(cardId, 3, 501, 0, 120, 120, 6);
    loseTheNextMove(reached);
    {
        auto b = balance(false);
        b->SetChangeTime(0, 2);
        b->PostRow(0);
        EXPECT_TRUE(raised([&] { b->ApplyTimeChange(true); }).startsWith(text("项目计次账户与储值账户间的调整结果未知")));
    }
    if (reached)
        ASSERT_TRUE(QTest::qWaitFor([&] { return accountTimes(haircut) == 8; }, 30000));
    answersAgain();
    EXPECT_EQ(journalRows(), 1);

    // The next start.
    mgr = std::make_unique<Tdm_AccountMgr>(*m_remote->svr, *m_dao, m_mirror);
    EXPECT_EQ(mgr->ResolveOpenTimeItemMoves(),
              QStringList{reached ? text("结果未知的项目计次账户与储值账户间的调整(金额 100.00元)已在服务器上完成。")
                                  : text("结果未知的项目计次账户与储值账户间的调整(金额 100.00元)没有在服务器上完成，卡上的账户没有变动。")});
    EXPECT_EQ(journalRows(), 0);
    EXPECT_TRUE(mgr->ResolveOpenTimeItemMoves().isEmpty());
    EXPECT_DOUBLE_EQ(accountTimes(haircut), reached ? 8 : 6);
    EXPECT_DOUBLE_EQ(cardMoney(cardId), reached ? 400 : 500);
    const QList<ReceivedRequest> sent = server().received(QStringLiteral("CommonRemoteCall"));
    QStringList moves;
    for (const ReceivedRequest &r : sent)
        if (r.arg(QStringLiteral("sCallName")) == QLatin1String("Card_TimeItemsTimeChange_2"))
            moves << r.arg(QStringLiteral("sArgs"));
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(param(moves.first(), "BookingKey"), param(moves.last(), "BookingKey"));
    EXPECT_EQ(param(moves.last(), "FindOnly"), QStringLiteral("1"));
    if (!reached) {
        // The first request, late on its way, moves nothing now.
        const QDomDocument reply =
            m_remote->svr->CommonRemoteCallSync(QStringLiteral("Card_TimeItemsTimeChange_2"), moves.first(), false);
        EXPECT_TRUE(reply.toString().contains(text("记账标识已被其他记账使用"))) << reply.toString().toStdString();
        EXPECT_DOUBLE_EQ(accountTimes(haircut), 6);
        EXPECT_DOUBLE_EQ(cardMoney(cardId), 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, NextStartMoveTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Moved" : "NeverReached"; });

} // namespace quellix::test
