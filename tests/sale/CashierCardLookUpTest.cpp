// Binding a card by number through the member layer: online from the
// stand-in server, and from the mirror while the server is down.
#include "CashierWindowFixture.h"

#include "tests/members/MemberFixture.h"
#include "tests/remote/FakeLocalReduCall.h"

#include "chain_accounts/IMirrorTableDownload.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "tests/shell/ShellStandIns.h"
#include "tests/testmain/ScriptedSystemPrompts.h"
#include "core/common/Tdm_Common.h"
#include "shell/TfrmInputPSW.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <QCheckBox>
#include <QLineEdit>

using namespace quellix;
using namespace quellix::test;

namespace {

class CashierCardLookUp : public CashierWindowTest
{
protected:
    void SetUp() override
    {
        CashierWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        members = std::make_unique<MemberModule>();
        MemTable &type = members->dm->dxMD_MemberCardType;
        type.append();
        setFields(type, {{"Code", "01"}, {"Name", "金卡"}, {"SaleType", 1}, {"TimeMoney", 100}, {"TimeRate", 10},
                         {"Discount", 0.85}, {"JFRate", 1}, {"ShowNO", 1}, {"Remark", ""}, {"IsStop", 0},
                         {"intCanFundAgain", 1}});
        type.post();
        const int typeId = members->dm->InsertCardType();
        MemTable &member = members->dm->dxMD_Member;
        member.append();
        setFields(member, {{"Code", "M001"}, {"Name", "张丽"}, {"Sex", "女"}, {"MobilePhone", "13800000001"},
                           {"ShortCode", "ZL"}, {"Birth", "1990-03-05"}});
        member.post();
        const int memberId = members->dm->InsertMember(member, nullptr);
        MemTable card;
        card.setFields(TDM_Member::CardFields(true));
        card.open();
        card.append();
        setFields(card, {{"CardNO", "6001"}, {"MemberID", memberId}, {"CardTypeID", typeId}, {"Password", "111"}});
        card.post();
        cardId = members->dm->InsertMemberCard(card, 300, 300);
        ASSERT_GT(cardId, 0);
    }
    void TearDown() override
    {
        form.reset();
        if (m_sys && m_sys->Prompts == &m_prompts)
            m_sys->Prompts = nullptr;
        m_promptShell.reset();
        m_promptCommon.reset();
        members.reset();
        CashierWindowTest::TearDown();
    }
    // The cashier's card password prompt as the program shows it, over the
    // member layer's one check. What the prompt's handlers raise is shown
    // by the system module, as the program's prompts do: in a message box.
    void useProgramCardPrompt()
    {
        MemberModule *m = members.get();
        checkCardPassword = [m](int id, const QString &password, const QString &where) {
            return m->dm->CheckCardPasswordOrCommon(id, password, where);
        };
        cardPasswordRefusal = [m](int id) { return m->guard->Refusal(id); };
        m_promptCommon = std::make_unique<Tdm_Common>(m_sys.get());
        m_promptShell = std::make_unique<ShellStandIns>(*m_sys, *m_promptCommon, m_dir.path() + QStringLiteral("/"));
        m_prompts.showMessage = [](const QString &text) { MessageService::information(text); };
        m_sys->Prompts = &m_prompts;
        askCardPassword = [shell = m_promptShell.get()](int memberId, int card, const std::function<bool(const QString &)> &check,
                                                       QWidget *parent) {
            return TfrmInputPSW::Execute(
                shell->services, 3, memberId, [check](int, const QString &password) { return check(password); }, card,
                QStringLiteral("会员卡密码"), QString(), parent);
        };
    }
    SaleBillServices lookUpServices()
    {
        MemberModule *m = members.get();
        loadCard = [m](const QString &number, MemTable &out) { m->dm->LoadCardByCardNO(number, out); };
        return services();
    }
    void openOver(const SaleBillServices &s)
    {
        form = std::make_unique<TfrmSaleBill>(s, true);
        form->show();
        ASSERT_TRUE(waitFor([this] { return form->CashierState() == TfrmSaleBill::Opened; }));
    }
    void expectBound()
    {
        EXPECT_EQ(form->BoundCard().cardId, cardId);
        EXPECT_EQ(m_sale->ADOQ_Bill().value(QStringLiteral("vhrBuyerName")).toString(), QStringLiteral("张丽"));
        EXPECT_EQ(m_sale->ADOQ_Bill().value(QStringLiteral("vhrBuyerCardCode")).toString(), QStringLiteral("6001"));
        EXPECT_EQ(m_sale->ADOQ_Bill().value(QStringLiteral("intBuyerType")).toInt(), 3);
    }

    std::unique_ptr<MemberModule> members;
    int cardId = 0;
    // The program's password prompt and what it stands on (useProgramCardPrompt).
    std::unique_ptr<Tdm_Common> m_promptCommon;
    std::unique_ptr<ShellStandIns> m_promptShell;
    ScriptedSystemPrompts m_prompts;
};

} // namespace

