// What a cashier meets paying with the shop's cards, at the old cashier
// (501) and at the new one (508), on the demo home as scripts/run makes it
// and the stand-in server as a process of its own: a count card pays the
// uses the bill's services need and one short of them is refused whole; a
// bill is paid partly in points after "初始结算" frees the pay mode; the
// service picker picks by keyboard as its hint says; deleting the shop's
// first bill leaves nothing of it on the screen.
#include "tests/road/RoadProgram.h"

#include "app/CardIssueRules.h"
#include "app/CardModules.h"
#include "app/ShellModules.h"
#include "core/common/Tdm_Common.h"
#include "cards/ui/CardIssueFormServices.h"
#include "cards/ui/Tfm_ModifyCardTypeInfo.h"
#include "cards/ui/TfrmCentEdit.h"
#include "items/ui/TfrmProductItemList.h"
#include "members/TMemberController.h"
#include "payment/BillMultiPay.h"
#include "payment/ui/Tfm_BillMultiPayInput.h"
#include "payment/ui/Tfm_CardSpecifyPay.h"
#include "payment/ui/Tfm_TimeCardPayOperate.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/SaleOldEntryLines.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

class CardPaysRoad : public road::RoadProgram
{
protected:
    // Runs `work` in the cashier opened from the menu: 501 the old style,
    // 508 the new.
    void inCashier(int function, const std::function<void(TfrmSaleBill *)> &work)
    {
        onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
            const auto closeForm = qScopeGuard([form] {
                MessageService::Script leave;
                leave.answer(Answer::No);
                if (form->isVisible())
                    form->close();
            });
            ASSERT_TRUE(QTest::qWaitFor([form] { return form->CashierState() == TfrmSaleBill::Opened; }, 15000));
            work(form);
        });
        QString message;
        modules.shell->systemWin().RunFunction(function, message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    }
    // The service as the cashier of either style adds it.
    static void addService(TfrmSaleBill *form, int item)
    {
        if (TFram_SaleOldEntry *old = form->OldEntryFrame()) {
            old->SetActivePage(SaleOldEntryLines::ServicePage);
            old->ItemPicked(item);
        } else {
            form->ItemFrame()->AddItem(item);
        }
        QApplication::processEvents();
    }
    QVariant stored(int billId, const QString &field)
    {
        return local(QStringLiteral("select ") + field + QStringLiteral(" from Sale_Bill where intID=?"), {billId});
    }
    double serverValue(const char *column, int cardId)
    {
        const QVariantList row =
            serverRow(QStringLiteral("select %1 from SvrCards where ID=?").arg(QLatin1String(column)), {cardId});
        return row.isEmpty() ? -1 : row.first().toDouble();
    }
    int countCardType()
    {
        modules.members->member().LoadCardTypeList();
        CardTypeEditing editing(modules.members->member(), modules.sys->ShopID());
        editing.StartNew(2);
        // ¥10 a use.
        editing.Apply({{QStringLiteral("Name"), QStringLiteral("次卡")},
                       {QStringLiteral("Discount"), 1.0},
                       {QStringLiteral("TimeMoney"), 10.0},
                       {QStringLiteral("TimeRate"), 1.0}});
        EXPECT_FALSE(editing.Validate(2, 0).has_value());
        int id = 0;
        EXPECT_TRUE(editing.Save(id));
        return id;
    }
    // A package card type of one 洗剪吹 use, with no life limit (卡寿命 0),
    // made in the package card-type editor as the manager makes it: saving
    // it gives the shop's item its key on the server.
    int packageCardType()
    {
        const CardTypeServices &types = modules.cards->issueForms()->cardTypes;
        bool edited = false;
        onNextModal<Tfm_ModifyCardTypeInfo>([&](Tfm_ModifyCardTypeInfo *editor) {
            editor->NameEdit()->setText(QStringLiteral("洗剪吹套餐"));
            EXPECT_EQ(editor->Data().Base().asInteger(QStringLiteral("intLifeDays")), 0);
            QListWidget *candidates = editor->CandidateList();
            for (int row = 0; row < candidates->count(); ++row)
                if (candidates->item(row)->text().contains(QStringLiteral("洗剪吹")))
                    candidates->setCurrentRow(row);
            ASSERT_NE(candidates->currentItem(), nullptr);
            for (QPushButton *b : editor->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("<-加入"))
                    b->click();
            MemTable &items = editor->Data().Items();
            ASSERT_EQ(items.rowCount(), 1);
            // One use bought at opening, as typed in the grid's 开卡充值 次数.
            items.first();
            items.edit();
            items.setValue(QStringLiteral("decDefaultTime"), 1.0);
            items.post();
            MemTable &base = editor->Data().Base();
            base.edit();
            base.setValue(QStringLiteral("decOpenCardSaveingMoney"), items.asFloat(QStringLiteral("decAccountMoney")));
            base.post();
            MessageService::Script yes;
            yes.answer(Answer::Yes);
            editor->SaveExitButton()->click();
            edited = editor->Saved();
            EXPECT_TRUE(edited) << yes.texts().join('|').toStdString();
            if (editor->isVisible())
                editor->reject();
        });
        const int id = Tfm_ModifyCardTypeInfo::ShowPackageCardTypeEditor(types, 0);
        EXPECT_TRUE(edited);
        return id;
    }
    // A package card of the type with its default deposit mode's split, as
    // the card dialog issues it.
    int packageCard(int type, const QString &cardNo, const QString &code, const QString &name)
    {
        QStringList lines;
        double presentCent = 0, presentMoney = 0, fund = 0, account = 0;
        modules.cards->issueForms()->rules.FundModeDetails(0, type, lines, presentCent, presentMoney, fund, account);
        EXPECT_FALSE(lines.isEmpty());
        return issueCard(type, cardNo, fund, account,
                         {{QStringLiteral("Code"), code}, {QStringLiteral("Name"), name},
                          {QStringLiteral("MobilePhone"), QStringLiteral("1370000") + code}},
                         MemberCardIssue::PackageCard, lines);
    }
    // The uses left on the card's time item of the item, as the server keeps them.
    double serverUses(int cardId, int item)
    {
        const int key = local(QStringLiteral("select intGlobalKey from Sys_GlobalKeyCorrRecords where intTableID=46 and intLocalKey=?"),
                              {item})
                            .toInt();
        const QVariantList row = serverRow(QStringLiteral("select TimeSurplus from SvrCardAccounts where CardID=? and ItemID=?"),
                                           {cardId, key});
        return row.isEmpty() ? -1 : row.first().toDouble();
    }
    int customerCard(int type, int saleKind, const QString &cardNo, double money, const QString &code, const QString &name)
    {
        return issueCard(type, cardNo, money, money,
                         {{QStringLiteral("Code"), code}, {QStringLiteral("Name"), name},
                          {QStringLiteral("MobilePhone"), QStringLiteral("1390000") + code}},
                         saleKind);
    }
};

} // namespace

