/*
 * Stands in for the fingerprint module and for the program around the customer screens, so that a
 * test can drive those screens alone. A test assigns callables to the host's function fields, then
 * passes the bundle built by Serve to the code under test. Calls arriving through the interfaces
 * are forwarded to the matching field, or get a fixed fallback when it is empty; the window
 * openers throw instead. Fingerprint requests and trace lines are appended to string lists, which
 * the test can read afterwards in call order.
 */
#pragma once

#include "members/ui/IItemCategoryLists.h"
#include "members/ui/IMemberCardFrame.h"
#include "members/ui/IMemberFormContext.h"
#include "members/ui/IMemberFormSettings.h"
#include "members/ui/IMemberNeighbourScreens.h"
#include "members/ui/IMemberSMS.h"
#include "members/ui/MemberFormServices.h"
#include "core/tools/Exceptions.h"
#include "platform/FingerprintEnroll.h"
#include "tests/testmain/FakeRunContext.h"

#include <functional>

namespace quellix::test {

// The fingerprint module as the customer screens see it: what it was asked
// is kept; deleting an owner's templates can be made to fail.
class RecordingEnroll : public FingerprintEnroll
{
public:
    // One line per request, arguments in call order: AssignEnroll(1, 7, 42) adds "assign 1 7 42".
    // Removing by owner adds "delete owner 1 42" while removing one template adds "delete 1 7", so
    // the word "owner" tells the two apart.
    QStringList calls;
    bool failDelete = false;
    // Leaves no entry in calls, so a test cannot tell from the list that an enrolment was begun.
    void BeginEnroll(int, int) override {}
    void AssignEnroll(int type, int id, int owner) override
    {
        calls << QStringLiteral("assign %1 %2 %3").arg(type).arg(id).arg(owner);
    }
    void DeleteEnroll(int type, int owner) override
    {
        // Recorded before the throw, so a delete that fails still shows up in calls.
        calls << QStringLiteral("delete owner %1 %2").arg(type).arg(owner);
        if (failDelete)
            throw Exception(QStringLiteral("指纹设备初始化失败"));
    }
    void DeleteEnrollQuiet(int type, int id) override { calls << QStringLiteral("delete %1 %2").arg(type).arg(id); }
};

// The rest of the program as the customer screens see it, answered by the
// test: each answer a test leaves unset is the neutral one (no right, no
// shop, nothing sent, no window opened).
struct FakeMemberHost : IMemberFormContext,
                        IMemberFormSettings,
                        IMemberSMS,
                        IMemberNeighbourScreens,
                        IItemCategoryLists
{
    // Run anew on every query, with nothing cached, so a callable that captures a test variable
    // can change its answer midway, for example to move the clock on.
    std::function<int()> shopID;
    std::function<QString()> shopName;
    std::function<QString()> userID;
    std::function<QString()> userName;
    std::function<int(int functionId)> purview;
    std::function<QDateTime()> now;
    std::function<QDate()> businessDate;
    QStringList traced;

    std::function<bool()> canChangeMemberCode;
    std::function<bool()> canUseEnroll;
    std::function<bool()> weightLossVisible;
    std::function<int()> defCardEmpGainType;
    std::function<double()> remindMinBalance;
    std::function<int()> remindMinTime;
    std::function<int()> remindNoSaleMinDay;
    std::function<bool()> needVerifyMemberCredit;
    std::function<bool()> getRepaymentPrintBill;
    std::function<void(bool)> setRepaymentPrintBill;

    std::function<bool(const QStringList &, const QString &, bool)> sendReminderSMS;
    std::function<bool(const QStringList &, QString &)> sendReminderSMSEdited;
    std::function<bool(const QStringList &, const QString &, bool, QString &)> sendSMS;

    std::function<void(int, const QString &, bool &, bool, QWidget *)> showCreditAccount;
    std::function<void(int, QWidget *)> showExtraRecords;
    std::function<std::unique_ptr<IMemberCardFrame>(QWidget *)> makeCardFrame;
    std::function<void(int, bool, bool, bool, QWidget *)> showAccountBalance;

    std::function<void(int, QStringList &, QStringList &)> itemCategories;
    std::function<void(int, QStringList &, QStringList &)> categoryItems;

    // A template because the window callables differ in signature. The check comes before the
    // call, so an empty field raises NotYetProvided rather than std::bad_function_call. It returns
    // a reference to the host's own field, without copying the callable.
    template <typename F>
    static const F &opened(const F &window)
    {
        if (!window)
            throw NotYetProvided();
        return window;
    }

    // Run parameters and the pictures' log.
    FakeRunContext run;

    // The screens' services over the test's modules, with everything else
    // answered by this host.
    MemberFormServices Serve(TDM_Member &member, TDM_MemberRecords &records, Tdm_ImageOperate &images,
                             FingerprintEnroll &enroll, MemberReminderLists &reminderLists)
    {
        // Designated initialisers must keep the order in which MemberFormServices declares its
        // fields. This one object fills five of the entries, one for each interface it implements.
        return {.member = member,
                .records = records,
                .images = images,
                .enroll = enroll,
                .reminderLists = reminderLists,
                .context = *this,
                .settings = *this,
                .run = run,
                .sms = *this,
                .screens = *this,
                .items = *this};
    }

    int ShopID() override { return shopID ? shopID() : 0; }
    QString ShopName() override { return shopName ? shopName() : QString(); }
    QString UserID() override { return userID ? userID() : QString(); }
    QString UserName() override { return userName ? userName() : QString(); }
    int Purview(int functionId) override { return purview ? purview(functionId) : 0; }
    // Unset gives a null QDateTime, not the current time; code that does date arithmetic needs a
    // test that sets now.
    QDateTime Now() override { return now ? now() : QDateTime(); }
    QDate BusinessDate() override { return businessDate ? businessDate() : QDate(); }
    void Trace(const QString &line) override { traced << line; }

    // The emptiness test comes first and short-circuits, so an empty std::function is never
    // invoked and the answer is false.
    bool CanChangeMemberCode() override { return canChangeMemberCode && canChangeMemberCode(); }
    bool CanUseEnroll() override { return canUseEnroll && canUseEnroll(); }
    bool WeightLossVisible() override { return weightLossVisible && weightLossVisible(); }
    // Falls back to 1, unlike ShopID and Purview, which fall back to 0.
    int DefCardEmpGainType() override { return defCardEmpGainType ? defCardEmpGainType() : 1; }
    // The three reminder limits fall back to -1, which keeps unset distinct from a limit of 0 that
    // a test supplies.
    double RemindMinBalance() override { return remindMinBalance ? remindMinBalance() : -1; }
    int RemindMinTime() override { return remindMinTime ? remindMinTime() : -1; }
    int RemindNoSaleMinDay() override { return remindNoSaleMinDay ? remindNoSaleMinDay() : -1; }
    bool NeedVerifyMemberCredit() override { return needVerifyMemberCredit && needVerifyMemberCredit(); }
    bool GetRepaymentPrintBill() override { return getRepaymentPrintBill && getRepaymentPrintBill(); }
    void SetRepaymentPrintBill(bool value) override
    {
        // The value is not stored here: after setting true, GetRepaymentPrintBill still answers
        // false unless the test links both callables through a shared variable.
        if (setRepaymentPrintBill)
            setRepaymentPrintBill(value);
    }

    bool SendReminder(const QStringList &mobiles, const QString &content, bool interactive) override
    {
        return sendReminderSMS && sendReminderSMS(mobiles, content, interactive);
    }
    bool SendReminderEdited(const QStringList &mobiles, QString &content) override
    {
        // The callable may rewrite content for the caller; when unset, the text stays as it was
        // and the result is false.
        return sendReminderSMSEdited && sendReminderSMSEdited(mobiles, content);
    }
    bool Send(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome) override
    {
        // When unset, outcome is not written, so the caller keeps whatever it held before the
        // call.
        return sendSMS && sendSMS(mobiles, content, interactive, outcome);
    }

    // A window the test did not give is one the program does not have yet.
    void ShowCreditAccount(int memberId, const QString &memberName, bool &printBill, bool canRepay,
                           QWidget *parent) override
    {
        // printBill goes through by reference, so a change made by the test's callable reaches the
        // caller.
        opened(showCreditAccount)(memberId, memberName, printBill, canRepay, parent);
    }
    void ShowExtraRecords(int memberId, QWidget *parent) override { opened(showExtraRecords)(memberId, parent); }
    // Ownership of the frame passes to the caller, so the callable has to make a new one for each
    // call.
    std::unique_ptr<IMemberCardFrame> MakeCardFrame(QWidget *parent) override { return opened(makeCardFrame)(parent); }
    void ShowAccountBalance(int cardId, bool newStyle, bool purview327, bool canChange, QWidget *parent) override
    {
        opened(showAccountBalance)(cardId, newStyle, purview327, canChange, parent);
    }

    void ItemCategories(int kind, QStringList &names, QStringList &ids) override
    {
        // Without a callable both lists are left untouched, not cleared, so entries the caller
        // already had remain.
        if (itemCategories)
            itemCategories(kind, names, ids);
    }
    void CategoryItems(int categoryId, QStringList &names, QStringList &ids) override
    {
        if (categoryItems)
            categoryItems(categoryId, names, ids);
    }
};

} // namespace quellix::test
