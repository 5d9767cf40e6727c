// The cashier window driven offscreen: its states under each command, the
// guest kinds, card binding, the leave prompt and a cash bill settled.
#include "CashierWindowFixture.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "sale/SaleSettings.h"
#include "core/widgets/TfQueryList.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/TfrmSaleEntryEmployee.h"
#include "sale/ui/Tfm_PackageItemAppendInnerItem.h"
#include "sale/ui/TFram_SaleBillList.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "tests/remote/RaisedText.h"
#include "tests/testmain/FormDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QDoubleSpinBox>


using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

// Adds to the fixture the steps these tests share: reading the current bill record, adding a line,
// paying in cash and driving the window into a given state. They work on the fixture's form, so
// open() has to run first. The helpers that use ASSERT_ macros return void, and a failure there
// ends the helper alone; a test that must stop as well has to look at HasFatalFailure() itself.
class CashierWindow : public CashierWindowTest
{
protected:
    // Reads the bill record held in memory by the sale module, so it shows values that are not yet
    // in the database. Everything comes back as text, which is why the tests compare numbers with
    // strings such as "1".
    QString header(const char *field) { return m_sale->ADOQ_Bill().value(QLatin1String(field)).toString(); }
    // Works in the new style only: ItemFrame() is null in the old one, where tests pick items
    // through OldEntryFrame() instead.
    void addLine(int item)
    {
        form->ItemFrame()->AddItem(item);
        // Lets work queued by the new line run before the caller looks at totals or goes on to
        // pay.
        QApplication::processEvents();
    }
    // Pays the whole amount due on the first pay row. The amount is read at the moment of the
    // call, so lines and discounts have to be in place before it; a line added later would leave
    // the bill short.
    void payCash()
    {
        BillMultiPay &pay = form->PayModel();
        const PayTyping typed = pay.TypeAmount(0, pay.GetShouldPayMoney());
        ASSERT_TRUE(typed.posted) << typed.message.toStdString();
    }
    // Brings the window into a state: 1 opened (a new bill with a line), 3
    // saved, 2 edited (a card bound to a saved bill), 0 idle (a settled bill
    // shown).
    void reach(int state)
    {
        // Every state is built from the same start, an open new bill with one wash line, and is
        // then carried further by the commands a cashier would use.
        open();
        addLine(wash);
        if (state == TfrmSaleBill::Opened)
            return;
        // Takes the save and settle messages while the state is built. It ends with this helper,
        // so a script the test makes afterwards holds only the texts of the command under test.
        MessageService::Script quiet;
        ASSERT_TRUE(form->mnuSaveClick());
        // Binding a card changes a bill that is already saved, and that is what makes it edited.
        // The card must be in the list before the call, because the look-up searches that list.
        if (state == TfrmSaleBill::Edited) {
            addCard(QStringLiteral("8001"), 1);
            ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8001"), false));
        }
        // Settling goes through only when the bill is paid in full, so the cash is typed first.
        // The settled mark is checked before the state, so a refused settlement fails here with
        // the texts the window gave.
        if (state == TfrmSaleBill::Idle) {
            payCash();
            form->mnuAccountClick();
            ASSERT_EQ(header("intIsAccount"), QStringLiteral("1")) << quiet.texts().join('|').toStdString();
        }
        // The commands above report trouble through messages, so the state is compared once more
        // and those texts are printed when it differs.
        ASSERT_EQ(form->CashierState(), state) << quiet.texts().join('|').toStdString();
    }
};

} // namespace

TEST_F(CashierWindow, OpensANewBillAndASecondNewBillDoesNothing)
{
    open();
    // Kept so that the second "new" can be shown to have left the same bill in place: a fresh bill
    // would carry another code.
    const QString code = header("vhrBillCode");
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(form->Title().DBEh_BillCode->text(), code);
    EXPECT_TRUE(form->Action(QStringLiteral("新增消费项目输入"))->isEnabled());
    // A new bill starts as guest kind 1, the walk-in woman, before the cashier has chosen
    // anything.
    EXPECT_EQ(header("intBuyerType"), QStringLiteral("1"));
    EXPECT_EQ(header("vhrBuyerName"), QStringLiteral("散客女"));
    EXPECT_TRUE(log.contains(QStringLiteral("26-01-31 10:00:00 开单=5")));
    // Made after the window is open, so an empty list of texts speaks for the second "new" alone:
    // it neither asks nor warns.
    MessageService::Script script;
    form->mnuNewClick();
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_EQ(header("vhrBillCode"), code);
    EXPECT_EQ(form->CashierState(), TfrmSaleBill::Opened);
}

// Each kind is set in two ways, by the direct call and by Enter on the combo box, and both must
// fill the same buyer code and name. Kind 3 is left out of the table because it stands for a
// member, whose name comes from a card.
TEST_F(CashierWindow, GuestKindsFillTheBuyerWhetherPickedOrConfirmed)
{
    open();
    struct Case
    {
        int kind;
        QString code, name;
    };
    // The window opens on kind 1, so the order 2, 4, 1 makes every step a real change. Kind 4 has
    // to empty the code and name that kind 2 left behind.
    const Case cases[] = {{2, QStringLiteral("2"), QStringLiteral("散客男")},
                          {4, QString(), QString()},
                          {1, QStringLiteral("1"), QStringLiteral("散客女")}};
    for (const Case &c : cases) {
        form->BuyerTypeChosen(c.kind);
        EXPECT_EQ(header("vhrBuyerCode"), c.code) << c.kind;
        EXPECT_EQ(header("vhrBuyerName"), c.name) << c.kind;
        EXPECT_EQ(form->Header().vhrBuyerName->text(), c.name);
        // The same through Enter on the box.
        form->BuyerTypeChosen(3);
        // The box counts from 0 and the kinds from 1, so kind 4 is index 3. The switch to kind 3
        // just before makes sure the name checked below was filled by Enter and not left over from
        // the direct call.
        form->Header().DBCBXEh_BuyerType->setCurrentIndex(c.kind - 1);
        form->Header().DBCBXEh_BuyerType->setFocus();
        QTest::keyClick(form->Header().DBCBXEh_BuyerType, Qt::Key_Return);
        EXPECT_EQ(header("vhrBuyerName"), c.name) << c.kind;
    }
    // A walk-in man's lines take the men's discount.
    m_sale->SetManDiscount(0.8);
    // Chosen again after the discount was set: the kind is 1 at this point, so this is a change to
    // the walk-in man that brings 0.8 onto the lines.
    form->BuyerTypeChosen(2);
    EXPECT_DOUBLE_EQ(form->ItemFrame()->Lines().BillDiscount(), 0.8);
}

