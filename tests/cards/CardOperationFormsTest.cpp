/*
 * Drives the card-operation forms with simulated keys and clicks over a CardOperations fixture,
 * then compares the messages, the fields on screen and the balances or locks behind them. The
 * fixture comes first, formServices fills its settings and returns services that point back into
 * it, and the form is built from those. MessageService::Script collects message texts and hands
 * out queued answers, so it has to exist before the action that raises a message. Tests that
 * depend on focus go through showWithCard8001, which waits for the window to become active.
 */
#include "CardOperationsFixture.h"

#include "cards/ui/TfrmCardBillList.h"
#include "cards/ui/TfrmMemberCardManage.h"
#include "cards/ui/TfrmMemberCardManageList.h"
#include "cards/ui/TfrmMemberCardPSWReSet.h"
#include "core/gui/MessageService.h"
#include "data_access/PickList.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace quellix;
using test::CardOperations;
using test::u;

namespace {

// The result holds pointers to m's stores and settings, and the pay mode callbacks capture m by
// reference, so m must outlive the services and the forms built from them. Because the settings
// are shared and not copied, a test can still change m.settings after this call.
CardOperationServices formServices(CardOperations &m)
{
    CardOperationServices s{m.services()};
    s.stores = &m.stores;
    s.payModes = &m.settings;
    s.settings = &m.settings;
    m.settings.depositPayModes = [&m](PickList &list) { m.dao->GetFundPayModeList(1, list, false, false); };
    m.settings.billPayModes = [&m](PickList &list) { m.dao->GetFundPayModeList(2, list, false, false); };
    m.settings.payModeName = [](int mode) { return mode == 1 ? u("现金") : u("其他"); };
    // Denies every right, which keeps 解除密码锁定 hidden until a test installs its own callback.
    m.settings.hasRight = [](int) { return false; };
    m.settings.canGiveJF = true;
    m.settings.needPSWSafe = true;
    m.settings.defaultCardPassword = QStringLiteral("470351");
    return s;
}

// Shows the deposit page as the active window with card 8001 (password
// 111) loaded, as a cashier types them.
bool showWithCard8001(TfrmMemberCardManage &form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    // Qt gives a widget keyboard focus just while its window is active, so the focus checks need
    // this wait. If the window does not become active in time, the caller's ASSERT_TRUE stops the
    // test here instead of failing later on focus.
    if (!QTest::qWaitForWindowActive(&form))
        return false;
    QTest::keyClicks(form.CardNOEdit(), QStringLiteral("8001"));
    QTest::keyClicks(form.PasswordEdit(), QStringLiteral("111"));
    form.btnFindCardNOClick();
    return !form.CardValue(u("姓　　名")).isEmpty();
}

} // namespace

TEST(CardOperationForms, TheDepositPageLoadsTheCardAndDeposits)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    const CardOperationServices s = formServices(m);
    TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
    EXPECT_EQ(form.windowTitle(), u("会员卡管理-存款"));
    form.show();
    MessageService::Script script;
    QTest::keyClicks(form.CardNOEdit(), QStringLiteral("8001"));
    QTest::keyClicks(form.PasswordEdit(), QStringLiteral("111"));
    form.btnFindCardNOClick();
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.CardValue(u("姓　　名")), u("张三"));
    EXPECT_EQ(form.CardValue(u("余　　额")), u("￥300.00"));
    EXPECT_EQ(form.CardValue(u("可取金额")), QStringLiteral("100"));
    EXPECT_FALSE(form.AddBillButton()->isVisibleTo(&form));
    // The credited amount follows the paid one.
    QTest::keyClicks(form.PaidEdit(), QStringLiteral("200"));
    EXPECT_EQ(form.CreditedEdit()->text(), QStringLiteral("200"));
    test::shot(form, "card-manage-deposit");
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    // Comparing the whole list also proves that no other message came up: 200 paid fills in 200
    // credited, so there is no large credit to confirm.
    EXPECT_EQ(script.texts(), QStringList{u("会员【张三】的【8001】号卡,本次成功存款【￥200.00】元")});
    EXPECT_EQ(m.money(card), 500);
    // Reset for the next card.
    EXPECT_TRUE(form.PaidEdit()->text().isEmpty());
    EXPECT_TRUE(form.CardValue(u("姓　　名")).isEmpty());
}

