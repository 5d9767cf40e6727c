// The cashier's decisions around its bill without the window: a new bill's
// header, the header checks, the bound card leaving the header, the checks
// of settling, voiding and deleting with the cashier's answers scripted, and
// the package card's items reaching the payment.
#include "CashierWindowFixture.h"

#include "core/tools/Tvx_StrTools.h"
#include "sale/ISaleBillPrompts.h"
#include "sale/SaleBill.h"
#include "sale/SaleBillFlow.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// The cashier's answers, scripted: every question and notice is kept in
// order ("告知:", "拒绝:", "询问:", "管理员:" before the text).
class ScriptedPrompts final : public ISaleBillPrompts
{
public:
    // Shared by a whole test, so tests clear it just before the step they examine. Otherwise texts
    // from an earlier step or case would be compared too.
    QStringList said;
    // Taken from the front, one for each Confirm. Once the list is empty the answer is no, so a
    // case with {} declines whatever it is asked.
    QList<bool> answers;
    bool adminAnswer = true;
    void Inform(const QString &text) override { said << QStringLiteral("告知:") + text; }
    void Refuse(const QString &text) override { said << QStringLiteral("拒绝:") + text; }
    bool Confirm(const QString &question) override
    {
        said << QStringLiteral("询问:") + question;
        // The empty check must stand first: takeFirst may not be called on an empty QList, and the
        // short circuit turns a question without a scripted answer into a no.
        return !answers.isEmpty() && answers.takeFirst();
    }
    bool AdminCheck(const QString &right) override
    {
        said << QStringLiteral("管理员:") + right;
        return adminAnswer;
    }
    std::optional<QString> ChooseChildCard(const QDomElement &) override
    {
        said << QStringLiteral("子卡");
        // No value stands for a cashier who chose no child card.
        return std::nullopt;
    }
    bool AskCardPassword(int, int cardId, const std::function<bool(const QString &)> &check) override
    {
        said << QStringLiteral("密码:%1").arg(cardId);
        // The caller supplies the check and it is run on typedPassword, so a right or wrong
        // password is settled by the caller's own comparison and not by a scripted yes or no.
        return check(typedPassword);
    }
    void ShowMemberImage(const QString &imageName) override { said << QStringLiteral("照片:") + imageName; }
    QString typedPassword = QStringLiteral("111");
};

class SaleBillFlowTest : public CashierWindowTest
{
protected:
    // Builds a bill over the fixture's services and replaces flow with one working on it, so calls
    // through flow concern the bill made last. New is not called here, because some tests load a
    // stored row instead or need the start to happen under their own check.
    std::unique_ptr<SaleBill> makeBill(bool newStyle = true)
    {
        SaleEntryLines::Options options;
        options.newStyle = true;
        auto bill = std::make_unique<SaleBill>(SaleBill::Services{*m_sale, m_cashier, m_cashier, m_stock, nullptr, m_dao.get(),
                                                                  m_cardTypeDiscounts.get()},
                                               newStyle, options);
        flow = std::make_unique<SaleBillFlow>(*bill, *m_sale, m_cashier, m_cashier, m_elsewhere, prompts);
        return bill;
    }
    // A new bill of today with its defaults, its lines read afresh.
    std::unique_ptr<SaleBill> newBill(bool newStyle = true)
    {
        auto b = makeBill(newStyle);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns the bill.
        EXPECT_TRUE(b->New());
        b->TakeNewBillDefaults(m_now.date());
        // Lines() may be null, so it is tested before the lines are read for id 0, the id of a
        // bill not yet stored.
        if (b->Lines())
            b->Lines()->LoadBill(0);
        return b;
    }

    // Declared before flow, so it is built first and destroyed last. The flow is handed these
    // prompts and the tests read from them afterwards what it said.
    ScriptedPrompts prompts;
    std::unique_ptr<SaleBillFlow> flow;
};

TEST_F(SaleBillFlowTest, ANewBillStartsAsAWalkInWomanWithFreshCodes)
{
    auto b = newBill();
    // The bill date is the day alone: its time is midnight, whatever the time in m_now.
    EXPECT_EQ(b->Value(QStringLiteral("dtmFillDate")).toDateTime(), QDateTime(m_now.date(), QTime(0, 0)));
    EXPECT_EQ(b->Value(QStringLiteral("decGainMoneyRote")).toDouble(), 1.0);
    EXPECT_EQ(b->Value(QStringLiteral("intBuyerType")).toInt(), 1);
    EXPECT_EQ(b->Value(QStringLiteral("bitIsAssigner")).toInt(), 0);
    EXPECT_FALSE(b->Code().isEmpty());
    EXPECT_FALSE(b->Value(QStringLiteral("vhrAddCode")).toString().isEmpty());
    // A shop with read-only bill dates refuses a day before its last bill.
    bill(QStringLiteral("000900"), QString(), QStringLiteral("2026-02-02 09:00:00"));
    // The bill inserted just above is dated 2026-02-02 and the new one would be dated 2026-01-31.
    // With the flag on, that earlier day is refused.
    m_sale->SetFlag(SaleSettings::SaleBillDateIsReadOnly, true);
    // makeBill and not newBill: newBill would call TakeNewBillDefaults itself, and the error would
    // be raised outside expectRaises.
    auto late = makeBill();
    ASSERT_TRUE(late->New());
    expectRaises([&] { late->TakeNewBillDefaults(m_now.date()); },
                 QStringLiteral("当前单据日期 【2026-01-31】，不能小于最后一笔单据的日期"));
}