// Walks a table of commands: for each row a new window is brought to the start state, the command
// runs with its queued answers, and the end state and message are compared. The fixture's set-up
// turns off the offer to settle after saving, so a save ends in the saved state.
TEST_F(CashierWindow, StatesUnderEachCommand)
{
    struct Case
    {
        const char *name;
        int from;
        std::function<void(TfrmSaleBill &)> command;
        // Used in this order for the questions the command asks.
        QList<Answer> answers;
        int to;
        // Compared as a beginning only, since some messages go on with the bill's own number.
        QString shown;   // a text that must have been shown, if any
    };
    // The state numbers are those of reach(): 0 idle, 1 opened, 2 edited, 3 saved. Leaving an
    // opened bill shows what the answer decides: with No it goes from 1 to 0, with Cancel it stays
    // at 1. The two delete messages differ in their last character, a full stop for a bill never
    // saved and an exclamation mark for a saved one, so the rows also tell which way the deletion
    // went.
    const QList<Case> cases = {
        {"new on opened", 1, &TfrmSaleBill::mnuNewClick, {}, 1, {}},
        {"save opened", 1, [](TfrmSaleBill &f) { f.mnuSaveClick(); }, {}, 3, QStringLiteral("保存成功.单据号:")},
        {"delete opened", 1, &TfrmSaleBill::mnuDelClick, {}, 0, QStringLiteral("单据删除成功.")},
        {"leave opened, no", 1, &TfrmSaleBill::mnuLastClick, {Answer::No}, 0, QStringLiteral("是否保存当前单据[")},
        {"leave opened, cancel", 1, &TfrmSaleBill::mnuLastClick, {Answer::Cancel}, 1, QStringLiteral("是否保存当前单据[")},
        {"new on saved", 3, &TfrmSaleBill::mnuNewClick, {}, 1, {}},
        {"last on saved", 3, &TfrmSaleBill::mnuLastClick, {}, 0, {}},
        {"save edited", 2, [](TfrmSaleBill &f) { f.mnuSaveClick(); }, {}, 3, QStringLiteral("保存成功.单据号:")},
        {"new on edited, cancel", 2, &TfrmSaleBill::mnuNewClick, {Answer::Cancel}, 2, {}},
        {"new on edited, yes", 2, &TfrmSaleBill::mnuNewClick, {Answer::Yes}, 1, QStringLiteral("保存成功.单据号:")},
        {"delete saved", 3, &TfrmSaleBill::mnuDelClick, {Answer::Yes}, 0, QStringLiteral("单据删除成功！")},
        {"settle saved", 3, [this](TfrmSaleBill &f) { payCash(); f.mnuAccountClick(); }, {}, 0, {}},
        {"save settled", 0, [](TfrmSaleBill &f) { f.mnuSaveClick(); }, {}, 0, {}},
        {"settle settled", 0, &TfrmSaleBill::mnuAccountClick, {}, 0, QStringLiteral("此单据已经结算！")},
        {"delete settled", 0, &TfrmSaleBill::mnuDelClick, {}, 0, QStringLiteral("不能删除,单据已结算.")},
        {"add a line to a settled bill", 0, &TfrmSaleBill::mnuAddLineClick, {}, 0, QStringLiteral("单据已结算！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The edited state adds card 8001 each time it is built. The test's look-up returns a row
        // for every entry with the number asked for, so cards left from an earlier row would make
        // it answer twice.
        cards.clear();
        reach(c.from);
        // A failed ASSERT_ inside reach() comes back here like a normal return. Without this check
        // the command would run from the wrong state, or on a window that was never opened.
        if (HasFatalFailure())
            return;
        MessageService::Script script;
        for (Answer a : c.answers)
            script.answer(a);
        // The table holds member functions and lambdas alike; both are called with the current
        // window as their argument.
        c.command(*form);
        EXPECT_EQ(form->CashierState(), c.to) << script.texts().join('|').toStdString();
        if (!c.shown.isEmpty()) {
            bool found = false;
            for (const QString &t : script.texts())
                found = found || t.startsWith(c.shown);
            EXPECT_TRUE(found) << script.texts().join('|').toStdString();
        }
        // Destroyed before the next row opens its window. Otherwise open() would build the new one
        // while the old one still existed, both working on the same sale module. The script is
        // still alive here and takes anything said on the way out.
        form.reset();
    }
}

// A bill without lines has nothing to lose, so closing asks no question. The empty Sale_Bill table
// also shows that opening a new bill writes no row.
TEST_F(CashierWindow, ANewBillWithoutALineIsLeftWithoutAQuestion)
{
    open();
    MessageService::Script script;
    form->close();
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 0);
}

// No message script is set here, so the question appears in a real QMessageBox and is answered by
// clicking its buttons. Cancel has to keep the window on the screen; No has to close it and store
// nothing.
TEST_F(CashierWindow, ClosingAPendingBillAsksThroughTheRealBox)
{
    open();
    addLine(wash);
    QString asked;
    // Has to be arranged before close(), which does not return until the box is answered; the
    // handler runs while the box is up. It writes to a local variable that outlives the call.
    onNextModal<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    form->close();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("是否保存当前单据[")));
    EXPECT_TRUE(form->isVisible());
    // "否" leaves without saving.
    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 0);
}

TEST_F(CashierWindow, BindsACardByNumberIntoTheBill)
{
    addCard(QStringLiteral("8001"), 1);
    open();
    addLine(wash);
    MessageService::Script script;
    // The card was put in the list before this call, since the look-up reads the list at that
    // moment and an absent number counts as not found.
    ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8001"), false));
    // Binding turns the buyer into kind 3, the member, so the walk-in name and code of the new
    // bill have to give way to those of the card.
    EXPECT_EQ(header("intBuyerType"), QStringLiteral("3"));
    EXPECT_EQ(header("vhrBuyerName"), QStringLiteral("会员1"));
    EXPECT_EQ(header("vhrBuyerCardCode"), QStringLiteral("8001"));
    // The card gives the sex as the text "男", while the bill stores it as the number 2.
    EXPECT_EQ(header("intBuyerSex"), QStringLiteral("2"));
    // The test card has a mobile number and no landline. The number is built from its id:
    // 1390000000 followed by 1 gives 13900000001.
    EXPECT_EQ(header("vhrBuyerTel"), QStringLiteral("13900000001"));
    EXPECT_EQ(form->BoundCard().cardId, 1);
    EXPECT_EQ(form->Header().CardField(QStringLiteral("CardTypeName"))->text(), QStringLiteral("金卡"));
    // The test card carries shop 10001, the same number the test shop gives for itself, so it does
    // not count as a card from elsewhere.
    EXPECT_FALSE(form->Header().chkOtherShop->isChecked());
    // The card's discount is the lines' default; the money card pays first.
    EXPECT_DOUBLE_EQ(form->ItemFrame()->Lines().BillDiscount(), 0.9);
    // This is the card's SaleType, which addCard() sets to 1 unless told otherwise.
    EXPECT_EQ(form->PayModel().BoundCardKind(), 1);
    // The number box is emptied after a successful binding, ready for the next card.
    EXPECT_TRUE(form->Header().DBEh_MemberCardNO->text().isEmpty());

    // An unknown number, a blocked card.
    EXPECT_FALSE(form->BindCardByNumber(QStringLiteral("9999"), false));
    EXPECT_TRUE(script.texts().contains(QStringLiteral("没有找到会员卡(9999)的相关信息.")));
    addCard(QStringLiteral("8002"), 2);
    // Changed after adding, because addCard() always writes status 0. The refusal must quote the
    // reason stored on the card, not a fixed text.
    cards.last()[QStringLiteral("Status")] = 1;
    cards.last()[QStringLiteral("StatusReason")] = QStringLiteral("挂失");
    EXPECT_FALSE(form->BindCardByNumber(QStringLiteral("8002"), false));
    EXPECT_TRUE(script.texts().contains(QStringLiteral("该会员已经：挂失")));
}