// Bob's count card holds one use (¥10 bought it), Ann's three. At either
// cashier Bob's card bound before any line asks one use, never its money;
// two 洗剪吹 ask two, which his card is short of: the settlement refuses the
// bill whole and the server keeps his use. Ann's card pays the two uses and
// the server takes exactly two.
TEST_F(CardPaysRoad, ACountCardPaysTheBillsUsesAtBothCashiersAndAShortOneIsRefusedWhole)
{
    MessageService::Script script;
    const int type = countCardType();
    ASSERT_GT(type, 0) << script.texts().join('|').toStdString();
    const int wash = itemId(QStringLiteral("001"));
    ASSERT_GT(wash, 0);
    const int bob = customerCard(type, MemberCardIssue::CountCard, QStringLiteral("8801"), 10, QStringLiteral("0101"),
                                 QStringLiteral("鲍勃"));
    ASSERT_GT(bob, 0) << script.texts().join('|').toStdString();
    ASSERT_DOUBLE_EQ(serverValue("TimeSurplus", bob), 1);

    int ann = 0;
    for (const int function : {508, 501}) {
        SCOPED_TRACE(function);
        const QString annNo = QStringLiteral("88%1").arg(function);
        ann = customerCard(type, MemberCardIssue::CountCard, annNo, 30, QStringLiteral("0%1").arg(function),
                           QStringLiteral("安") + QString::number(function));
        ASSERT_GT(ann, 0) << script.texts().join('|').toStdString();
        ASSERT_DOUBLE_EQ(serverValue("TimeSurplus", ann), 3);
        inCashier(function, [&](TfrmSaleBill *form) {
            auto *frame = form->findChild<Tfrm_BillMultiPay *>();
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8801"), false)) << script.texts().join('|').toStdString();
            EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 1);
            addService(form, wash);
            addService(form, wash);
            EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 2);
            EXPECT_FALSE(form->PayModel().IsFullyPaid());
            shot(*form, function == 508 ? "road-count-card-short-508" : "road-count-card-short-501");
            script.clear();
            form->mnuAccountClick();
            const int refused = form->BillID();
            EXPECT_TRUE(script.texts().contains(QStringLiteral("账单应收款未结清!"))
                        || script.texts().contains(QStringLiteral("会员卡的可用次数不足,请充值!")))
                << script.texts().join('|').toStdString();
            if (refused > 0) {
                EXPECT_EQ(stored(refused, QStringLiteral("intIsAccount")).toInt(), 0);
                EXPECT_EQ(local(QStringLiteral("select count(*) from Sale_BillPayDetails where intBillID=? and intType=1"),
                                {refused})
                              .toInt(),
                          0);
            }
            EXPECT_DOUBLE_EQ(serverValue("TimeSurplus", bob), 1);

            // Ann's card on the same two services pays them in uses.
            script.clear();
            ASSERT_TRUE(form->BindCardByNumber(annNo, false)) << script.texts().join('|').toStdString();
            EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 2);
            EXPECT_TRUE(form->PayModel().IsFullyPaid()) << script.texts().join('|').toStdString();
            EXPECT_EQ(frame->UnpaidValue()->isVisible() ? frame->UnpaidValue()->text().toDouble() : 0, 0);
            form->mnuAccountClick();
            const int paid = form->BillID();
            ASSERT_GT(paid, 0) << script.texts().join('|').toStdString();
            EXPECT_EQ(stored(paid, QStringLiteral("intIsAccount")).toInt(), 1) << script.texts().join('|').toStdString();
            EXPECT_EQ(local(QStringLiteral("select sum(intPayTime) from Sale_BillPayDetails where intBillID=? and intType=1 and intPayMode=4"),
                            {paid})
                          .toInt(),
                      2);
        });
        EXPECT_DOUBLE_EQ(serverValue("TimeSurplus", ann), 1) << script.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(serverValue("TimeSurplus", bob), 1);
    }
}