TEST_F(SaleBillFlowTest, TheHeaderIsRefusedByItsFirstWrongField)
{
    // Gives the add code 77 to another bill, which is what makes the AddCodeTaken case fail.
    bill(QStringLiteral("000800"), QStringLiteral("77"));
    struct Case
    {
        const char *name;
        QDate date;
        QString addCode;
        QString buyer;
        double preferential;
        int settled, voided;
        // An empty text means the header is accepted. The Voided and Settled refusals name no
        // field, so the text is what tells them from the Good case.
        QString text;
        SaleBill::HeaderField field;
    };
    const QDate day(2026, 1, 31);
    // Each refused row has a single thing wrong and otherwise passes, so the refusal can be traced
    // to that one value. A name of two blanks counts as no name.
    const QList<Case> cases{
        {"BadDate", QDate(), QStringLiteral("1"), QStringLiteral("散客女"), 0, 0, 0,
         QStringLiteral("单据日期不正确，请重新输入！"), SaleBill::HeaderField::Date},
        {"LettersInAddCode", day, QStringLiteral("12a"), QStringLiteral("散客女"), 0, 0, 0,
         QStringLiteral("附加号必须是数字，请重新输入！"), SaleBill::HeaderField::AddCode},
        {"AddCodeTaken", day, QStringLiteral("77"), QStringLiteral("散客女"), 0, 0, 0,
         QStringLiteral("附加号无效,附加号重复了!"), SaleBill::HeaderField::AddCode},
        {"NoBuyer", day, QStringLiteral("5"), QStringLiteral("  "), 0, 0, 0,
         QStringLiteral("顾客姓名不能为空，请选择顾客！"), SaleBill::HeaderField::BuyerName},
        {"PreferentialAboveTotal", day, QStringLiteral("5"), QStringLiteral("散客女"), 10, 0, 0,
         QStringLiteral("优惠金额不能大于折扣合计金额!"), SaleBill::HeaderField::Preferential},
        {"Voided", day, QStringLiteral("5"), QStringLiteral("散客女"), 0, 0, 1,
         QStringLiteral("单据已作废,不能保存！"), SaleBill::HeaderField::None},
        {"Settled", day, QStringLiteral("5"), QStringLiteral("散客女"), 0, 1, 0,
         QStringLiteral("单据已结算,不能保存！"), SaleBill::HeaderField::None},
        {"Good", day, QStringLiteral(" 5 "), QStringLiteral("散客女"), 0, 0, 0, QString(), SaleBill::HeaderField::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = newBill();
        // The limit for the preferential amount: 10 is above 5 and is refused, while the 0 of the
        // other rows passes.
        b->SetValue(QStringLiteral("decDiscountTotal"), 5.0);
        b->SetValue(QStringLiteral("decPreferentialMoney"), c.preferential);
        b->SetValue(QStringLiteral("intIsAccount"), c.settled);
        b->SetValue(QStringLiteral("intBackOut"), c.voided);
        // The date, add code and buyer name are passed in as typed, while the amounts and the
        // settled and voided marks are read from the bill's own values set above.
        const auto refusal = b->CheckHeader(c.date, c.addCode, c.buyer);
        EXPECT_EQ(refusal ? refusal->text : QString(), c.text);
        EXPECT_EQ(refusal ? refusal->field : SaleBill::HeaderField::None, c.field);
        // An accepted check also stores the add code, trimmed: " 5 " becomes "5" and replaces the
        // fresh code the new bill had been given.
        if (!refusal)
            EXPECT_EQ(b->Value(QStringLiteral("vhrAddCode")).toString(), QStringLiteral("5"));
    }
}

TEST_F(SaleBillFlowTest, TheCardLeavesAnOpenHeaderButNotASettledOne)
{
    // The same header is cleared twice, open and settled. Each expectation below compares with
    // settled == 0, so it demands clearing in the first pass and untouched values in the second.
    for (const int settled : {0, 1}) {
        SCOPED_TRACE(settled);
        auto b = newBill();
        for (const auto &[field, value] : {std::pair{"vhrBuyerCode", QVariant(QStringLiteral("M1"))},
                                           std::pair{"vhrBuyerName", QVariant(QStringLiteral("会员1"))},
                                           std::pair{"vhrBuyerCardCode", QVariant(QStringLiteral("8001"))},
                                           std::pair{"vhrBuyerTel", QVariant(QStringLiteral("139"))},
                                           std::pair{"decReceiveMoney", QVariant(500.0)},
                                           std::pair{"decBalanceCredit", QVariant(20.0)},
                                           std::pair{"decGainMoneyRote", QVariant(0.5)}})
            b->SetValue(QLatin1String(field), value);
        // Set after the card's fields and before the clearing, since this mark decides whether
        // ClearCardFromHeader changes anything.
        b->SetValue(QStringLiteral("intIsAccount"), settled);
        b->ClearCardFromHeader();
        EXPECT_EQ(b->Value(QStringLiteral("vhrBuyerCardCode")).toString().isEmpty(), settled == 0);
        EXPECT_EQ(b->Value(QStringLiteral("vhrBuyerName")).toString().isEmpty(), settled == 0);
        // The credit becomes null and not 0, so a header without a card differs from a card whose
        // credit is zero.
        EXPECT_EQ(b->Value(QStringLiteral("decBalanceCredit")).isNull(), settled == 0);
        // The coefficient is not emptied like the other fields but goes back to the neutral 1. A
        // settled bill keeps its 0.5.
        EXPECT_EQ(b->Value(QStringLiteral("decGainMoneyRote")).toDouble(), settled == 0 ? 1.0 : 0.5);
    }
}

TEST_F(SaleBillFlowTest, SettlingStopsAtTheFirstRefusalAndSaysWhatTheWindowDoes)
{
    const int parent = bill(QStringLiteral("000700"));
    // The last argument is the id of the bill this one was merged into. The refusal looks that
    // bill up and names it by its code, 000700.
    const int merged = bill(QStringLiteral("000701"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    // Before the save: a settled bill, a merged one.
    {
        auto b = newBill();
        // The mark is set on the header only. With id 0 no stored row is involved, so the refusal
        // must come from the bill's own value.
        b->SetValue(QStringLiteral("intIsAccount"), 1);
        EXPECT_FALSE(flow->MaySettle(0));
        // SettleRefusal returns its reason without prompting, in a wording slightly different from
        // the notice MaySettle gives.
        EXPECT_EQ(flow->SettleRefusal(0), QStringLiteral("此单据已经结算."));
        b->SetValue(QStringLiteral("intIsAccount"), 0);
        EXPECT_FALSE(flow->MaySettle(merged));
        EXPECT_EQ(flow->SettleRefusal(merged), QStringLiteral("不能结算,当前单据已经被【000700】单据合单了"));
        EXPECT_TRUE(flow->MaySettle(0));
        // Four refused calls and one allowed call leave just two texts: SettleRefusal stays
        // silent, and so does a MaySettle that agrees. A settled bill is a notice, a merged one a
        // refusal.
        EXPECT_EQ(prompts.said, (QStringList{QStringLiteral("告知:此单据已经结算！"),
                                             QStringLiteral("拒绝:不能结算,当前单据已经被【000700】单据合单了")}));
    }
    // After the save: the payment, by the cashier's style; the
    // administrator for changed discounts.
    struct Case
    {
        const char *name;
        bool newStyle;
        bool addLine;
        double paid;
        bool verifyChanges;
        bool admin;
        // What the window should do next. Stop ends the settling, FocusPayInput sends the cashier
        // back to the payment entry, and Go lets the settling continue.
        SaleBillFlow::SavedCheck step;
        QStringList said;
    };
    // One wash costs 50, so paying 10 leaves the bill unsettled and paying 50 clears it. In the
    // last row the payment is in order, so the administrator's refusal alone stops it.
    const QList<Case> cases{
        {"NoLines", true, false, 0, false, true, SaleBillFlow::SavedCheck::Stop,
         {QStringLiteral("拒绝:不能结算,没有消费明细!")}},
        {"Unpaid", true, true, 10, false, true, SaleBillFlow::SavedCheck::FocusPayInput,
         {QStringLiteral("拒绝:账单应收款未结清!")}},
        {"Paid", true, true, 50, false, true, SaleBillFlow::SavedCheck::Go, {}},
        {"PaidAdminRefuses", true, true, 50, true, false, SaleBillFlow::SavedCheck::Stop,
         {QStringLiteral("管理员:验证前台收银时修改折扣或优惠金额")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set in both directions for each case, because m_sale outlives the loop's bills and would
        // carry the flag on.
        m_sale->SetFlag(SaleSettings::NeedVerifyAfterChangeARMoney, c.verifyChanges);
        auto b = newBill(c.newStyle);
        if (c.addLine)
            b->Lines()->AddItem(wash);
        // The order of these steps matters: the line totals go to the header, the preferential
        // amount is then changed, the receivable is worked out from both, and only then is the
        // amount due pushed to the payment.
        b->TakeLineTotals();
        // A preferential amount typed by hand is a change the
        // administrator confirms.
        if (c.verifyChanges)
            b->SetValue(QStringLiteral("decPreferentialMoney"), 5.0);
        b->TakeReceivable();
        b->PutCardOnPay(1);
        b->Pay().SelectPayMode(b->PushDueToPay(0));
        // With the preferential amount changed, the due is no longer the fixed 50. The payment is
        // asked for the exact sum, so that the unpaid check passes and the administrator's
        // question is reached.
        if (c.paid > 0)
            ASSERT_TRUE(b->Pay().TypeAmount(0, c.verifyChanges ? b->Pay().GetShouldPayMoney() : c.paid).posted);
        prompts.said.clear();
        prompts.adminAnswer = c.admin;
        EXPECT_EQ(flow->CheckSavedBill(0), c.step);
        EXPECT_EQ(prompts.said, c.said);
    }
}

TEST_F(SaleBillFlowTest, AWrongAmountIsPushedAgainOnlyInTheOldStyle)
{
    // Both passes set up the same mismatch, so the style alone accounts for the different step.
    for (const bool newStyle : {true, false}) {
        SCOPED_TRACE(newStyle);
        auto b = makeBill(newStyle);
        // The payment asks 30 while the header asks 50.
        b->Pay().SetShouldPay(0, 1, 30, 30, 30);
        ASSERT_TRUE(b->New());
        // Raises the header's receivable to 50 after the payment was told 30; nothing pushes the
        // new sum across before the check.
        b->SetValue(QStringLiteral("decAccountReceivable"), 50.0);
        EXPECT_EQ(flow->CheckSavedBill(0),
                  newStyle ? SaleBillFlow::SavedCheck::Stop : SaleBillFlow::SavedCheck::PushPayAgain);
    }
}

TEST_F(SaleBillFlowTest, VoidingAndDeletingAskAfterTheirChecks)
{
    struct Case
    {
        const char *name;
        int settled, voided, audited;
        bool merged, notToday, todayOnly;
        // Handed out afresh for the voiding and again for the deleting, so a single true answers
        // one question in each.
        QList<bool> answers;
        bool admin;
        bool mayVoid, deleted;
        // The expected prompts joined with '|' in the order they come. A %1 in deleteSaid is
        // filled with the bill's code.
        QString voidSaid, deleteSaid;
    };
    const QString voidQuestion = QStringLiteral("询问:是否确定要作废此单据？");
    const QString adminRight = QStringLiteral("管理员:作废前台收银单据");
    // Deleting has fewer hurdles than voiding: it asks neither for the day nor for the
    // administrator. So AdministratorSaysNo cannot void but does delete, and OnlyTodays gets as
    // far as the question, where its empty answers mean no.
    const QList<Case> cases{
        {"Voided", 0, 1, 0, false, false, false, {}, true, false, false, QStringLiteral("拒绝:单据已作废."),
         QStringLiteral("拒绝:不能删除,单据已作废.")},
        {"SettledIsVoidedNotDeleted", 1, 0, 0, false, false, false, {true}, true, true, false,
         voidQuestion + '|' + adminRight, QStringLiteral("拒绝:不能删除,单据已结算.")},
        {"Audited", 0, 0, 1, false, false, false, {}, true, false, false, QStringLiteral("拒绝:作废失败,单据已审核."),
         QStringLiteral("拒绝:不能删除,单据已审核.")},
        {"OnlyTodays", 0, 0, 0, false, true, true, {}, true, false, false,
         QStringLiteral("拒绝:作废失败,只能作废当天的单据."), QStringLiteral("询问:是否确定要删除%1单据？")},
        {"Merged", 0, 0, 0, true, false, false, {}, true, false, false,
         QStringLiteral("拒绝:作废失败,当前单据已经被【000600】单据合单了"),
         QStringLiteral("拒绝:不能删除,当前单据已经被【000600】单据合单了")},
        {"CashierSaysNo", 0, 0, 0, false, false, false, {false}, true, false, false, voidQuestion,
         QStringLiteral("询问:是否确定要删除%1单据？")},
        {"AdministratorSaysNo", 0, 0, 0, false, false, false, {true}, false, false, true, voidQuestion + '|' + adminRight,
         QStringLiteral("询问:是否确定要删除%1单据？")},
        {"Yes", 0, 0, 0, false, false, false, {true, true}, true, true, true, voidQuestion + '|' + adminRight,
         QStringLiteral("询问:是否确定要删除%1单据？")},
    };
    const int parent = bill(QStringLiteral("000600"));
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every case its own bill code, padded with zeros to six digits: the first is 610 +
        // 1, so "000611".
        const QString code = QStringLiteral("%1").arg(610 + ++number, 6, 10, QLatin1Char('0'));
        const int id = bill(code, QString(), c.notToday ? QStringLiteral("2026-01-30 09:00:00") : QStringLiteral("2026-01-31 09:00:00"),
                            c.settled, c.voided, c.merged ? parent : 0);
        // The audit mark is written to the row before Load, so that the loaded header and the
        // stored row agree on it.
        db().exec(QStringLiteral("update Sale_Bill set intTrialer=? where intID=?"), {c.audited, id});
        // The set is kept by the fixture between cases, so the flag has to be taken out again as
        // well as put in.
        if (c.todayOnly)
            systemFlags.insert(926);
        else
            systemFlags.remove(926);
        auto b = makeBill();
        ASSERT_TRUE(b->Load(id));
        prompts.said.clear();
        prompts.answers = c.answers;
        prompts.adminAnswer = c.admin;
        // MayVoid only decides and leaves the bill as it was. In the Yes case the deletion that
        // follows would otherwise be refused because the bill is voided.
        EXPECT_EQ(flow->MayVoid(id, m_now.date()), c.mayVoid);
        EXPECT_EQ(prompts.said.join('|'), c.voidSaid);
        prompts.said.clear();
        prompts.answers = c.answers;
        EXPECT_EQ(flow->Delete(id), c.deleted);
        // arg is applied only where there is a %1 to fill; Qt prints a warning for a text with no
        // place marker.
        EXPECT_EQ(prompts.said.join('|'), c.deleteSaid.contains(QStringLiteral("%1")) ? c.deleteSaid.arg(code) : c.deleteSaid);
        // Counts the stored row itself, so a refused deletion must also leave the bill in the
        // table.
        EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intID=?"), {id}), c.deleted ? 0 : 1);
    }
}

TEST_F(SaleBillFlowTest, TheCardPasswordIsAskedOnlyWhereTheShopWantsIt)
{
    struct Case
    {
        const char *name;
        int needsPwd, enrollNeedsPwd;
        bool fingerprint, checkedBefore;
        bool asked;
    };
    // A fingerprint replaces the password unless enrollNeedsPwd is also set, and a password
    // already checked for the same card is not asked again.
    const QList<Case> cases{
        {"ShopAsks", 1, 0, false, false, true},
        {"ShopDoesNotAsk", 0, 0, false, false, false},
        {"FingerprintSkips", 1, 0, true, false, false},
        {"FingerprintAlsoAsks", 1, 1, true, false, true},
        {"CheckedOnThisBill", 1, 0, false, true, false},
    };
    auto b = newBill();
    int card = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memberSettings[611] = c.needsPwd;
        memberSettings[603] = c.enrollNeedsPwd;
        // The check is remembered by card number in m_sale. The stamped case uses 101, so card 1
        // of the other cases stays unchecked.
        if (c.checkedBefore)
            m_sale->StampCardPwdCheck(++card);
        EXPECT_EQ(flow->CardPasswordNeeded(c.checkedBefore ? card : 1, c.fingerprint), c.asked);
    }
}

TEST_F(SaleBillFlowTest, ThePackageCardsDialogIsOfferedOnlyForABoundPackageCardInTheNewStyle)
{
    auto old = makeBill(false);
    // Three different outcomes for the old-style bill: no card raises, a card of another kind
    // raises with another text, and a package card returns no request without an error.
    expectRaises([&] { flow->SpecifyPayRequest(); }, QStringLiteral("当前账单尚未绑定会员卡"));
    old->Card().cardId = 7;
    old->Card().saleKind = 1;
    expectRaises([&] { flow->SpecifyPayRequest(); },
                 QStringLiteral("当前账单不能被修改或当前账单绑定的卡不是套餐卡，不能进行卡内指定结算"));
    old->Card().saleKind = 3;
    old->Pay().SetAvailableCard(7);
    EXPECT_FALSE(flow->SpecifyPayRequest());
    // newBill also replaces flow, so the same call below now concerns the new-style bill. The card
    // is set up just as before, which leaves the style as the difference.
    auto b = newBill();
    b->Card().cardId = 7;
    b->Card().saleKind = 3;
    b->Pay().SetAvailableCard(7);
    const auto request = flow->SpecifyPayRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->cardId, 7);
    EXPECT_TRUE(request->paidLines.isEmpty());
}

// The items the package card's dialog chose are paid inside the card by the
// payment's count-settle line: by times from a time account, by money only
// from a money account.
TEST_F(SaleBillFlowTest, ThePackageCardsChosenItemsReachThePayment)
{
    params[QStringLiteral("EnableACNewStyle")] = QStringLiteral("true");
    struct Case
    {
        const char *name;
        int consumeCate;
        double payTime;
        // Each entry below says TimeSurplus 4. The paid item keeps the 4 for a time account, but
        // for a money account it must end up as 0, as the payTime does.
        double timeSurplus;
    };
    const QList<Case> cases{
        {"ByTimes", 1, 1, 4},
        {"ByMoney", 2, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = newBill();
        b->Card().cardId = 7;
        b->Card().saleKind = 3;
        b->SetValue(QStringLiteral("intBuyerType"), 3);
        b->PutCardOnPay(3);
        const int line = b->Lines()->AddItem(wash);
        // The line's reference travels in the entry as ItemDetailID and comes back on the paid
        // item. It ties the payment to this line, and IsItemPaidByCard looks it up.
        const int ref = b->Lines()->LineAt(line).ref();
        QString entry;
        for (const auto &[name, value] :
             {std::pair{"ConsumeCate", QString::number(c.consumeCate)}, std::pair{"AccountID", QStringLiteral("55")},
              std::pair{"ItemID", QString::number(wash)}, std::pair{"Amount", QStringLiteral("1")},
              std::pair{"TimeSurplus", QStringLiteral("4")}, std::pair{"ItemType", QStringLiteral("1")},
              std::pair{"ItemDetailID", QString::number(ref)}, std::pair{"Price", QStringLiteral("50")}})
            Tvx_StrTools::SetParamValue(entry, QLatin1String(name), value);
        QStringList items{entry};
        b->ApplySpecifiedPay(items, false);
        ASSERT_FALSE(b->Pay().lines().isEmpty());
        const PayLine &pay = b->Pay().lines().first();
        EXPECT_EQ(pay.payMode, pmCountSettle);
        EXPECT_EQ(pay.availableCardID, 7);
        EXPECT_EQ(pay.payTime, c.payTime);
        ASSERT_EQ(b->Pay().paidItems().size(), 1);
        const PaidItem &paid = b->Pay().paidItems().first();
        EXPECT_EQ(paid.itemDetailID, ref);
        EXPECT_EQ(paid.accountID, 55);
        EXPECT_EQ(paid.timeSurplus, c.timeSurplus);
        EXPECT_TRUE(b->Pay().IsItemPaidByCard(ref));
        // Choosing the pay mode again takes the same items from the lines.
        b->Pay().SelectPayMode(b->PushDueToPay(0));
        // Read again from the bill, since choosing the mode may have rebuilt the payment's lines.
        // The count of one shows that the item was neither lost nor added twice.
        EXPECT_EQ(b->Pay().lines().first().payMode, pmCountSettle);
        EXPECT_EQ(b->Pay().paidItems().size(), 1);
    }
}

} // namespace

namespace {

TEST_F(SaleBillFlowTest, ACardIsBoundWithWhatTheCashierIsToldOnTheWay)
{
    struct Case
    {
        const char *name;
        int status;
        double debt;
        // Setting 624. With 2 the password is asked while the card is loaded; with 0 nothing is
        // asked at that point, even though setting 611 is on for all the cases.
        int passwordMode;
        QString typed;
        bool pending;
        bool loaded;
        QStringList said;
    };
    // A stopped card is not loaded, and the cashier hears the reason. A wrong password does not
    // prevent the loading: the cashier is told that it will be asked again when settling.
    const QList<Case> cases{
        {"Plain", 0, 0, 0, QString(), true, true, {}},
        {"Stopped", 1, 0, 0, QString(), true, false, {QStringLiteral("告知:该会员已经：挂失")}},
        // The card's row names its own money MoneySurplus: a card in the
        // red says nothing of the member's credit.
        {"CardMoneyBelowZero", 0, -30, 0, QString(), true, true, {}},
        {"PasswordAtOnce", 0, 0, 2, QStringLiteral("111"), true, true, {QStringLiteral("密码:1")}},
        {"WrongPassword", 0, 0, 2, QStringLiteral("9"), true, true,
         {QStringLiteral("密码:1"), QStringLiteral("告知:会员卡密码验证失败，结算时将会再次要求验证密码")}},
    };
    memberSettings[611] = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves one card per case, so that cards.first() below is surely the row just added.
        cards.clear();
        addCard(QStringLiteral("8001"), 1);
        cards.first()[QStringLiteral("Status")] = c.status;
        cards.first()[QStringLiteral("StatusReason")] = QStringLiteral("挂失");
        cards.first()[QStringLiteral("MoneySurplus")] = c.debt;
        cards.first()[QStringLiteral("GainMoneyRote")] = 0.8;
        memberSettings[624] = c.passwordMode;
        prompts.typedPassword = c.typed;
        prompts.said.clear();
        auto b = newBill();
        SaleBillFlow::CardLookUp how;
        how.password = true;
        how.pending = c.pending;
        how.bindSource = 5;
        // The number is typed with blanks around it, yet the card must be found and the header
        // must hold "8001".
        const SaleBillFlow::CardLoaded loaded = flow->LoadCard(QStringLiteral(" 8001 "), how);
        EXPECT_EQ(loaded.loaded, c.loaded);
        EXPECT_EQ(prompts.said, c.said);
        // Loading the card and writing the header are reported separately: the header is written
        // when the card was loaded and the look-up was marked pending.
        EXPECT_EQ(loaded.wroteHeader, c.loaded && c.pending);
        EXPECT_EQ(b->Card().cardId, c.loaded ? 1 : 0);
        EXPECT_EQ(b->Value(QStringLiteral("vhrBuyerCardCode")).toString(),
                  c.loaded && c.pending ? QStringLiteral("8001") : QString());
        EXPECT_EQ(b->Value(QStringLiteral("intCardBandCate")).toInt(), c.loaded && c.pending ? 5 : 0);
        // The card's 0.8 replaces the new bill's 1.0 when the header is written; the stopped card
        // leaves the 1.0 in place.
        EXPECT_EQ(b->Value(QStringLiteral("decGainMoneyRote")).toDouble(), c.loaded && c.pending ? 0.8 : 1.0);
    }
    // A number no card has binds nothing and asks nothing.
    prompts.said.clear();
    auto b = newBill();
    EXPECT_FALSE(flow->LoadCard(QStringLiteral("0000"), {}).loaded);
    EXPECT_TRUE(prompts.said.isEmpty());
}

TEST_F(SaleBillFlowTest, ACardPastItsTermIsToldOrRefusedAsTheShopSays)
{
    addCard(QStringLiteral("8001"), 1);
    // The term ended one day before the shop's present time.
    cards.first()[QStringLiteral("LiftTerminateTime")] = m_now.addDays(-1);
    for (const int expiredUsable : {1, 0}) {
        SCOPED_TRACE(expiredUsable);
        memberSettings[622] = expiredUsable;
        prompts.said.clear();
        auto b = newBill();
        // An expired card still loads under either setting and without a word. The term is judged
        // separately by CheckCardTerm, which gives a notice or raises an error.
        ASSERT_TRUE(flow->LoadCard(QStringLiteral("8001"), {}).loaded);
        if (expiredUsable) {
            flow->CheckCardTerm();
            EXPECT_EQ(prompts.said, QStringList{QStringLiteral("告知:当前会员卡已经到期.")});
        } else {
            expectRaises([&] { flow->CheckCardTerm(); }, QStringLiteral("当前会员卡已过期，不能再继续使用"));
        }
    }
}

TEST_F(SaleBillFlowTest, TheCardsFieldsReadAsTheCashierSeesThem)
{
    addCard(QStringLiteral("8001"), 1, 3);
    auto b = newBill();
    // Before a card is loaded its field reads as empty, not as an error.
    EXPECT_EQ(b->CardFieldText(QStringLiteral("CardNO")), QString());
    ASSERT_TRUE(flow->LoadCard(QStringLiteral("8001"), {}).loaded);
    // Set on the header after the loading, to show that CardFieldText also reads the bill's own
    // fields and formats them as money: 12.5 becomes "12.50". A name it does not know gives an
    // empty text.
    b->SetValue(QStringLiteral("decBalanceCredit"), 12.5);
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("CardNO"), QStringLiteral("8001")},
        {QStringLiteral("SaleType"), QStringLiteral("套餐卡")},
        {QStringLiteral("JFRate"), QStringLiteral("5.00%")},
        {QStringLiteral("Balance"), QStringLiteral("500.00")},
        {QStringLiteral("decBalanceCredit"), QStringLiteral("12.50")},
        {QStringLiteral("NoSuchField"), QString()},
    };
    for (const auto &[field, text] : cases)
        EXPECT_EQ(b->CardFieldText(field), text) << field.toStdString();
}

} // namespace