// The credited amount is filled from the paid one; entering it, by Tab or by
// a click, selects it, so what is typed replaces it instead of adding to it.
TEST(CardOperationForms, AnAmountBoxSelectsItsTextWhenEntered)
{
    CardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    const CardOperationServices s = formServices(m);
    const struct
    {
        const char *how;
        std::function<void(QLineEdit *)> enter;
    } ways[] = {
        {"tab", [](QLineEdit *e) { e->setFocus(Qt::TabFocusReason); }},
        {"click", [](QLineEdit *e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() / 2, e->height() / 2)); }},
    };
    for (const auto &way : ways) {
        // A new form per way starts with empty boxes and no selection. The fixture can be shared
        // because the operation button is not pressed, so the card stays as created.
        TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
        MessageService::Script script;
        ASSERT_TRUE(showWithCard8001(form));
        form.PaidEdit()->setFocus();
        QTest::keyClicks(form.PaidEdit(), QStringLiteral("500"));
        ASSERT_EQ(form.CreditedEdit()->text(), QStringLiteral("500")) << way.how;
        way.enter(form.CreditedEdit());
        // Polls, because the selection may be made after the focus or mouse event itself has been
        // handled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.CreditedEdit()->selectedText() == QStringLiteral("500"); }))
            << way.how << ": selected \"" << form.CreditedEdit()->selectedText().toStdString() << "\"";
        if (std::string(way.how) == "tab")
            test::shot(form, "card-manage-credited-selected");
        // With 500 selected the keys leave 600; without the selection they would be added to it,
        // as in 500600.
        QTest::keyClicks(form.CreditedEdit(), QStringLiteral("600"));
        EXPECT_EQ(form.CreditedEdit()->text(), QStringLiteral("600")) << way.how;
    }
}

// A credit far above the money paid asks before it is booked: declined, the
// card keeps its balance and the credited amount has the focus; confirmed,
// it is booked as typed.
TEST(CardOperationForms, ACreditFarAbovePaidAsksBeforeItIsBooked)
{
    // Paid is 500 in each case and the balance starts at 300. A credit of 1000, twice the paid
    // amount, is booked without a question (300 + 1000 = 1300), while 1001 asks, so the last two
    // rows pin the boundary. Yes to 500500 gives 300 + 500500 = 500800.
    const struct
    {
        const char *credited;
        MessageService::Answer answer;
        bool asks;
        double balance;
    } cases[] = {
        {"500500", MessageService::Answer::No, true, 300},
        {"500500", MessageService::Answer::Yes, true, 500800},
        {"1000", MessageService::Answer::No, false, 1300},
        {"1001", MessageService::Answer::No, true, 300},
    };
    for (const auto &c : cases) {
        // A fresh fixture per case, since a booked credit changes the balance the next case would
        // start from.
        CardOperations m;
        const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
        const CardOperationServices s = formServices(m);
        TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
        MessageService::Script script;
        ASSERT_TRUE(showWithCard8001(form));
        QTest::keyClicks(form.PaidEdit(), QStringLiteral("500"));
        // Set after the paid amount, because typing that fills the credited box and would
        // overwrite this value.
        form.CreditedEdit()->setText(QString::fromLatin1(c.credited));
        // Queued before the click, as the question is answered while the click is being handled.
        // The 1000 case queues a No as well: a question raised by mistake would then block the
        // booking and fail the balance check.
        script.answer(c.answer);
        QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
        const QString question = MemberCardManage::CreditFarAbovePaidQuestion(500, QString::fromLatin1(c.credited).toDouble());
        EXPECT_EQ(script.texts().contains(question), c.asks) << c.credited << ": " << script.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m.money(card), c.balance) << c.credited;
        if (c.asks && c.answer == MessageService::Answer::No)
            EXPECT_TRUE(form.CreditedEdit()->hasFocus()) << c.credited;
    }
    // The cases above build the expected question with this same function, so its wording,
    // thousands separators and two decimals are pinned here against a literal.
    EXPECT_EQ(MemberCardManage::CreditFarAbovePaidQuestion(500, 500500),
              u("充值金额（500,500.00元）远大于存款实收（500.00元），确定按此金额充值吗？"));
}