TEST_F(CashierCardLookUp, BindsATypedNumberFromTheServer)
{
    openOver(lookUpServices());
    MessageService::Script script;
    form->Header().DBEh_MemberCardNO->setText(QStringLiteral("6001"));
    emit form->Header().DBEh_MemberCardNO->editingFinished();
    expectBound();
    EXPECT_GE(members->main->receivedCount(QStringLiteral("GetMemberCardByCardNO")), 1);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
}

TEST_F(CashierCardLookUp, BindsFromTheMirrorWhileTheServerIsDown)
{
    // The mirror keeps what the server last said about the card.
    const QString kept = members->svr->GetMemberCardByCardNO(12, QStringLiteral("6001"));
    auto mirror = std::make_shared<FakeLocalReduCall>();
    mirror->textAnswer = kept;
    members->svr->SetLocalReduCall(mirror);
    members->svr->SetLocalReduStatus(1);
    members->main.stop();
    openOver(lookUpServices());
    MessageService::Script script;
    EXPECT_TRUE(form->BindCardByNumber(QStringLiteral("6001"), false)) << script.texts().join('|').toStdString();
    expectBound();
    EXPECT_TRUE(mirror->calls.contains(QStringLiteral("GetMemberCardByCardNO")));
}

TEST_F(CashierCardLookUp, AMobileNumberFindsTheCardOnlyWhenAllowed)
{
    openOver(lookUpServices());
    MessageService::Script script;
    EXPECT_FALSE(form->BindCardByNumber(QStringLiteral("13800000001"), false));
    EXPECT_TRUE(script.texts().contains(QStringLiteral("没有找到会员卡(13800000001)的相关信息.")));
    EXPECT_EQ(members->sentArg(QStringLiteral("GetMemberCardByCardNO"), QStringLiteral("cardno")),
              QStringLiteral("13800000001"));
    form.reset();
    params.insert(QStringLiteral("CanFindCardNoByMobile"), QStringLiteral("true"));
    openOver(lookUpServices());
    form->BindCardByNumber(QStringLiteral("13800000001"), false);
    // The service is told it may match a mobile number.
    EXPECT_EQ(members->sentArg(QStringLiteral("GetMemberCardByCardNO"), QStringLiteral("cardno")),
              QStringLiteral("#(CanFBMP)#13800000001"));
}

namespace {

// Answers the card password prompt the cashier shows, as a person at the
// counter would: types `typed`, presses OK, and cancels a prompt that stays
// open; what the prompt said is kept.
class CardPromptAnswer
{
public:
    explicit CardPromptAnswer(QString typed) : m_typed(std::move(typed))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *prompt = qobject_cast<TfrmInputPSW *>(w);
                if (!prompt || !prompt->isVisible())
                    continue;
                titles << prompt->windowTitle();
                prompt->edtPassword->setText(m_typed);
                prompt->btnOK->click();
                said << prompt->lblMessage->text();
                if (prompt->isVisible())
                    prompt->btnCancel->click();
            }
        });
        m_timer.start();
    }
    QStringList titles;
    QStringList said;

private:
    QString m_typed;
    QTimer m_timer;
};

} // namespace

// The cashier's card password prompt as the program shows it, over the
// member layer's one check: wrong guesses are counted in the shop's
// database, across a restart of the program, until the card is locked, and
// a locked card is not asked of the server even with its right password.
TEST_F(CashierCardLookUp, GuessesAtTheCardPasswordPromptCountAcrossARestart)
{
    memberSettings[611] = 1;
    MemberModule *m = members.get();
    useProgramCardPrompt();
    openOver(lookUpServices());
    ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("6001"), false));
    // What the prompt raised reaches the cashier's check, which raises it
    // to the command that asked; nothing is left to the handler of the
    // unexpected (its box would show it as a mere notice).
    QString raised;
    const auto guess = [&](const QString &typed) {
        CardPromptAnswer answer(typed);
        MessageService::Script script;
        raised.clear();
        bool accepted = false;
        try {
            accepted = form->CheckCardPassword(false, cardId);
        } catch (const Exception &e) {
            raised = e.message();
        }
        m->passPasswordWait();
        EXPECT_EQ(answer.titles, QStringList{QStringLiteral("请输入 会员卡密码")});
        return accepted ? QStringLiteral("accepted") : (answer.said + script.texts()).join(QLatin1Char('|'));
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(guess(QStringLiteral("bad")), QStringLiteral("密码错误!")) << i;
    // The program starts again: the count is where it was.
    m->openGuard();
    EXPECT_EQ(m->guard->Failures(cardId), 3);
    EXPECT_EQ(guess(QStringLiteral("bad")), QStringLiteral("密码错误!"));
    EXPECT_TRUE(raised.isEmpty());
    EXPECT_EQ(guess(QStringLiteral("bad")), QString());
    EXPECT_EQ(raised, CardPasswordGuard::LockedText());
    m->openGuard();
    const int checks = m->main->receivedCount(QStringLiteral("CheckMemberCardPW"));
    {
        // Locked: the cashier says so before asking for the password, which
        // not even the right one would pass.
        CardPromptAnswer answer(QStringLiteral("111"));
        MessageService::Script script;
        EXPECT_FALSE(form->CheckCardPassword(false, cardId));
        EXPECT_TRUE(answer.titles.isEmpty()) << answer.titles.join('|').toStdString();
        EXPECT_EQ(script.texts(), QStringList{CardPasswordGuard::LockedText()});
    }
    EXPECT_EQ(m->main->receivedCount(QStringLiteral("CheckMemberCardPW")), checks);
    // Each refusal is on record with the bill, never with what was typed.
    EXPECT_EQ(m->guardLog.size(), 5 + 1);
    EXPECT_TRUE(m->guardLog.first().contains(QStringLiteral("单据 %1（前台收银）验证失败").arg(form->Bill().Code())))
        << m->guardLog.first().toStdString();
    EXPECT_FALSE(m->guardLog.join('|').contains(QStringLiteral("bad")));
    // Lifted by the administrator, the right password opens it.
    EXPECT_TRUE(m->dm->UnlockCardPassword(cardId));
    EXPECT_EQ(guess(QStringLiteral("111")), QStringLiteral("accepted"));
}