namespace {

TEST_F(SaleBillFlowTest, OnlyTheWalkInKindsGiveTheShopsGuestDiscount)
{
    m_sale->SetWomanDiscount(0.9);
    m_sale->SetManDiscount(0.8);
    auto b = makeBill();
    // 1 takes the women's discount and 2 the men's. The other kinds give no value at all, which is
    // not the same as a discount of 1.
    const QList<QPair<int, std::optional<double>>> cases{{1, 0.9}, {2, 0.8}, {3, std::nullopt}, {4, std::nullopt}};
    for (const auto &[kind, discount] : cases)
        EXPECT_EQ(b->GuestDiscount(kind), discount) << kind;
}

TEST_F(SaleBillFlowTest, AHandTagIsFoundWithTheOpenBillItIsOn)
{
    insert(QStringLiteral("insert into RotateCards (vhrCode, vhrCardNo) values ('A01', 'T001')"), {});
    insert(QStringLiteral("insert into RotateCards (vhrCode, vhrCardNo) values ('A02', 'T002')"), {});
    const int open = bill(QStringLiteral("000500"));
    // The bill refers to the tag by its code A01, while the search below uses the card number
    // T001; the lookup has to get from one to the other.
    db().exec(QStringLiteral("update Sale_Bill set vhrRotateCardsCode='A01' where intID=?"), {open});
    auto b = makeBill();
    const auto onBill = b->FindHandTag(QStringLiteral("T001"));
    ASSERT_TRUE(onBill);
    EXPECT_EQ(onBill->code, QStringLiteral("A01"));
    EXPECT_EQ(onBill->openBillId, open);
    const auto free = b->FindHandTag(QStringLiteral("T002"));
    ASSERT_TRUE(free);
    EXPECT_EQ(free->code, QStringLiteral("A02"));
    // A known tag on no open bill is still found, with 0 as its bill id. A number that is no tag
    // gives no result at all.
    EXPECT_EQ(free->openBillId, 0);
    EXPECT_FALSE(b->FindHandTag(QStringLiteral("8001")));
}

} // namespace