// After 否 on the "远大于" question the credited amount has the focus with
// its text selected, and a click into it (no new entry: it has the focus
// already) selects it again, so what is typed replaces the amount.
TEST(CardOperationForms, AfterNoOnTheCreditQuestionAClickSelectsTheAmount)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    const CardOperationServices s = formServices(m);
    TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
    MessageService::Script script;
    ASSERT_TRUE(showWithCard8001(form));
    QTest::keyClicks(form.PaidEdit(), QStringLiteral("500"));
    form.CreditedEdit()->setText(QStringLiteral("5000"));
    script.answer(MessageService::Answer::No);
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    ASSERT_EQ(script.texts(), QStringList{MemberCardManage::CreditFarAbovePaidQuestion(500, 5000)});
    QLineEdit *credited = form.CreditedEdit();
    // Waits for the focus first, so that the click below lands in a box already entered and is not
    // itself an entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return credited->hasFocus(); }));
    QTest::mouseClick(credited, Qt::LeftButton, {}, QPoint(credited->width() / 2, credited->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return credited->selectedText() == QStringLiteral("5000"); }))
        << "selected \"" << credited->selectedText().toStdString() << "\"";
    QTest::keyClicks(credited, QStringLiteral("300"));
    EXPECT_EQ(credited->text(), QStringLiteral("300"));
    test::shot(form, "card-manage-credited-reselected");
    // A second click is an ordinary one again.
    QTest::mouseClick(credited, Qt::LeftButton, {}, QPoint(credited->width() - 4, credited->height() / 2));
    // Gives a delayed selection the chance to happen before its absence is checked; otherwise the
    // check could pass too early.
    QApplication::processEvents();
    EXPECT_TRUE(credited->selectedText().isEmpty());
    EXPECT_EQ(m.money(card), 300);
}

// 验证 with the password box empty asks for the password and counts no
// failed try: as many empty tries as lock a card leave it open to its
// right password.
TEST(CardOperationForms, VerifyingWithAnEmptyPasswordAsksAndCountsNoTry)
{
    CardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    const CardOperationServices s = formServices(m);
    TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
    form.show();
    // Runs MaxTries + 1 times, one more than the wrong passwords that lock the card in the next
    // test.
    for (int i = 0; i <= CardPasswordGuard::MaxTries; ++i) {
        MessageService::Script script;
        form.CardNOEdit()->setText(QStringLiteral("8001"));
        form.PasswordEdit()->clear();
        form.btnFindCardNOClick();
        EXPECT_EQ(script.texts(), QStringList{u("请输入密码")}) << i;
        EXPECT_TRUE(form.CardValue(u("姓　　名")).isEmpty());
    }
    MessageService::Script script;
    form.CardNOEdit()->setText(QStringLiteral("8001"));
    form.PasswordEdit()->setText(QStringLiteral("111"));
    form.btnFindCardNOClick();
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.CardValue(u("姓　　名")), u("张三"));
}

// Wrong passwords typed into the card-operation window lock the card; the
// password page's "解除密码锁定", shown only to a user who may reset card
// passwords, lifts it.
TEST(CardOperationForms, ALockedCardIsUnlockedFromThePasswordPage)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    CardOperationServices s = formServices(m);
    {
        TfrmMemberCardManage loss(s, MemberCardManage::pgLoss);
        loss.show();
        for (int i = 0; i < CardPasswordGuard::MaxTries; ++i) {
            MessageService::Script script;
            loss.CardNOEdit()->setText(QStringLiteral("8001"));
            loss.PasswordEdit()->setText(QStringLiteral("bad"));
            loss.btnFindCardNOClick();
            m.passPasswordWait();
        }
    }
    ASSERT_TRUE(m.guard->IsLocked(card));
    {
        TfrmMemberCardManage page(s, MemberCardManage::pgPassword);
        // Without the right the button still exists on the password page; it is hidden, not left
        // out.
        ASSERT_NE(page.UnlockButton(), nullptr);
        EXPECT_FALSE(page.UnlockButton()->isVisibleTo(&page));
    }
    // Reaches the forms through the settings pointer that s already holds. A second page is built
    // afterwards, since the one above was created while the right was denied.
    m.settings.hasRight = [](int right) { return right == CardOperationServices::UnlockCardPasswordRight; };
    TfrmMemberCardManage page(s, MemberCardManage::pgPassword);
    page.resize(1024, 768);
    page.show();
    EXPECT_TRUE(page.UnlockButton()->isVisible());
    MessageService::Script script;
    // No password is entered: the unlock goes by the card number alone.
    page.CardNOEdit()->setText(QStringLiteral("8001"));
    test::shot(page, "card-manage-password-unlock");
    QTest::mouseClick(page.UnlockButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{u("会员卡密码锁定已解除")});
    EXPECT_FALSE(m.guard->IsLocked(card));
}