TEST_F(CashierWindow, ACardOfAnotherShopIsMarkedAndExpiredCardsRefused)
{
    addCard(QStringLiteral("8001"), 1);
    // Any number other than the test shop's own 10001 will do here. Such a card is still bound; it
    // only gets the mark.
    cards.last()[QStringLiteral("ShopID")] = 20002;
    addCard(QStringLiteral("8003"), 3);
    // The test's clock stands at 31 January 2026, so a card that ended on 1 January has run out.
    cards.last()[QStringLiteral("LiftTerminateTime")] = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    open();
    MessageService::Script script;
    ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8001"), false));
    EXPECT_TRUE(form->Header().chkOtherShop->isChecked());
    EXPECT_FALSE(form->BindCardByNumber(QStringLiteral("8003"), false));
    EXPECT_TRUE(script.texts().contains(QStringLiteral("当前会员卡已过期，不能再继续使用")));
    // Card 8001 was bound a moment ago. A refused card must not leave the earlier one in place, or
    // the bill would go on against a card the cashier meant to replace.
    EXPECT_EQ(form->BoundCard().cardId, 0);
    // With setting 622 an expired card is only warned about.
    memberSettings[622] = 1;
    EXPECT_TRUE(form->BindCardByNumber(QStringLiteral("8003"), false));
    EXPECT_TRUE(script.texts().contains(QStringLiteral("当前会员卡已经到期.")));
}

TEST_F(CashierWindow, APackageCardIsRefusedInTheOldStyle)
{
    // The last argument is the card's SaleType; 3 makes it a package card.
    addCard(QStringLiteral("8005"), 5, 3);
    open(false);
    MessageService::Script script;
    // The same window type refuses this card only because it was opened in the old style, so the
    // style is the single thing that decides the case.
    EXPECT_FALSE(form->BindCardByNumber(QStringLiteral("8005"), false));
    EXPECT_TRUE(script.texts().contains(QStringLiteral("套餐卡请在前台收银新方式中使用.")));
    EXPECT_EQ(form->BoundCard().cardId, 0);
}

// Follows a password through the window, the prompt and the member layer. The test's member layer
// accepts "111" alone and notes the place text it is given, which must name the bill.
TEST_F(CashierWindow, TheCardPasswordIsCheckedByTheMemberLayerNamingTheBill)
{
    addCard(QStringLiteral("8001"), 1);
    // Switches that are not in this table answer 0, so a password check has to be turned on by
    // each test that needs it.
    memberSettings[611] = 1;
    open();
    ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8001"), false));
    typedPassword = QStringLiteral("000");
    EXPECT_FALSE(form->CheckCardPassword(false, 1));
    // One wrong password means one check: the window may not try the same input again by itself.
    ASSERT_EQ(passwordChecks.size(), 1);
    EXPECT_TRUE(passwordChecks.last().startsWith(QStringLiteral("单据 "))) << passwordChecks.last().toStdString();
    typedPassword = QStringLiteral("111");
    EXPECT_TRUE(form->CheckCardPassword(true, 1));
    // Stamped: the same bill does not ask again.
    const int asked = passwordAsked.size();
    EXPECT_TRUE(form->CheckCardPassword(false, 1));
    EXPECT_EQ(passwordAsked.size(), asked);
}

TEST_F(CashierWindow, ACashBillIsSettledEndToEnd)
{
    open();
    addLine(wash);
    addLine(shampoo);
    // Comes after both lines, so that the typed amount covers the whole bill.
    payCash();
    MessageService::Script script;
    script.answer(Answer::No);
    form->mnuAccountClick();
    // The bill was never saved by hand, so the id is read after settling: settling stores the bill
    // first, and until then there is no id to look up.
    const int id = form->BillID();
    ASSERT_GT(id, 0) << script.texts().join('|').toStdString();
    // Asked of the database and not of the window, so that the settlement is known to have been
    // written.
    EXPECT_EQ(cell(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {id}).toInt(), 1)
        << script.texts().join('|').toStdString();
    // Two items give two entry rows, and the single cash amount gives one payment row.
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intBillID=?"), {id}), 2);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id}), 1);
    EXPECT_EQ(form->CashierState(), TfrmSaleBill::Idle);
    EXPECT_FALSE(form->IsEditable());
    EXPECT_TRUE(form->Title().pnl_IsAccount->isVisible());
    EXPECT_EQ(form->Title().pnl_IsAccount->text(), QStringLiteral("已结"));
    EXPECT_TRUE(log.contains(QStringLiteral("26-01-31 10:00:00 收银结算=结束")));
    // Settling twice says so.
    script.clear();
    form->mnuAccountClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("此单据已经结算！")});
}

TEST_F(CashierWindow, AnUnpaidBillIsNotSettled)
{
    open();
    addLine(wash);
    // The wash costs 50, so 10 in cash leaves 40 open.
    ASSERT_TRUE(form->PayModel().TypeAmount(0, 10).posted);
    MessageService::Script script;
    form->mnuAccountClick();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("账单应收款未结清!"))) << script.texts().join('|').toStdString();
    // The refused settlement still saves the bill. It ends in the saved state with its row marked
    // as not settled, so the cashier can go on from there.
    EXPECT_EQ(form->CashierState(), TfrmSaleBill::Saved);
    EXPECT_EQ(cell(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {form->BillID()}).toInt(), 0);
}

TEST_F(CashierWindow, ThePadStarSettlesAndIsNotTyped)
{
    open();
    addLine(wash);
    payCash();
    // The focus is put in a text field on purpose, since that is where a star could end up as a
    // typed character.
    form->Header().vhrRemark->setFocus();
    form->activateWindow();
    // Key handling depends on the active window, and activation arrives through the event loop, so
    // the key must wait for it.
    ASSERT_TRUE(waitFor([this] { return form->isActiveWindow(); }));
    MessageService::Script script;
    // The keypad modifier is what tells this star from the one on the main keys.
    QTest::keyClick(form->Header().vhrRemark, Qt::Key_Asterisk, Qt::KeypadModifier);
    ASSERT_TRUE(waitFor([this] { return form->CashierState() == TfrmSaleBill::Idle; }))
        << script.texts().join('|').toStdString();
    EXPECT_FALSE(form->Header().vhrRemark->text().contains(QLatin1Char('*')));
}

TEST_F(CashierWindow, ChangedDiscountsNeedTheAdministrator)
{
    m_sale->SetFlag(SaleSettings::NeedVerifyAfterChangeARMoney, true);
    open();
    addLine(wash);
    form->Header().C_PreferentialMoney->setText(QStringLiteral("5"));
    // Setting the text from code does not make a QLineEdit report that editing has finished, so
    // the signal is sent by hand to have the window take the 5 as typed.
    emit form->Header().C_PreferentialMoney->editingFinished();
    // Comes after the discount, so the cash matches the lowered amount and the administrator's
    // refusal is the only thing left to stop the settlement.
    payCash();
    adminAnswer = false;
    MessageService::Script script;
    form->mnuAccountClick();
    // Compared before the second attempt, while the list still shows that one attempt asks exactly
    // once and for this right.
    EXPECT_EQ(adminAsked, QStringList{QStringLiteral("验证前台收银时修改折扣或优惠金额")});
    EXPECT_EQ(cell(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {form->BillID()}).toInt(), 0);
    adminAnswer = true;
    // Nothing but the administrator's answer has changed, so the same bill with the same payment
    // must now go through.
    form->mnuAccountClick();
    EXPECT_EQ(cell(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {form->BillID()}).toInt(), 1)
        << script.texts().join('|').toStdString();
}