namespace {

TEST_F(SaleBillFlowTest, AMergedBillOffersToGoToTheBillItWasMergedInto)
{
    const int parent = bill(QStringLiteral("000400"));
    const int merged = bill(QStringLiteral("000401"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    const int alone = bill(QStringLiteral("000402"));
    auto b = makeBill();
    struct Case
    {
        const char *name;
        int billId;
        QList<bool> answers;
        bool isMerged;
        int open;
    };
    const QList<Case> cases{
        {"Alone", alone, {}, false, 0},
        {"MergedAndGoes", merged, {true}, true, parent},
        {"MergedAndStays", merged, {false}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.said.clear();
        prompts.answers = c.answers;
        // Starts at a value no case expects, so an expected 0 proves that MergedElsewhere wrote
        // it.
        int open = -1;
        // The return value says whether the bill is merged, whatever the cashier answers; the
        // answer shows only in open, which is the parent's id for yes and 0 for no.
        EXPECT_EQ(flow->MergedElsewhere(c.billId, open), c.isMerged);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(prompts.said.size(), c.isMerged ? 1 : 0);
        if (c.isMerged)
            EXPECT_EQ(prompts.said.first(), QStringLiteral("询问:当前单据已经被【000400】单据合单了,是否转到该单据?"));
    }
}

} // namespace

namespace {

TEST_F(SaleBillFlowTest, AfterASaveOrAFailedPackageFundingTheCashierIsOfferedTheNextStep)
{
    // Settling after a save: only where the shop asks and the bill is no
    // merged child.
    struct Case
    {
        const char *name;
        bool shopAsks;
        int parent;
        bool answer;
        bool settles;
        int asked;
    };
    const QList<Case> cases{
        {"ShopDoesNotAsk", false, 0, true, false, 0},
        {"Yes", true, 0, true, true, 1},
        {"No", true, 0, false, false, 1},
        {"MergedChild", true, 7, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_sale->SetFlag(SaleSettings::AfterSaveBillQueryNowPay, c.shopAsks);
        auto b = newBill();
        b->SetValue(QStringLiteral("intParentBillID"), c.parent);
        prompts.said.clear();
        // ShopDoesNotAsk and MergedChild have a yes waiting, so their false result cannot come
        // from a declined question.
        prompts.answers = {c.answer};
        EXPECT_EQ(flow->SettleAfterSave(), c.settles);
        EXPECT_EQ(prompts.said.size(), c.asked);
    }
    SaleSettlement::Outcome outcome;
    prompts.said.clear();
    // The first call has no failure to report, asks nothing and so leaves this yes unused. The
    // second call, with a reason filled in, takes it.
    prompts.answers = {true};
    EXPECT_FALSE(flow->VoidAfterPackagesFailure(outcome));
    EXPECT_TRUE(prompts.said.isEmpty());
    outcome.packagesFailure = QStringLiteral("网络中断");
    EXPECT_TRUE(flow->VoidAfterPackagesFailure(outcome));
    EXPECT_EQ(prompts.said, QStringList{QStringLiteral("询问:账单结算成功，但会员卡充套餐失败（原因：网络中断），是否立即作废本账单 ?")});
}

} // namespace