// A money card of ¥500 with 20 points (worth ¥20) pays a ¥50 洗剪吹 whole
// as it is bound; "初始结算" leaves the pay mode free, 积分 pays ¥20 of it
// and "其他方式" the money card the other ¥30. The server takes both. The
// same at either cashier.
TEST_F(CardPaysRoad, ABillIsPaidPartlyInPointsAtBothCashiers)
{
    MessageService::Script script;
    const int type = createCardType();
    ASSERT_GT(type, 0) << script.texts().join('|').toStdString();
    const int wash = itemId(QStringLiteral("001"));
    for (const int function : {508, 501}) {
        SCOPED_TRACE(function);
        const QString cardNo = QStringLiteral("87%1").arg(function);
        const int card = customerCard(type, MemberCardIssue::MoneyCard, cardNo, 500, QStringLiteral("1%1").arg(function),
                                      QStringLiteral("积分客") + QString::number(function));
        ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
        // The manager's 积分修改 gives the card its 20 points.
        {
            MessageService::Script ok;
            ok.answer(Answer::Ok);
            TfrmCentEdit editor(modules.members->controller(), card, cardNo, 0, QStringLiteral("金卡"),
                                QStringLiteral("积分客"));
            editor.NewCent()->setValue(20);
            editor.btnOKClick();
            ASSERT_EQ(editor.result(), QDialog::Accepted) << ok.texts().join('|').toStdString();
        }
        ASSERT_DOUBLE_EQ(serverValue("Cent", card), 20);

        int billId = 0;
        inCashier(function, [&](TfrmSaleBill *form) {
            auto *frame = form->findChild<Tfrm_BillMultiPay *>();
            ASSERT_NE(frame, nullptr);
            addService(form, wash);
            ASSERT_TRUE(form->BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
            BillMultiPay &pay = form->PayModel();
            ASSERT_TRUE(pay.IsFullyPaid());
            EXPECT_FALSE(frame->ModeCombo()->isEnabled());

            // "初始结算": the line keeps the card and waits; the mode is free.
            ASSERT_TRUE(frame->ResetButton()->isVisible());
            frame->ResetButton()->click();
            EXPECT_FALSE(pay.IsFullyPaid());
            ASSERT_TRUE(frame->ModeCombo()->isEnabled());
            const int points = frame->ModeCombo()->findData(pmPoints);
            ASSERT_GE(points, 0);
            frame->ModeCombo()->setCurrentIndex(points);
            emit frame->ModeCombo()->activated(points);
            ASSERT_EQ(pay.lines().size(), 1);
            EXPECT_EQ(pay.lines().first().payMode, pmPoints);
            EXPECT_DOUBLE_EQ(pay.lines().first().payMoney, 20);
            EXPECT_FALSE(pay.IsFullyPaid());

            // "其他方式": the money card pays what is left.
            ASSERT_TRUE(frame->OtherButton()->isVisible());
            ASSERT_TRUE(frame->OtherButton()->isEnabled());
            onNextModal<Tfm_BillMultiPayInput>([&](Tfm_BillMultiPayInput *d) {
                d->AddOrFinish();
                d->ChooseMode(pmMoneyCard);
                shot(*d, function == 508 ? "road-points-other-508" : "road-points-other-501");
                d->AddOrFinish();
                if (d->isVisible())
                    d->reject();
            });
            frame->OtherButton()->click();
            ASSERT_EQ(pay.lines().size(), 2) << script.texts().join('|').toStdString();
            EXPECT_DOUBLE_EQ(pay.lines().at(1).payMoney, 30);
            EXPECT_TRUE(pay.IsFullyPaid());
            shot(*form, function == 508 ? "road-points-508" : "road-points-501");
            script.clear();
            form->mnuAccountClick();
            billId = form->BillID();
            ASSERT_GT(billId, 0) << script.texts().join('|').toStdString();
            EXPECT_EQ(stored(billId, QStringLiteral("intIsAccount")).toInt(), 1) << script.texts().join('|').toStdString();
        });
        ASSERT_GT(billId, 0);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select sum(decPayMoney) from Sale_BillPayDetails where intBillID=? and intType=1 and intPayMode=3"),
                               {billId})
                             .toDouble(),
                         20);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select sum(decPayMoney) from Sale_BillPayDetails where intBillID=? and intType=1 and intPayMode=2"),
                               {billId})
                             .toDouble(),
                         30);
        EXPECT_DOUBLE_EQ(serverValue("AccountSurplus", card), 470);
        // The 20 points are spent; what the ¥30 earned, if the type earns
        // any, is added on top.
        const double earned = local(QStringLiteral("select ifnull(sum(decAddCent), 0) from Sale_BillPayDetails where intBillID=? and intType=1"),
                                    {billId})
                                  .toDouble();
        EXPECT_DOUBLE_EQ(serverValue("Cent", card), earned);
    }
}

