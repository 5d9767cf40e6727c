/*
 * Checks the list of members who owe money: paging, the range of amounts, reminders by SMS and the
 * way to repayment. addDebtor writes a member and a negative account balance to the member
 * service, Search reads them back page by page, and the hooks on host stand in for the SMS service
 * and the repayment window. The bounds given to SetRange take effect at the next search, so each
 * test sets them first.
 */
#include "MemberFormsFixture.h"
#include "tests/testmain/FormDriving.h"

#include "members/ui/TfrmMemberByCredit.h"
#include "core/widgets/TFram_Pagination.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>

namespace quellix::test {
namespace {

// Debtors of shop 12; the SMS service refuses a customer without a number
// as the real one does.
class MemberByCredit : public MemberForms
{
protected:
    QList<QPair<QStringList, QString>> sent;
    // One entry per call of the hook, refused ones included: true from the single SMS button,
    // false from mass sending.
    QList<bool> interactive;

    void SetUp() override
    {
        MemberForms::SetUp();
        host.sendSMS = [this](const QStringList &numbers, const QString &content, bool asked, QString &outcome) {
            interactive << asked;
            if (numbers.isEmpty()) {
                outcome = QStringLiteral("没有发现电话号码 !");
                return false;
            }
            sent.append({numbers, content});
            return true;
        };
    }
    // A debt is stored as a negative surplus: 0.4 owed becomes -0.4. The code is the row count
    // plus one, padded to four digits, so the first member of an empty table gets 0001.
    int addDebtor(const QString &name, double owed, const QString &mobile = QStringLiteral("13800000000"))
    {
        const int id = addMember(QStringLiteral("%1").arg(m->dm->dxMD_Member.rowCount() + 1, 4, 10, QLatin1Char('0')),
                                 name, mobile);
        server(QStringLiteral("INSERT INTO SvrCreditAccounts (MemberID, MemberName, AccountSurplus) VALUES (?,?,?)"),
               {id, name, -owed});
        return id;
    }
    // Counts the page requests the service received, which tells an empty answer from a search
    // that was not sent.
    int pageLoads() const { return int(m->main->received(QStringLiteral("GetMemberByLookUp")).size()); }
};

TEST_F(MemberByCredit, SixtyOneDebtorsGivePagesOfThirtyThirtyAndOne)
{
    for (int i = 1; i <= 61; ++i)
        addDebtor(QStringLiteral("欠%1").arg(i), 100);
    addDebtor(QStringLiteral("少欠"), 5);   // below the range
    TfrmMemberByCredit list(s);
    list.SetRange(50, 500);
    list.Search();
    EXPECT_EQ(3, list.Pagination()->GetPageCount());
    EXPECT_EQ(30, list.Grid()->rowCount());
    list.Pagination()->GoToPage(3);
    EXPECT_EQ(1, list.Grid()->rowCount());
    // Changed bounds wait for "查找".
    list.SetRange(1, 10);
    // The new bounds are set but not searched, so the count is still that of 50 to 500. After the
    // click only the debt of 5 lies within 1 to 10.
    EXPECT_EQ(61, list.Pagination()->RecordCount());
    list.findChild<QPushButton *>(QStringLiteral("btnFind"))->click();
    EXPECT_EQ(1, list.Grid()->rowCount());
    test::shot(list, "member-by-credit");
}

TEST_F(MemberByCredit, WithBothBoundsZeroTheListStaysEmpty)
{
    // A debtor exists, so the empty list comes from the bounds and not from missing data; zero
    // page loads show that the service was not even asked.
    addDebtor(QStringLiteral("欠款人"), 30);
    addMember(QStringLiteral("0900"), QStringLiteral("无欠款"));
    TfrmMemberByCredit list(s);
    list.SetRange(0, 0);
    list.Search();
    EXPECT_EQ(0, list.Grid()->rowCount());
    EXPECT_EQ(0, pageLoads());
}

TEST_F(MemberByCredit, TheSMSTellsTheAmountOwedAndTheShop)
{
    // The amount below one checks that the message keeps the decimal: 0.4 and not 0.
    addDebtor(QStringLiteral("李四"), 0.4);
    TfrmMemberByCredit list(s);
    list.SetRange(0, 10);
    list.Search();
    ASSERT_EQ(1, list.Page().rowCount());
    list.findChild<QPushButton *>(QStringLiteral("btnSMS"))->click();
    ASSERT_EQ(1, sent.size());
    EXPECT_EQ(QStringList{QStringLiteral("13800000000")}, sent.at(0).first);
    EXPECT_EQ(QStringLiteral("李四你好,你在本店累计欠款:0.4元 丽人店"), sent.at(0).second);
    EXPECT_EQ(QList<bool>{true}, interactive);
}

TEST_F(MemberByCredit, MassSendingStopsAtTheFirstCustomerWithoutANumber)
{
    addDebtor(QStringLiteral("甲"), 20);
    addDebtor(QStringLiteral("乙"), 20);
    addDebtor(QStringLiteral("丙"), 20, QString());
    addDebtor(QStringLiteral("丁"), 20);
    TfrmMemberByCredit list(s);
    list.SetRange(1, 100);
    list.Search();
    // Sorting by code restores the order of adding, which puts the customer without a number third
    // of four.
    list.Page().setSortedField(QStringLiteral("Code"));
    MessageService::Script script;
    // Waits recorded while the list was loading are dropped, so only those of the mass sending are
    // compared.
    m->waits.clear();
    list.btnMassSMSClick();
    EXPECT_EQ(2, sent.size());
    EXPECT_EQ(QStringList{QStringLiteral("短信群发失败: 没有发现电话号码 !")}, script.texts());
    // The text reaches 2/4 for the two messages sent; the refused third customer ends the run, so
    // the wait closes without a 3/4.
    EXPECT_EQ(QStringList({QStringLiteral("show:正在群发短信, 请稍等... (1/4)"), QStringLiteral("正在群发短信, 请稍等... (2/4)"),
                           QStringLiteral("close")}),
              m->waits);
    EXPECT_EQ(QList<bool>({false, false, false}), interactive);
}

TEST_F(MemberByCredit, RepaymentStandsInAndKeepsThePrintChoice)
{
    addDebtor(QStringLiteral("甲"), 20);
    TfrmMemberByCredit list(s);
    list.SetRange(1, 100);
    list.Search();
    MessageService::Script script;
    // No showCreditAccount hook is set yet, so the button can only report that the function is not
    // provided.
    list.findChild<QPushButton *>(QStringLiteral("btnCredit"))->click();
    EXPECT_EQ(QStringList{QStringLiteral("功能尚未提供")}, script.texts());

    // Only the administrator repays when setting 606 is on.
    bool printBill = true, stored = false, canRepay = true;
    host.needVerifyMemberCredit = [] { return true; };
    host.userID = [] { return QStringLiteral("2"); };
    host.getRepaymentPrintBill = [&] { return printBill; };
    host.setRepaymentPrintBill = [&](bool v) { stored = true, printBill = v; };
    host.showCreditAccount = [&](int, const QString &name, bool &print, bool repay, QWidget *) {
        EXPECT_EQ(QStringLiteral("甲"), name);
        canRepay = repay;
        // The print choice goes back through the reference, and the window must pass it on to
        // setRepaymentPrintBill.
        print = false;
    };
    TfrmMemberByCredit again(s);
    again.SetRange(1, 100);
    again.Search();
    again.btnCreditClick();
    EXPECT_FALSE(canRepay);
    EXPECT_TRUE(stored);
    EXPECT_FALSE(printBill);
}

} // namespace
} // namespace quellix::test