// The card password asked when a card is bound (setting 624 on 2): the
// entry that locks the card is refused as a warning, as every later one is,
// never left to the handler of the unexpected; the binding goes on and the
// settlement will ask again.
TEST_F(CashierCardLookUp, TheEntryThatLocksTheCardAtBindingIsRefusedAsTheLaterOnesAre)
{
    memberSettings[611] = 1;
    memberSettings[624] = 2;
    MemberModule *m = members.get();
    useProgramCardPrompt();
    openOver(lookUpServices());
    // Four wrong entries already.
    for (int i = 0; i < CardPasswordGuard::MaxTries - 1; ++i)
        m->guard->Failed(cardId, QStringLiteral("前台收银"));
    m->passPasswordWait();
    CardPromptAnswer answer(QStringLiteral("bad"));
    MessageService::Script script;
    EXPECT_TRUE(form->BindCardByNumber(QStringLiteral("6001"), false)) << script.texts().join('|').toStdString();
    EXPECT_TRUE(m->guard->IsLocked(cardId));
    ASSERT_EQ(script.shown().size(), 2) << script.texts().join('|').toStdString();
    EXPECT_EQ(script.shown().at(0).text, CardPasswordGuard::LockedText());
    EXPECT_EQ(script.shown().at(0).kind, MessageService::Kind::Warning);
    EXPECT_EQ(script.shown().at(1).text, QStringLiteral("会员卡密码验证失败，结算时将会再次要求验证密码"));
    EXPECT_EQ(form->BoundCard().cardId, cardId);
}

namespace {

// The settlement with the card-account client over the stand-in server, so
// a settled bill can be voided through the window.
class CashierVoid : public CashierCardLookUp
{
protected:
    void SetUp() override
    {
        CashierCardLookUp::SetUp();
        if (HasFatalFailure())
            return;
        accounts = std::make_unique<Tdm_AccountMgr>(*members->svr, *m_dao, mirror);
        settlement = makeSettlement(*accounts);
    }
    void TearDown() override
    {
        form.reset();
        settlement.reset();
        accounts.reset();
        CashierCardLookUp::TearDown();
    }
    NoMirrorDownload mirror;
    std::unique_ptr<Tdm_AccountMgr> accounts;
};

} // namespace

TEST_F(CashierVoid, ACashBillIsSettledAndVoidedThroughTheWindow)
{
    SaleBillServices s = lookUpServices();
    s.accounts = accounts.get();
    openOver(s);
    form->ItemFrame()->AddItem(wash);
    QApplication::processEvents();
    BillMultiPay &pay = form->PayModel();
    ASSERT_TRUE(pay.TypeAmount(0, pay.GetShouldPayMoney()).posted);
    int id = 0;
    {
        MessageService::Script settling;
        form->mnuAccountClick();
        id = form->BillID();
        ASSERT_EQ(cell(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {id}).toInt(), 1)
            << settling.texts().join('|').toStdString();
    }

    // Refused: no, then the administrator refuses.
    MessageService::Script script;
    script.answer(MessageService::Answer::No);
    form->mnuBackOutClick();
    EXPECT_TRUE(adminAsked.isEmpty());
    adminAnswer = false;
    script.answer(MessageService::Answer::Yes);
    form->mnuBackOutClick();
    EXPECT_EQ(adminAsked, QStringList{QStringLiteral("作废前台收银单据")}) << script.texts().join('|').toStdString();
    EXPECT_EQ(cell(QStringLiteral("select intBackOut from Sale_Bill where intID=?"), {id}).toInt(), 0);

    adminAnswer = true;
    script.clear();
    script.answer(MessageService::Answer::Yes);
    form->mnuBackOutClick();
    EXPECT_EQ(cell(QStringLiteral("select intBackOut from Sale_Bill where intID=?"), {id}).toInt(), 1)
        << script.texts().join('|').toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("单据作废成功！")));
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id}), 0);
    EXPECT_EQ(form->CashierState(), TfrmSaleBill::Idle);
    EXPECT_EQ(form->Title().Pnl_BackOut->text(), QStringLiteral("作废"));
    // Voided twice says so before asking anything.
    script.clear();
    form->mnuBackOutClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据已作废.")});
}