TEST_F(CashierWindow, ALockedCardEndsThePasswordCheckWithTheLocksText)
{
    addCard(QStringLiteral("8001"), 1);
    memberSettings[611] = 1;
    open();
    ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8001"), false));
    // Stands in for the member layer and raises the lock as an exception. That must pass through
    // CheckCardPassword() with its text unchanged; an answer of false would mean only a wrong
    // password.
    checkCardPassword = [](int, const QString &, const QString &) -> bool {
        throw Exception(QStringLiteral("该卡密码连续输错5次，已被锁定，请管理员解除锁定后再试"));
    };
    // The right password, so the failure can come from the lock alone.
    typedPassword = QStringLiteral("111");
    EXPECT_EQ(raisedText([this] { form->CheckCardPassword(true, 1); }),
              QStringLiteral("该卡密码连续输错5次，已被锁定，请管理员解除锁定后再试"));
    // Goes back to the fixture's own check, which accepts "111".
    checkCardPassword = nullptr;
    // Nothing was stamped: the next use asks again.
    const int asked = passwordAsked.size();
    EXPECT_TRUE(form->CheckCardPassword(false, 1));
    EXPECT_EQ(passwordAsked.size(), asked + 1);
}

TEST_F(CashierWindow, RenumberingIsARightNotAUserNumber)
{
    // User 1 holds no rights in this test. A rule that let a particular user number through would
    // show the action here.
    m_userId = 1;
    open();
    EXPECT_FALSE(form->Action(QStringLiteral("重新生成收银单据号"))->isVisible());
    form.reset();
    m_userId = 5;
    // Granted before the second window is built, with a different user number, so that the right
    // is the only thing that can bring the action up.
    rights << QStringLiteral("重新生成收银单据号");
    open();
    EXPECT_TRUE(form->Action(QStringLiteral("重新生成收银单据号"))->isVisible());
}

TEST_F(CashierWindow, AThreeLineBillFitsTheCommonScreens)
{
    addCard(QStringLiteral("8001"), 1);
    for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
        open();
        // open() always gives the window 1024x768, so the wider case is set here, before the card
        // and the lines fill it.
        form->resize(size);
        MessageService::Script script;
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8001"), false));
        addLine(wash);
        addLine(perm);
        addLine(shampoo);
        QApplication::processEvents();
        // Every command button is whole inside the window.
        for (QPushButton *b : {form->Side().btnNew, form->Side().btnSave, form->Side().btnAccount, form->Side().btnUnionBill}) {
            // The button's corner is translated into window coordinates; its own geometry is
            // relative to its parent and could not be compared with the window's rectangle.
            const QRect r(b->mapTo(form.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(form->rect().contains(r)) << b->text().toStdString();
            // The caption's width in the button's own font plus 8 pixels, so that a button
            // squeezed until its text is cut fails even though it lies inside the window.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->text().toStdString();
        }
        // A window grows past the size asked for when its contents need more room, so this catches
        // a layout too wide for the screen.
        EXPECT_LE(form->width(), size.width());
        shot(*form, size.width() == 1024 ? "cashier_1024x768" : "cashier_1366x768");
        form.reset();
    }
}

// With saved bills in its list the window still fits a 1024x768 screen, in
// both styles: the list's date fields and its option are whole, nothing
// scrolls sideways, and the window asks for no more than the screen's width.
TEST_F(CashierWindow, TheBillListWithRowsFitsA1024Screen)
{
    // The new style has to come first: it saves the bill that the old style then finds in its
    // list.
    for (const bool newStyle : {true, false}) {
        SCOPED_TRACE(newStyle);
        open(newStyle);
        form->resize(1024, 768);
        MessageService::Script script;
        script.answer(Answer::Yes);
        // The bill saved in the new style is listed in the old one too.
        if (newStyle) {
            addLine(wash);
            addLine(perm);
            ASSERT_TRUE(form->mnuSaveClick());
        }
        auto *list = form->findChild<TFram_SaleBillList *>();
        ASSERT_NE(list, nullptr);
        list->FindClick();
        ASSERT_GT(list->Rows().rowCount(), 0);
        // A scroll area puts its contents into a viewport, so the area itself is two parents up
        // from the list.
        auto *area = qobject_cast<QScrollArea *>(list->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        // Being inside the window is not enough, because a scroll area can cut off a widget that
        // lies within the window's rectangle. The second part therefore measures what is really
        // visible and lets one pixel go.
        const auto whole = [this](QWidget *w) {
            const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            return form->rect().contains(r) && w->visibleRegion().boundingRect().width() >= w->width() - 1;
        };
        // With and without the hand tags, which add their field and column.
        for (const bool handTags : {false, true}) {
            SCOPED_TRACE(handTags);
            list->HandTagOption()->setChecked(handTags);
            QApplication::processEvents();
            // Three different limits: the width the window has now, the least its layout asks for,
            // and the least that was set on it. If one of them is over 1024, the window cannot fit
            // the screen.
            EXPECT_LE(form->width(), 1024);
            EXPECT_LE(form->minimumSizeHint().width(), 1024);
            EXPECT_LE(form->minimumWidth(), 1024);
            for (QWidget *w : std::initializer_list<QWidget *>{list->FromDate(), list->ToDate(), list->HandTagOption(),
                                                               list->Grid(), list->Totals()})
                EXPECT_TRUE(whole(w)) << w->metaObject()->className();
            if (handTags)
                EXPECT_TRUE(whole(list->HandTagEdit()));
            for (QDateEdit *date : {list->FromDate(), list->ToDate()})
                EXPECT_GE(date->width(), date->minimumSizeHint().width());
            // The totals are read whole, on two lines when need be.
            EXPECT_GE(list->Totals()->width(), list->Totals()->minimumSizeHint().width());
            // A label that wraps needs more height as it gets narrower, so the height is checked
            // against the width it was actually given.
            EXPECT_GE(list->Totals()->height(), list->Totals()->heightForWidth(list->Totals()->width()));
            // The list's frame is as wide as the column it stands in.
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            EXPECT_LE(list->minimumSizeHint().width(), area->viewport()->width());
            if (newStyle)
                shot(*form, handTags ? "cashier_list_tags_1024x768" : "cashier_list_1024x768");
            else
                shot(*form, handTags ? "cashier_old_list_tags_1024x768" : "cashier_old_list_1024x768");
        }
        form.reset();
    }
}

// The guest's walk-in name and the add code are read whole on a 1024x768
// screen, in both styles.
TEST_F(CashierWindow, TheBuyerNameAndAddCodeShowTheirWholeText)
{
    for (const bool newStyle : {true, false}) {
        SCOPED_TRACE(newStyle);
        // The second round needs a window of its own, since the style is fixed when the window is
        // built.
        open(newStyle);
        // Squeezed to its least width, as a small screen gives it.
        form->resize(form->minimumSizeHint());
        QApplication::processEvents();
        EXPECT_EQ(form->Header().vhrBuyerName->text(), QStringLiteral("散客女"));
        // Measures each text in the field's own font with 8 pixels to spare, so the test follows
        // the font of the machine it runs on.
        for (QLineEdit *edit : {form->Header().vhrBuyerName, form->Header().DBEh_AddCode})
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8) << edit->text().toStdString();
        EXPECT_LE(form->minimumSizeHint().width(), 1024);
        form.reset();
    }
}

// Deleting a bill never saved takes it off the window, whether it is the
// day's first (nothing before it to show) or a later one (the last bill is
// shown): its member, its line and its receivable are gone from the screen.
TEST_F(CashierWindow, ADeletedNeverSavedBillLeavesTheWindowAlsoWhenItIsTheDaysFirst)
{
    addCard(QStringLiteral("8001"), 1);
    // The day's first bill, then a later one: the bill the cashier goes on
    // to save after the first is the one shown after the second.
    int earlier = 0;
    // In the first round earlier is 0 and nothing may be left: no id, no line, nothing due. That
    // round then saves a wash bill. In the second round the window has to fall back to that bill,
    // with its id, its one line and its 50 due.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "later");
        open();
        {
            MessageService::Script quiet;
            ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8001"), false)) << quiet.texts().join('|').toStdString();
        }
        // The deleted bill holds a perm and the saved ones a wash, so a perm found in the grid
        // later can only be a left-over of the deleted bill.
        addLine(perm);
        ASSERT_EQ(form->Header().vhrBuyerName->text(), QStringLiteral("会员1"));
        ASSERT_EQ(form->ItemFrame()->LineGrid()->model()->rowCount(), 1);
        MessageService::Script script;
        script.answer(Answer::Yes);
        form->mnuDelClick();
        EXPECT_TRUE(script.texts().contains(QStringLiteral("单据删除成功.")) || script.texts().contains(QStringLiteral("单据删除成功！")))
            << script.texts().join('|').toStdString();
        QApplication::processEvents();
        // Zero in the first round, when no bill is left to show, and the id of the bill saved
        // there in the second.
        EXPECT_EQ(form->BillID(), earlier);
        EXPECT_NE(form->Header().vhrBuyerName->text(), QStringLiteral("会员1"));
        EXPECT_TRUE(form->Header().DBEh_MemberCardNO->text().isEmpty());
        QTableView *grid = form->ItemFrame()->LineGrid();
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            EXPECT_FALSE(grid->model()->index(row, Tfrm_SvrItemInput::ColItem).data().toString().contains(QStringLiteral("烫发")));
        EXPECT_EQ(grid->model()->rowCount(), first ? 0 : 1);
        // Removes zeros and the decimal point so the check does not depend on how many decimals
        // are shown: a text such as "50.00" becomes "5" and "0.00" becomes empty.
        EXPECT_EQ(form->Header().lblReceivable->text().remove(QLatin1Char('0')).remove(QLatin1Char('.')),
                  first ? QString() : QStringLiteral("5"));
        EXPECT_NEAR(form->PayModel().GetShouldPayMoney(), first ? 0 : 50, 0.001);
        EXPECT_EQ(count(QStringLiteral("Sale_Bill")), first ? 0 : 1);
        if (first)
            shot(*form, "cashier-first-bill-deleted");
        // The cashier goes on with a new bill, which takes a line and is saved.
        script.clear();
        // Shows that the window is still usable after the deletion, and leaves the saved bill that
        // the second round needs.
        form->mnuNewClick();
        ASSERT_TRUE(waitFor([this] { return form->CashierState() == TfrmSaleBill::Opened; }))
            << script.texts().join('|').toStdString();
        addLine(wash);
        script.answer(Answer::Ok);
        EXPECT_TRUE(form->mnuSaveClick()) << script.texts().join('|').toStdString();
        // The new id must lie above the last one; it then becomes the bill expected after the next
        // deletion.
        EXPECT_GT(form->BillID(), earlier);
        earlier = form->BillID();
        form.reset();
    }
}