// A package card of one 洗剪吹 use whose type has no life limit, its type
// made in the editor (which gives the demo's 洗剪吹 its server key) and the
// card issued with its type's deposit mode. At the new cashier its use is
// offered in 计次结算 and pays one 洗剪吹; two 洗剪吹 on it are refused whole
// and the server keeps the use. The old cashier refuses a package card in
// the program's words, and the card keeps its use.
TEST_F(CardPaysRoad, APackageCardWithoutALifeLimitPaysItsUseAndAShortOneIsRefusedWhole)
{
    MessageService::Script script;
    const int type = packageCardType();
    ASSERT_GT(type, 0) << script.texts().join('|').toStdString();
    const int wash = itemId(QStringLiteral("001"));
    const QString cardNo = QStringLiteral("86508");
    const int card = packageCard(type, cardNo, QStringLiteral("2508"), QStringLiteral("套餐客"));
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    ASSERT_DOUBLE_EQ(serverUses(card, wash), 1);
    inCashier(501, [&](TfrmSaleBill *form) {
        addService(form, wash);
        script.clear();
        EXPECT_FALSE(form->BindCardByNumber(cardNo, false));
        EXPECT_TRUE(script.texts().contains(QStringLiteral("套餐卡请在前台收银新方式中使用."))) << script.texts().join('|').toStdString();
        EXPECT_LT(form->Bill().Card().cardId, 1);
    });
    EXPECT_DOUBLE_EQ(serverUses(card, wash), 1);
    {
        const int function = 508;
        // Two 洗剪吹 ask two uses; the card holds one.
        inCashier(function, [&](TfrmSaleBill *form) {
            auto *frame = form->findChild<Tfrm_BillMultiPay *>();
            ASSERT_NE(frame, nullptr);
            addService(form, wash);
            addService(form, wash);
            ASSERT_TRUE(form->BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
            bool shown = false;
            onNextModal<Tfm_TimeCardPayOperate>([&](Tfm_TimeCardPayOperate *d) {
                shown = true;
                ASSERT_EQ(d->CardItems().size(), 1);
                EXPECT_DOUBLE_EQ(d->CardItems().first().validSurplusTime, 1);
                EXPECT_DOUBLE_EQ(d->CardItems().first().shouldPayTime, 2);
                EXPECT_FALSE(d->CardItems().first().payed);
                shot(*d, function == 508 ? "road-package-card-short-508" : "road-package-card-short-501");
                script.clear();
                EXPECT_EQ(d->TickCardItem(0, true), QStringLiteral("该计次项目余额不足"));
                EXPECT_EQ(d->Complete(), QStringLiteral("未选择当前次卡结算计次项目为支付"));
                d->reject();
            });
            frame->Btn_TimeCardPayClick();
            EXPECT_TRUE(shown) << script.texts().join('|').toStdString();
            EXPECT_FALSE(form->PayModel().IsFullyPaid());
            script.clear();
            form->mnuAccountClick();
            EXPECT_TRUE(script.texts().contains(QStringLiteral("账单应收款未结清!"))) << script.texts().join('|').toStdString();
            if (form->BillID() > 0)
                EXPECT_EQ(stored(form->BillID(), QStringLiteral("intIsAccount")).toInt(), 0);
        });
        EXPECT_DOUBLE_EQ(serverUses(card, wash), 1);
        // One 洗剪吹 takes the use.
        int paid = 0;
        inCashier(function, [&](TfrmSaleBill *form) {
            auto *frame = form->findChild<Tfrm_BillMultiPay *>();
            ASSERT_NE(frame, nullptr);
            addService(form, wash);
            ASSERT_TRUE(form->BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
            bool shown = false;
            onNextModal<Tfm_TimeCardPayOperate>([&](Tfm_TimeCardPayOperate *d) {
                shown = true;
                ASSERT_EQ(d->CardItems().size(), 1);
                EXPECT_DOUBLE_EQ(d->CardItems().first().validSurplusTime, 1);
                EXPECT_TRUE(d->CardItems().first().payed);
                shot(*d, function == 508 ? "road-package-card-508" : "road-package-card-501");
                EXPECT_EQ(d->Complete(), QString()) << script.texts().join('|').toStdString();
                if (d->isVisible())
                    d->reject();
            });
            frame->Btn_TimeCardPayClick();
            ASSERT_TRUE(shown) << script.texts().join('|').toStdString();
            EXPECT_TRUE(form->PayModel().IsFullyPaid()) << script.texts().join('|').toStdString();
            script.clear();
            form->mnuAccountClick();
            paid = form->BillID();
            ASSERT_GT(paid, 0) << script.texts().join('|').toStdString();
            EXPECT_EQ(stored(paid, QStringLiteral("intIsAccount")).toInt(), 1) << script.texts().join('|').toStdString();
        });
        EXPECT_DOUBLE_EQ(serverUses(card, wash), 0) << script.texts().join('|').toStdString();
    }
}

// The same card with the package card's new features on, as the manager
// switches them on: "卡内指定结算" lists 洗剪吹 with its one use, refuses two
// and puts the one chosen on the bill as a line the card pays. A bill with
// one more 洗剪吹 than the card holds is refused whole at the settlement and
// the server keeps the use; the chosen use alone pays its bill.
TEST_F(CardPaysRoad, APackageCardWithoutALifeLimitPaysItsUseInTheCardsItemChoice)
{
    MessageService::Script script;
    modules.common->SetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("true"));
    const int type = packageCardType();
    ASSERT_GT(type, 0) << script.texts().join('|').toStdString();
    const int wash = itemId(QStringLiteral("001"));
    const QString cardNo = QStringLiteral("85508");
    const int card = packageCard(type, cardNo, QStringLiteral("3508"), QStringLiteral("套餐新客"));
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    ASSERT_DOUBLE_EQ(serverUses(card, wash), 1);
    // 洗剪吹 typed in before the card's own: one, then none.
    for (const int services : {1, 0}) {
        SCOPED_TRACE(services);
        int billId = 0;
        inCashier(508, [&](TfrmSaleBill *form) {
            for (int i = 0; i < services; ++i)
                addService(form, wash);
            ASSERT_TRUE(form->BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
            bool shown = false;
            onNextModal<Tfm_CardSpecifyPay>([&](Tfm_CardSpecifyPay *d) {
                shown = true;
                d->SelectNode(2, 0);
                ASSERT_EQ(d->TimeGrid()->rowCount(), 1);
                EXPECT_DOUBLE_EQ(d->model().timeItems().value(0).timeSurplus, 1);
                shot(*d, services > 0 ? "road-package-card-choice-short" : "road-package-card-choice");
                EXPECT_EQ(d->TypeCounts(0, 2), QStringLiteral("消费次数不能大于项目当前剩余次数"));
                EXPECT_EQ(d->TypeCounts(0, 1), QString());
                EXPECT_EQ(d->ConfirmChoice(), QString()) << script.texts().join('|').toStdString();
                if (d->isVisible())
                    d->reject();
            });
            form->mnuCardSpecifyPayClick();
            ASSERT_TRUE(shown) << script.texts().join('|').toStdString();
            EXPECT_EQ(form->PayModel().IsFullyPaid(), services == 0) << script.texts().join('|').toStdString();
            script.clear();
            form->mnuAccountClick();
            billId = form->BillID();
            if (services > 0) {
                EXPECT_TRUE(script.texts().contains(QStringLiteral("账单应收款未结清!"))) << script.texts().join('|').toStdString();
                if (billId > 0)
                    EXPECT_EQ(stored(billId, QStringLiteral("intIsAccount")).toInt(), 0);
            } else {
                ASSERT_GT(billId, 0) << script.texts().join('|').toStdString();
                EXPECT_EQ(stored(billId, QStringLiteral("intIsAccount")).toInt(), 1) << script.texts().join('|').toStdString();
            }
        });
        EXPECT_DOUBLE_EQ(serverUses(card, wash), services > 0 ? 1 : 0) << script.texts().join('|').toStdString();
    }
}

// The wizard's road at the new cashier: 开单 (F2), the service picker (F4),
// the short code TF typed, Return into the grid and Return picks 烫发.
TEST_F(CardPaysRoad, TheServicePickerPicksByKeyboardAtTheCashier)
{
    MessageService::Script script;
    const int perm = itemId(QStringLiteral("002"));
    ASSERT_GT(perm, 0);
    inCashier(508, [&](TfrmSaleBill *form) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // 开单 and 项目信息 are the menu's F2 and F4.
        QAction *newBill = form->Action(QStringLiteral("开单(&N)"));
        QAction *pick = form->Action(QStringLiteral("项目信息(&P)"));
        ASSERT_NE(newBill, nullptr);
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(newBill->shortcut(), QKeySequence(Qt::Key_F2));
        EXPECT_EQ(pick->shortcut(), QKeySequence(Qt::Key_F4));
        newBill->trigger();
        QApplication::processEvents();
        bool picked = false;
        onNextModal<TfrmProductItemList>([&](TfrmProductItemList *picker) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("TF"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            picked = !picker->isVisible();
            if (!picked)
                picker->reject();
        });
        pick->trigger();
        EXPECT_TRUE(picked) << script.texts().join('|').toStdString();
        bool perms = false;
        ASSERT_NE(form->Bill().Lines(), nullptr);
        for (const auto &line : form->Bill().Lines()->Lines())
            perms = perms || line.itemId == perm;
        EXPECT_TRUE(perms) << script.texts().join('|').toStdString();
    });
}

// At the old cashier the shop's first bill, two 洗剪吹 saved, is deleted:
// "单据删除成功！" and neither its lines nor its 次数 2 金额 ¥100.00 stay on
// the screen.
TEST_F(CardPaysRoad, DeletingTheShopsFirstBillAtTheOldCashierLeavesNothingOfItOnScreen)
{
    MessageService::Script script;
    const int wash = itemId(QStringLiteral("001"));
    ASSERT_EQ(local(QStringLiteral("select count(*) from Sale_Bill")).toInt(), 0);
    inCashier(501, [&](TfrmSaleBill *form) {
        TFram_SaleOldEntry *frame = form->OldEntryFrame();
        ASSERT_NE(frame, nullptr);
        addService(form, wash);
        addService(form, wash);
        {
            // Saved, told so, and not settled yet when the shop offers it.
            MessageService::Script save;
            save.answer(Answer::Ok).answer(Answer::No);
            ASSERT_TRUE(form->mnuSaveClick()) << save.texts().join('|').toStdString();
        }
        const int billId = form->BillID();
        ASSERT_GT(billId, 0);
        EXPECT_TRUE(frame->FooterTexts(SaleOldEntryLines::ServicePage).join('|').contains(QStringLiteral("100")))
            << frame->FooterTexts(SaleOldEntryLines::ServicePage).join('|').toStdString();
        script.clear();
        form->mnuDelClick();
        EXPECT_TRUE(script.texts().contains(QStringLiteral("单据删除成功！"))) << script.texts().join('|').toStdString();
        EXPECT_EQ(local(QStringLiteral("select count(*) from Sale_Bill where intID=?"), {billId}).toInt(), 0);
        const MemTable &lines = frame->Lines().Lines(SaleOldEntryLines::ServicePage);
        int shown = 0;
        for (int row = 0; lines.isActive() && row < lines.rowCount(); ++row)
            shown += frame->Lines().IsBlankLine(SaleOldEntryLines::ServicePage, row) ? 0 : 1;
        EXPECT_EQ(shown, 0);
        const QString footer = frame->FooterTexts(SaleOldEntryLines::ServicePage).join('|');
        EXPECT_FALSE(footer.contains(QStringLiteral("100"))) << footer.toStdString();
        EXPECT_FALSE(footer.contains(QStringLiteral("2"))) << footer.toStdString();
        shot(*form, "road-old-cashier-first-bill-deleted");
    });
}