TEST(CardOperationForms, AnUnknownNumberOpensItsOperationLog)
{
    CardOperations m;
    // A log row is written for 8001 but no card is created, so the number is known to the
    // operation log and not as a card.
    m.db->exec(QStringLiteral("insert into Member_CardManage (vhrMemberCardNO, dtmOPDateTime, vhrReason, vhrNewCardNO, vhrOPMan)"
                              " values ('8001', '2026-12-01 09:30:00', ?, '8100', ?)"),
               {u("换卡"), u("店长")});
    const CardOperationServices s = formServices(m);
    TfrmMemberCardManage form(s, MemberCardManage::pgLoss);
    MessageService::Script script;
    QString title, count;
    // Armed before the click, because the modal log window blocks inside it. The callback copies
    // the title and count while the window exists, then rejects it so that the click can return.
    test::onNextModal<TfrmMemberCardManageList>([&](TfrmMemberCardManageList *log) {
        title = log->windowTitle();
        count = log->CountLabel()->text();
        test::shot(*log, "card-manage-log");
        log->reject();
    });
    form.CardNOEdit()->setText(QStringLiteral("8001"));
    form.PasswordEdit()->setText(QStringLiteral("111"));
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    EXPECT_EQ(title, u("会员卡号[8001],已[换卡]"));
    EXPECT_EQ(count, u("记录数:1"));
    EXPECT_EQ(script.texts(), QStringList{u("会员卡号不正确")});
}

TEST(CardOperationForms, TheResetDialogTakesDigitsOnlyAndShowsTheNewPasswordAfterIdentifying)
{
    CardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    const CardOperationServices s = formServices(m);
    TfrmMemberCardPSWReSet dialog(s, QString());
    dialog.show();
    MessageService::Script script;
    EXPECT_FALSE(dialog.NewPasswordGroup()->isVisible());
    dialog.CardNOEdit()->setText(QStringLiteral("8001"));
    dialog.MobileEdit()->setText(QStringLiteral("13800000001"));
    dialog.btnVerifyClick();
    EXPECT_EQ(script.texts(), QStringList{u("验证成功，请设置新密码!")});
    EXPECT_TRUE(dialog.NewPasswordGroup()->isVisible());
    // Sent as key events, because setText on a line edit bypasses a validator. Of the eight keys a
    // and b are dropped, which leaves 123456.
    QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("12a3b456"));
    EXPECT_EQ(dialog.PasswordEdit()->text(), QStringLiteral("123456"));
    test::shot(dialog, "card-password-reset");
}

TEST(CardOperationForms, TheDepositBillListShowsTheCardsBills)
{
    CardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    // Inserted directly instead of through a deposit, so the list is tested independently of the
    // deposit page.
    m.db->exec(QStringLiteral("insert into SaveMoneyBill (vhrCode, intMemberCardID, vhrMemberCardNO, decFUNDMoney) values"
                              " ('000001', ?, '8001', 100)"),
               {card});
    CardOperationServices s = formServices(m);
    // Works after formServices because s.settings points at m.settings. In this mode the print
    // button answers with a hint to set printing up in the run parameters.
    m.settings.saveMoneyPrintMode = 0;
    TfrmCardBillList list(s, true);
    list.show();
    list.Query(QStringLiteral("8001"));
    EXPECT_EQ(list.Cards().rowCount(), 1);
    EXPECT_EQ(list.Bills().rowCount(), 1);
    test::shot(list, "card-deposit-bills");
    MessageService::Script script;
    list.btnPrintClick();
    EXPECT_EQ(script.texts(), QStringList{u("请在系统运行参数中设置")});
}
