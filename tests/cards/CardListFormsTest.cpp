#include "DepositFixture.h"

#include "cards/ui/TFram_CentConvertGift.h"
#include "cards/ui/TfmCardAccountHistory.h"
#include "cards/ui/TfmCardSpecialtiesOperateHistory.h"
#include "cards/ui/TfrmGiftList.h"
#include "core/common/IWaitingCall.h"
#include "core/gui/MessageService.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTableWidget>

namespace quellix::test {

TEST(GiftCatalogueForms, DeletingAnExchangedGiftHidesIt)
{
    DepositModule m;
    for (const char *name : {"毛巾", "雨伞"})
        m.db->exec(QStringLiteral("insert into Gift (vhrName, decCentPrice, decTotalAmount) values (?, 50, 3)"), {u(name)});
    // This exchange row refers to gift 1, the first one inserted above, so only 毛巾 counts as used.
    // The test relies on a fresh Gift table numbering from 1.
    m.db->exec(QStringLiteral("insert into CentConvertGift (intGiftID) values (1)"));
    GiftCatalogue catalogue(*m.db, *m.controller);
    TfrmGiftList list(catalogue, TfrmGiftList::Manage);
    ASSERT_EQ(list.Grid()->rowCount(), 2);
    list.Grid()->selectRow(0);
    MessageService::Script script;
    // One answer is queued for each of the two deletions below; both must be in place before the
    // first click asks its question.
    script.answer(MessageService::Answer::Ok).answer(MessageService::Answer::Ok);
    list.btnDeleteClick();
    // The first deletion took the exchanged gift out of the grid, so row 0 is now 雨伞.
    list.Grid()->selectRow(0);
    list.btnDeleteClick();
    // The order of the texts proves which gift was deleted when: the exchanged one gets the longer
    // warning, the unused one the plain question.
    EXPECT_EQ(script.texts(), (QStringList{u("当前礼品已经在积分兑换中使用过了.确定删除当前礼品信息吗?"), u("确定删除当前礼品信息吗?")}));
    EXPECT_EQ(list.Grid()->rowCount(), 0);
    // The exchanged gift stays for its exchanges, hidden; the other is gone.
    EXPECT_EQ(m.count(QStringLiteral("Gift")), 1);
    EXPECT_EQ(m.count(QStringLiteral("Gift"), QStringLiteral("intID=1 and intStatus=0")), 1);

    // A new gift from the editor is listed and current.
    list.EditGift = [&catalogue](int) { return catalogue.Save({0, u("发夹"), 20, 5}); };
    // The hook takes the place of the editor window. It saves a gift with ID 0, which adds a new
    // row, and hands back what Save returns.
    list.btnAddClick();
    // Gift now holds two rows, but the hidden one is not listed.
    ASSERT_EQ(list.Grid()->rowCount(), 1);
    EXPECT_EQ(list.CurrentID(), m.local(QStringLiteral("select max(intID) from Gift")).toInt());
    shot(list, "GiftList");
}

TEST(GiftCatalogueForms, TheExchangeFrameWarnsAndBooks)
{
    DepositModule m;
    const int card = m.addCard(QStringLiteral("8001"), m.addMember(u("张三"), QString()), 0, 0);
    // The card needs its 100 points on the server too, because the exchange deducts them there;
    // SetCard below only tells the frame the balance.
    m.controller->CentOperate(1, card, QStringLiteral("8001"), u("张三"), u("金卡"), 100, 100);
    m.db->exec(QStringLiteral("insert into Gift (vhrName, decCentPrice, decTotalAmount) values (?, 40, 5)"), {u("毛巾")});
    GiftCatalogue catalogue(*m.db, *m.controller);
    struct Context : ICentConvertContext
    {
        // Held by reference, so the context follows the module's clock if a test moves it.
        QDateTime &clock;
        explicit Context(QDateTime &c) : clock(c) {}
        QDateTime Now() override { return clock; }
        int UserID() override { return 7; }
        QString UserName() override { return u("店长"); }
        void CancelCentDeduct(int, const QString &) override {}
    } context(m.clock);
    CentConvertGiftExchange exchange(*m.db, *m.controller, context);
    TFram_CentConvertGift frame(exchange, catalogue);
    QStringList warnings;
    frame.Warn = [&warnings](const QString &text) { warnings << text; };
    // Without a card there is nobody to charge, so the frame stays disabled until SetCard.
    EXPECT_FALSE(frame.isEnabled());
    frame.SetCard(card, QStringLiteral("8001"), 100, u("金卡"), u("张三"));
    ASSERT_TRUE(frame.isEnabled());
    ASSERT_EQ(frame.GiftCombo()->count(), 1);
    frame.GiftCombo()->setCurrentIndex(0);
    frame.AmountEdit()->setValue(3);
    // Three gifts at 40 points make 120, more than the 100 on the card.
    EXPECT_DOUBLE_EQ(frame.Exchange().TotalCent(), 120);
    frame.ChooseGift(1);
    // Exactly one warning has been raised up to here, so setting up the card and the gift raised
    // none of their own.
    EXPECT_EQ(warnings, QStringList{u("积分余额不足")});
    frame.AmountEdit()->setValue(2);
    ASSERT_TRUE(frame.Convert());
    // Two gifts cost 80, so 100 - 80 leaves 20 points on the server, while the stock in the local
    // database falls from 5 to 3.
    EXPECT_EQ(m.server(QStringLiteral("SELECT Cent FROM SvrCards WHERE ID=?"), {card}).toDouble(), 20);
    EXPECT_EQ(m.local(QStringLiteral("select decTotalAmount from Gift")).toDouble(), 3);
    shot(frame, "CentConvertGift");
}

TEST(CardAccountHistoryForm, ShowsTheMoneyAccountWithItsRunningBalance)
{
    DepositModule m;
    const int card = m.addCard(QStringLiteral("8001"), m.addMember(u("张三"), QString()), 0, 0);
    m.accounts->MoneyAccountFund(card, QStringLiteral("C1"), 100, 100);
    m.accounts->MoneyAccountFund(card, QStringLiteral("C2"), 50, 50);
    // Answers the form from the real account services and counts the detail requests, so the test
    // can tell when bookings are read.
    struct History : TfmCardAccountHistory::INeighbours
    {
        DepositModule &m;
        int detailCalls = 0;
        explicit History(DepositModule &owner) : m(owner) {}
        QDomDocument AccountCateInfoSet(int id) override { return m.accounts->GetAccountCateInfoSet(id); }
        QDomDocument AccountDetails(int id) override
        {
            ++detailCalls;
            QDomDocument reply;
            // The document gets its root element first, because GetAccountDetails receives it as
            // an argument and the same document is returned to the form.
            reply.setContent(QStringLiteral("<Result/>"));
            m.accounts->GetAccountDetails(id, reply);
            return reply;
        }
        // A fixed day keeps the result independent of when the test runs.
        QDate Today() override { return QDate(2026, 12, 14); }
    } s(m);
    const int &detailCalls = s.detailCalls;
    TfmCardAccountHistory dialog(s);
    dialog.Load(card);
    EXPECT_EQ(dialog.CardLabel()->text(), u("会员卡号： 8001"));
    EXPECT_FALSE(dialog.ShowAllBox()->isEnabled());
    // The money account has no items to choose from, so the combo shows 无 and is locked.
    EXPECT_EQ(dialog.ItemCombo()->currentText(), u("无"));
    EXPECT_FALSE(dialog.ItemCombo()->isEnabled());
    ASSERT_EQ(dialog.Grid()->rowCount(), 2);
    // Column 6 carries the running balance: 100 after the first funding, 100 + 50 = 150.00 after
    // the second. The newest row is also the current one.
    EXPECT_EQ(dialog.Grid()->item(1, 6)->text(), QStringLiteral("150.00"));
    EXPECT_EQ(dialog.Grid()->currentRow(), 1);
    // Choosing the points account reads its bookings.
    dialog.AccountCombo()->setCurrentIndex(1);
    // A count of one shows both that loading the money account asked for no details and that the
    // switch asked just once.
    EXPECT_EQ(detailCalls, 1);
    shot(dialog, "CardAccountHistory");
}

TEST(CardSpecialOperationHistory, TheServerRecordsLossActivationChangeAndReturn)
{
    DepositModule m;
    const int card = m.addCard(QStringLiteral("8001"), m.addMember(u("张三"), QString()), 0, 0);
    ASSERT_TRUE(m.dm->LossCard(card));
    ASSERT_TRUE(m.dm->ActiveCard(card));
    // The change gives the card a new number but keeps its ID, which is why BackCard can still use
    // the same one. The order of these four calls is the order of the rows expected below.
    ASSERT_TRUE(m.dm->ChangeCard(card, QStringLiteral("8002"), QStringLiteral("222")));
    ASSERT_TRUE(m.dm->BackCard(card));
    // The stand-in's answer, or the failure the test sets.
    struct Call : IWaitingCall
    {
        DepositModule &m;
        int outcome = 1;
        explicit Call(DepositModule &owner) : m(owner) {}
        int CallWaiting(const QString &verb, const QString &params, const QString &, QDomDocument &reply,
                        QString &errorText) override
        {
            // An outcome of 1 means the reply is filled in. Other values are passed back with an
            // error text, and the form decides whether to use it.
            if (outcome != 1) {
                errorText = u("服务端出错");
                return outcome;
            }
            reply = m.svr->CommonRemoteCallSync(verb, params, false);
            return 1;
        }
    } call(m);
    // A reference, so assigning to it later changes what the next call answers.
    int &outcome = call.outcome;
    TfmCardSpecialtiesOperateHistory dialog(call);
    EXPECT_FALSE(dialog.KindCombo()->isEnabled());
    EXPECT_EQ(dialog.CountLabel()->text(), u("记录数：0"));
    dialog.Download();
    ASSERT_EQ(dialog.Grid()->rowCount(), 4);
    QStringList kinds;
    for (int r = 0; r < 4; ++r)
        kinds << dialog.Grid()->item(r, 1)->text();
    EXPECT_EQ(kinds, (QStringList{u("挂失"), u("激活"), u("换卡"), u("退卡")}));
    // Row 2 is the change of card; columns 4 and 5 hold the old and the new number, joined here to
    // check both at once.
    EXPECT_EQ(dialog.Grid()->item(2, 4)->text() + QLatin1Char('>') + dialog.Grid()->item(2, 5)->text(), QStringLiteral("8001>8002"));
    EXPECT_EQ(dialog.Grid()->item(0, 3)->text(), u("张三"));
    ASSERT_TRUE(dialog.KindCombo()->isEnabled());
    dialog.KindCombo()->setCurrentIndex(1);
    EXPECT_EQ(dialog.Grid()->rowCount(), 1);
    // The label counts the rows left by the filter, one of the four downloaded.
    EXPECT_EQ(dialog.CountLabel()->text(), u("记录数：1"));
    shot(dialog, "CardSpecialtiesOperateHistory");
    struct Case
    {
        int outcome;
        const char *text;
    };
    // Both cases set the same error text, but only outcome 2 shows it; for 3 the form reports a
    // manual stop in its own words.
    for (const Case &c : {Case{2, "服务端出错"}, Case{3, "操作已被手工终止"}}) {
        outcome = c.outcome;
        try {
            dialog.Download();
            // Reached only if Download returns normally. It records the failure without leaving
            // the loop, so the other case still runs.
            ADD_FAILURE() << c.text;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u(c.text));
        }
    }
}

} // namespace quellix::test