// A row added with "新增消费项目" and left without an item takes no figure:
// 次数 typed there and Tab neither fail nor keep a line; an item picked in
// the row afterwards works as ever.
TEST_F(CashierWindow, AnEmptyNewItemRowWithUsesTypedIsIgnored)
{
    open();
    form->activateWindow();
    // The cell editor takes its keys through the focus, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Tfrm_SvrItemInput *frame = form->ItemFrame();
    QTableView *grid = frame->LineGrid();
    MessageService::Script script;
    QTest::mouseClick(frame->AddLink(), Qt::LeftButton);
    // The blank row is in the grid from here on, so the later check that there are no entries
    // means such a row is not counted, not that it is absent.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QModelIndex uses = grid->model()->index(0, Tfrm_SvrItemInput::ColAmount);
    grid->setCurrentIndex(uses);
    grid->edit(uses);
    QWidget *editor = nullptr;
    // The focus goes to an editor that the grid creates inside itself. Waiting for a focused child
    // of the grid makes sure the keys do not land on the grid.
    ASSERT_TRUE(waitFor([&] {
        editor = QApplication::focusWidget();
        return editor && editor != grid && grid->isAncestorOf(editor);
    }));
    // Selects what the editor already holds, so that 10 replaces it and is not added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("10"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    // A second pass, for events that were queued while the first one ran.
    QApplication::processEvents();
    EXPECT_TRUE(script.shown().isEmpty()) << script.texts().join('|').toStdString();
    EXPECT_FALSE(frame->HasEntries());
    // Ten uses without an item must be worth nothing; a figure kept from the blank row would show
    // up here or in the total of 50 below.
    EXPECT_DOUBLE_EQ(frame->GetSaleTotal(), 0.0);
    // The row still takes an item.
    frame->AddItem(wash);
    QApplication::processEvents();
    EXPECT_TRUE(frame->HasEntries());
    EXPECT_DOUBLE_EQ(frame->GetSaleTotal(), 50.0);
    EXPECT_TRUE(script.shown().isEmpty()) << script.texts().join('|').toStdString();
}

TEST_F(CashierWindow, TheOldStyleHostsItsGridsAndSettlesACashBill)
{
    open(false);
    ASSERT_NE(form->OldEntryFrame(), nullptr);
    // For this reason the test cannot use addLine() and picks its item through the old entry
    // frame.
    EXPECT_EQ(form->ItemFrame(), nullptr);
    EXPECT_TRUE(form->Action(QStringLiteral("选择服务员工(&E)"))->isVisible());
    // The page is chosen before the item is picked, so that the item goes to the service grid.
    form->OldEntryFrame()->SetActivePage(SaleOldEntryLines::ServicePage);
    form->OldEntryFrame()->ItemPicked(wash);
    QApplication::processEvents();
    MessageService::Script script;
    script.answer(Answer::Ok);
    ASSERT_TRUE(form->mnuSaveClick()) << script.texts().join('|').toStdString();
    // Kept now, because the window moves on to another bill further down.
    const int id = form->BillID();
    EXPECT_GE(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intBillID=? and intItemID=?"), {id, wash}), 1);
    // The pay panel is reached through the window in both styles, so the same helper serves here.
    payCash();
    form->mnuAccountClick();
    EXPECT_EQ(cell(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {id}).toInt(), 1)
        << script.texts().join('|').toStdString();
    // The item input dialog belongs to the new style.
    EXPECT_FALSE(form->Action(QStringLiteral("新增消费项目输入"))->isEnabled());
    script.clear();
    form->mnuNewClick();
    form->mnuItemInputClick();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("请使用新方式收银."))) << script.texts().join('|').toStdString();
}

// F9 saves the bill without a word, keeps it open and opens the employee
// dialog: it never offers to settle a bill that has no serving employee yet.
TEST_F(CashierWindow, F9SavesSilentlyAndOpensTheEmployeeDialogWithoutOfferingToSettle)
{
    // The fixture turns this offer off; it is switched on so that its absence after F9 means
    // something.
    m_sale->SetFlag(SaleSettings::AfterSaveBillQueryNowPay, true);
    open(false);
    form->OldEntryFrame()->SetActivePage(SaleOldEntryLines::ServicePage);
    form->OldEntryFrame()->ItemPicked(wash);
    QApplication::processEvents();
    MessageService::Script script;
    // A queued Yes makes a wrong offer do harm: the bill would be settled, and both the texts and
    // the database check below would show it.
    script.answer(Answer::Yes);
    form->Action(QStringLiteral("选择服务员工(&E)"))->trigger();
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
    const int id = form->BillID();
    ASSERT_GT(id, 0);
    // An empty mark counts as not settled, so it is read as 0.
    EXPECT_EQ(cell(QStringLiteral("select ifnull(intIsAccount,0) from Sale_Bill where intID=?"), {id}).toInt(), 0);
    ASSERT_NE(form->OldEntryFrame()->EmployeeDialog(), nullptr);
    EXPECT_TRUE(form->OldEntryFrame()->EmployeeDialog()->isVisible());
    // Put away so that the save below starts from the window alone.
    form->OldEntryFrame()->EmployeeDialog()->hide();
    // The menu's save still tells and offers to settle.
    form->OldEntryFrame()->ItemPicked(wash);
    QApplication::processEvents();
    script.clear();
    // One answer for the message that the bill was saved and one for the offer to settle, in the
    // order they come. No keeps the bill open.
    script.answer(Answer::Ok).answer(Answer::No);
    form->mnuSaveClick();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("是否结算此单据？"))) << script.texts().join('|').toStdString();
}

TEST_F(CashierWindow, AHandTagSwipedFillsTheShownBillOrOpensItsOwn)
{
    // Ties tag number T001 to code A01. The swipe gives the number, and the bill must store the
    // code.
    insert(QStringLiteral("insert into RotateCards (vhrCode, vhrCardNo) values ('A01', 'T001')"), {});
    open();
    form->activateWindow();
    // Swipes count only while the cashier window is active, so the test has to wait for that
    // before the first one.
    ASSERT_TRUE(waitFor([this] { return form->isActiveWindow(); }));
    MessageService::Script script;
    form->CardSwiped(QStringLiteral("T001"));
    EXPECT_EQ(header("vhrRotateCardsCode"), QStringLiteral("A01"));
    ASSERT_TRUE(form->mnuSaveClick());
    // Saving gives the tagged bill an id, by which it is recognised when the tag brings it back.
    const int tagged = form->BillID();
    // On another bill the tag brings its own open bill back.
    form->mnuNewClick();
    EXPECT_EQ(form->CashierState(), TfrmSaleBill::Opened);
    script.answer(Answer::No);
    form->CardSwiped(QStringLiteral("T001"));
    EXPECT_EQ(form->BillID(), tagged);
    // A swipe while another window is active binds nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&other] { return other.isActiveWindow(); }));
    // Card 8001 exists and could be bound, so the other window being active is the only reason
    // left for it to stay unbound.
    addCard(QStringLiteral("8001"), 1);
    form->CardSwiped(QStringLiteral("8001"));
    EXPECT_EQ(form->BoundCard().cardId, 0);
}

TEST_F(CashierWindow, F6InTheCardNumberBindsInsteadOfSettling)
{
    addCard(QStringLiteral("8001"), 1);
    open();
    addLine(wash);
    form->activateWindow();
    ASSERT_TRUE(waitFor([this] { return form->isActiveWindow(); }));
    MessageService::Script script;
    // F6 acts according to where the focus is, so the keys have to go to the card number box
    // itself.
    form->Header().DBEh_MemberCardNO->setFocus();
    QTest::keyClicks(form->Header().DBEh_MemberCardNO, QStringLiteral("8001"));
    QTest::keyClick(form->Header().DBEh_MemberCardNO, Qt::Key_F6);
    ASSERT_TRUE(waitFor([this] { return form->BoundCard().cardId == 1; })) << script.texts().join('|').toStdString();
    EXPECT_EQ(form->CashierState(), TfrmSaleBill::Opened);
    // Settling would have saved the bill first, so an empty table shows that F6 did not start a
    // settlement.
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 0);
}

TEST_F(CashierWindow, FindOpensTheBillChosenInTheList)
{
    const int old = bill(QStringLiteral("000077"), QStringLiteral("5"));
    open();
    MessageService::Script script;
    script.answer(Answer::No);
    // The list runs its query once it is shown; the bill is chosen after.
    QTimer poll;
    poll.setInterval(20);
    // mnuFindClick() does not return while the list is open, so the choice has to come from a
    // timer that runs inside the list's event loop. It tries every 20 ms until the list is the
    // active dialog and its query has run.
    QObject::connect(&poll, &QTimer::timeout, [&poll, old] {
        auto *list = qobject_cast<TfQueryList *>(QApplication::activeModalWidget());
        if (!list || !list->IsOpen())
            return;
        // Stopped before acting, so that the timer cannot fire again while the bill is being
        // opened.
        poll.stop();
        // If the bill is not in the list, the dialog is closed anyway; the test then fails at the
        // id check and does not hang.
        if (list->Data().locate(QStringLiteral("intID"), old))
            list->OnView();
        else
            list->reject();
    });
    poll.start();
    form->mnuFindClick();
    EXPECT_EQ(form->BillID(), old);
    EXPECT_EQ(form->Title().DBEh_BillCode->text(), QStringLiteral("000077"));
    EXPECT_EQ(form->CashierState(), TfrmSaleBill::Idle);
}

// The visual-card pop-up is there only with the printer set up. A command
// the printer refuses is told through the real box, one that raises shows
// its text, and the number read from the card binds it like a swipe.
TEST_F(CashierWindow, TheVisualCardPopUpTellsAPrinterRefusalThroughTheRealBox)
{
    open();
    // Asks for the hidden flag of the button itself, since the fixture's default printer answers
    // that it is not enabled.
    EXPECT_TRUE(form->Header().btnVisualCard->isHidden());
    EXPECT_FALSE(form->Action(QStringLiteral("可视卡打印"))->isVisible());
    form.reset();

    addCard(QStringLiteral("8001"), 1);
    // A printer that refuses to take a card in, cannot give it out and
    // erases nothing.
    struct Printer final : ICashierVisualCard
    {
        int cardIns = 0;
        bool Enabled() override { return true; }
        QString ReadCardNO() override { return QStringLiteral("8001"); }
        bool CardIn() override
        {
            // Counts the call before refusing, so the test can tell a refused command from one
            // that never reached the printer.
            ++cardIns;
            return false;
        }
        bool CardOut() override { throw Exception(QStringLiteral("设备不能使用")); }
        bool Erase() override { throw NotYetProvided(); }
        bool CleanHead() override { return true; }
        void PrintBill(int, QWidget *) override { throw NotYetProvided(); }
    } printer;
    const int &cardIns = printer.cardIns;
    // Set before the window is built, because services() picks up the printer at that moment.
    visualCard = &printer;
    form = std::make_unique<TfrmSaleBill>(services(), true);
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(waitFor([this] { return form->CashierState() == TfrmSaleBill::Opened; }));
    ASSERT_FALSE(form->Header().btnVisualCard->isHidden());
    shot(*form, "cashier_visual_card");
    QMenu *menu = form->Header().btnVisualCard->menu();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("读卡(磁卡)"), QStringLiteral("进卡"), QStringLiteral("出卡"),
                                     QStringLiteral("擦除卡"), QStringLiteral("清洗设备")}));
    // Runs the menu entry with this caption. A caption that is not there would do nothing, so the
    // whole menu is compared first.
    const auto command = [menu](const QString &caption) {
        for (QAction *a : menu->actions())
            if (a->text() == caption)
                a->trigger();
    };

    QString told;
    // No script is set yet, so the refusal appears in a real box. The handler is arranged before
    // the command, which waits for that box.
    onNextModal<QMessageBox>([&told](QMessageBox *box) {
        told = box->text();
        box->buttons().first()->click();
    });
    command(QStringLiteral("进卡"));
    EXPECT_EQ(cardIns, 1);
    EXPECT_EQ(told, QStringLiteral("操作失败"));

    MessageService::Script script;
    command(QStringLiteral("出卡"));
    command(QStringLiteral("擦除卡"));
    command(QStringLiteral("清洗设备"));
    // Three commands but only two texts: giving out the card and erasing it each raise, and the
    // window shows the exception's text, while cleaning succeeds and says nothing.
    EXPECT_EQ(script.texts(), QStringList({QStringLiteral("设备不能使用"), QStringLiteral("功能尚未提供")}));
    // The printer reads 8001, the number added above, so the card must end up on the bill.
    command(QStringLiteral("读卡(磁卡)"));
    EXPECT_EQ(header("vhrBuyerCardCode"), QStringLiteral("8001"));
    EXPECT_EQ(form->BoundCard().cardId, 1);
}


TEST_F(CashierWindow, AProductShortOfStockIsRefusedByItsCodeAndName)
{
    open();
    // Makes every stock question fail, whatever the item or amount, so the line is refused without
    // any stock being set up.
    m_stock.enough = [](int, double) { return false; };
    MessageService::Script script;
    addLine(shampoo);
    // The message joins the item's code and name without a space: 101 and 洗发水.
    EXPECT_TRUE(script.texts().contains(QStringLiteral("101洗发水 库存量不足"))) << script.texts().join('|').toStdString();
}

// "+ 增加套内项目" on a package line opens the real choice dialog; without the
// chain's card accounts it offers the fixed accounts, and the chosen one
// becomes a row of the line's contents.
TEST_F(CashierWindow, AddingToAPackageLineOpensTheChoiceDialog)
{
    open();
    Tfrm_SvrItemInput *frame = form->ItemFrame();
    ASSERT_NE(frame, nullptr);
    frame->AddItem(package);
    frame->AreaTabs()->setCurrentIndex(1);
    // The package brings one item of its own, so an appended one has to become the second row.
    ASSERT_EQ(frame->InnerGrid()->rowCount(), 1);

    QStringList offered;
    QTimer poll;
    poll.setInterval(20);
    // The dialog keeps the click below from returning, so it is driven from a timer that fires
    // while the dialog is open. Until then the active dialog is something else or nothing, and the
    // timer just tries again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<Tfm_PackageItemAppendInnerItem *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        // The items depend on the category, so it is chosen before they are read.
        dialog->CategoryBox()->setCurrentIndex(1);
        for (int i = 0; i < dialog->ItemBox()->count(); ++i)
            offered << dialog->ItemBox()->itemText(i);
        dialog->ItemBox()->setCurrentIndex(0);
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text().contains(QStringLiteral("保存确定")))
                b->click();
    });
    poll.start();
    frame->AddInnerLink()->click();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("[卡金账户充值]"), QStringLiteral("[卡积分账户充值]"),
                                    QStringLiteral("[卡赠送账户充值]")}));
    // Row index 1 is the new row, behind the package's own one, and it must carry the first
    // account offered, the one chosen in the dialog.
    ASSERT_EQ(frame->InnerGrid()->rowCount(), 2);
    EXPECT_EQ(frame->InnerGrid()->item(1, 1)->text(), QStringLiteral("[卡金账户充值]"));
}

namespace {

// The widgets Tab walks through in the window, named by their name or
// caption, else by their kind.
QStringList tabChain(QWidget &form)
{
    QStringList chain;
    // The focus chain is a ring that leads back to the window, which is where the walk ends.
    for (QWidget *w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain()) {
        // The ring also holds widgets Tab never stops at. Those that do not take focus by Tab, are
        // hidden within the window or are disabled are passed over.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&form) || !w->isEnabled())
            continue;
        QString name = w->objectName();
        // A caption stands in only when the button has no name, so some buttons show up as
        // "btnFind" and others as "结算".
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && name.isEmpty())
            name = button->text();
        // Names beginning with "qt_" are given by Qt to its own inner parts, so the class name is
        // used for them.
        chain << (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ? QString::fromLatin1(w->metaObject()->className())
                                                                           : name);
    }
    return chain;
}

} // namespace

// Tab runs through the header's fields in the order a cashier is used to,
// in both styles, then through the lines, the commands and the list.
TEST_F(CashierWindow, TabRunsThroughTheHeaderInItsOrder)
{
    // The header and the list are the same in both styles; only the part between them differs.
    // This local name hides the fixture's header() helper inside the test.
    const QStringList header = {"QComboBox", "DBEh_MemberCardNO", "刷卡", "查找会员(F3)", "QLineEdit", "QLineEdit",
                                "QLineEdit", "选择顾客...", "QComboBox", "QLineEdit", "QComboBox", "QDoubleSpinBox",
                                "QLineEdit", "QLineEdit", "QDateEdit", "QLineEdit", "QLineEdit"};
    const QStringList list = {"QScrollArea", "QDateEdit", "QLineEdit", "QDateEdit", "QLineEdit", "结算", "QComboBox",
                              "作废", "btnFind", "QLineEdit", "btnFindAddCode", "QCheckBox", "QTableView"};
    const struct
    {
        bool newStyle;
        QStringList lines;
    } cases[] = {
        {true, {"DBGridEh_ItemDetails", "TabSet_ItemType", "btnNote", "lnkAppend", "rbPair1", "rbPair2", "rbPair3", "开单",
                "保存", "结算", "合单"}},
        {false, {"PageC_Entry", "QTabBar", "DBGE_ServiceEntry", "开单", "保存", "结算"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newStyle);
        open(c.newStyle);
        // The full chain is compared, so a field that is added, lost or moved anywhere in the
        // window makes the test fail.
        EXPECT_EQ(tabChain(*form), header + c.lines + list);
        form.reset();
    }
}

namespace {

// The fields of `area` a cashier can put the focus in, in the order Tab
// reaches them.
QList<QWidget *> focusableFields(QWidget &window, QWidget &area)
{
    QList<QWidget *> fields;
    for (QWidget *w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        // Buttons are left out: the typed digit has to go into something that holds a value.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled() && area.isAncestorOf(w)
            && !qobject_cast<QAbstractButton *>(w))
            fields << w;
    }
    return fields;
}

} // namespace

// The program ending with the cashier open destroys the window while it is
// shown: the focus leaves whichever field has it, and that field's slot
// finds the bill and the window whole (the sanitizer pass catches a slot
// that reads what is already gone). The old style adds its grids and the
// received money, which follow the application's focus.
TEST_F(CashierWindow, GoesWhileShownWithTheFocusInAnyField)
{
    for (const bool newStyle : {true, false}) {
        open(newStyle);
        // Works out the area anew at each call, because the window is replaced for every field and
        // a kept reference would point into one already destroyed.
        const auto areaOf = [&]() -> QWidget & {
            return newStyle ? static_cast<QWidget &>(form->Header()) : static_cast<QWidget &>(*form->OldEntryFrame());
        };
        const int count = int(focusableFields(*form, areaOf()).size());
        // A loop over no fields would pass without testing anything, so a least number is asked
        // for: 10 in the header, 3 in the old grids.
        ASSERT_GE(count, newStyle ? 10 : 3);
        form.reset();
        for (int i = 0; i < count; ++i) {
            open(newStyle);
            // Looked up by position in the new window, since pointers from the counting window are
            // gone. A position out of range gives null, which the next line catches.
            QWidget *field = focusableFields(*form, areaOf()).value(i);
            ASSERT_TRUE(field);
            const QString name = field->objectName().isEmpty() ? QString::fromLatin1(field->metaObject()->className())
                                                               : field->objectName();
            SCOPED_TRACE(name.toStdString());
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            field->setFocus(Qt::TabFocusReason);
            // A grid hands the focus on to its cell's editor.
            const auto focused = [field] {
                QWidget *now = QApplication::focusWidget();
                return field->hasFocus() || (now && field->isAncestorOf(now));
            };
            ASSERT_TRUE(waitFor(focused));
            MessageService::Script quiet;
            // A typed digit makes the field's focus-out slot do its work.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
            // The window goes while it is shown and the field still has the focus and a fresh
            // digit. The script outlives it and takes any message raised on the way.
            form.reset();
        }
    }
}

// The old style with a count card: the uses typed in "消费次数" are worked
// out however the field is left, with the pay panel following and no
// complaint about the panel's own uses field, which the cashier never typed
// in; Tab leads where Enter does, never to a command button.
TEST_F(CashierWindow, CountCardUsesTypedInTheOldStyleAreWorkedOutHoweverTheFieldIsLeft)
{
    // The last argument makes this a count card, SaleType 2, which pays in uses and not in money.
    addCard(QStringLiteral("8002"), 2, 2);
    cards.last()[QStringLiteral("Time")] = 10;
    cards.last()[QStringLiteral("Time2")] = 10;
    open(false);
    TFram_SaleOldEntry *frame = form->OldEntryFrame();
    frame->SetActivePage(SaleOldEntryLines::ServicePage);
    frame->ItemPicked(wash);
    QApplication::processEvents();
    {
        MessageService::Script quiet;
        quiet.answer(Answer::Ok);
        // The bill is saved first and the card bound to it afterwards; the binding is what turns
        // the payment into uses.
        ASSERT_TRUE(form->mnuSaveClick()) << quiet.texts().join('|').toStdString();
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8002"), false)) << quiet.texts().join('|').toStdString();
    }
    // A reference to the live record, so each round below reads what the window has just written.
    MemTable &bill = m_sale->ADOQ_Bill();
    ASSERT_EQ(bill.asInteger(QStringLiteral("intAccountType")), 4);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QDoubleSpinBox *uses = frame->Edit_ReceiveMoney;
    QTableView *grid = frame->DBGE_ServiceEntry;
    // Each row leaves the field in another way with another number, so a value kept from the round
    // before cannot pass. Tab comes twice, the second time after a click in the grid.
    const struct
    {
        const char *how;
        const char *typed;
        std::function<void()> leave;
    } cases[] = {
        {"Tab", "3", [&] { QTest::keyClick(uses, Qt::Key_Tab); }},
        {"Enter", "4", [&] { QTest::keyClick(uses, Qt::Key_Return); }},
        {"click", "2", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center()); }},
        {"Tab again", "5", [&] { QTest::keyClick(uses, Qt::Key_Tab); }},
    };
    QWidget *afterEnter = nullptr;
    QList<QPair<QString, QWidget *>> afterTab;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        MessageService::Script script;
        uses->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return uses->hasFocus(); }));
        // Selected first so that the new digit replaces the number of the round before.
        uses->selectAll();
        QTest::keyClicks(uses, QString::fromLatin1(c.typed));
        c.leave();
        const int typed = QString::fromLatin1(c.typed).toInt();
        EXPECT_TRUE(script.shown().isEmpty()) << script.texts().join('|').toStdString();
        EXPECT_FALSE(uses->hasFocus());
        // Each round starts again from the ten uses on the card: 3 leaves 7, and then 4 leaves 6,
        // not 3. A result taken from the round before would fail here.
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), typed);
        // Ten uses on the card before this bill.
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decGiveMoney")), 10 - typed);
        EXPECT_EQ(frame->Edit_GiveMoney->value(), 10 - typed);
        ASSERT_FALSE(form->PayModel().lines().isEmpty());
        // The pay panel's first row has to follow the typed uses without the cashier touching the
        // panel.
        EXPECT_EQ(form->PayModel().lines().first().payTimeOld, typed);
        // Notes where each key led the focus. The click is left out, as it goes where the mouse
        // points.
        if (QString::fromLatin1(c.how) == QStringLiteral("Enter"))
            afterEnter = QApplication::focusWidget();
        else if (QString::fromLatin1(c.how).startsWith(QStringLiteral("Tab")))
            afterTab.append({QString::fromLatin1(c.how), QApplication::focusWidget()});
    }
    shot(*form, "cashier-old-style-count-card-uses");
    ASSERT_NE(afterEnter, nullptr);
    // Both rounds that used Tab must end on the very widget Enter led to, which also rules out a
    // command button taking the focus.
    for (const auto &[how, widget] : afterTab)
        EXPECT_EQ(widget, afterEnter) << how.toStdString() << " left the focus on "
                                      << (widget ? widget->metaObject()->className() : "nothing");
}
