// The program as scripts/run ships it, walked for two things a new salon
// meets: a sale left on a member's credit at the cashier and its repayment
// from the customer list, and every window the menu opens with each of its
// hooks filled by the program's own wiring.
#include "tests/road/RoadProgram.h"

#include "app/ProgramModules.h"
#include "app/ShellModules.h"
#include "core/gui/IMemberReminderScreens.h"
#include "core/tools/Hook.h"
#include "payment/BillMultiPay.h"
#include "payment/ui/Tfm_MemberCreditAccountDetails.h"
#include "payment/ui/Tfm_MemberCreditSelectMember.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "members/ui/TfrmMemberByCredit.h"
#include "members/ui/TfrmMemberList.h"
#include "cards/ui/TfrmMemberCardManage.h"
#include "sale/ui/TfrmSaleBill.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "shell/TdmSystemWin.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "shell/TfrmInputPSW.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

using road::RoadProgram;


class CreditAndHooksRoad : public RoadProgram
{
protected:
    QString said(const MessageService::Script &script) const { return script.texts().join(QLatin1Char('|')); }

    // The server's operator opens a member's credit account beside the
    // running server, as the README's first day does: exit code and output.
    std::pair<int, QString> operatorCommand(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), m_home + QStringLiteral("server")} + args);
        if (!p.waitForFinished(30000))
            return {-1, QString()};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAll()).trimmed()};
    }
    double creditSurplus(int member)
    {
        const QVariantList row =
            serverRow(QStringLiteral("select AccountSurplus from SvrCreditAccounts where MemberID=?"), {member});
        return row.isEmpty() ? -1e9 : row.first().toDouble();
    }
};

// A member with a credit limit of 500 takes a service on credit at the
// cashier (会员挂账, "选择会员" and the member found by name), and repays it
// in cash from the customer list; the server's account follows each step.
TEST_F(CreditAndHooksRoad, ACreditSaleAtTheCashierIsRepaidFromTheCustomerList)
{
    MessageService::Script script;
    const int card = issueCard(createCardType(), QStringLiteral("8101"), 100);
    ASSERT_GT(card, 0) << said(script).toStdString();
    const QVariantList owner = serverRow(QStringLiteral("select MemberID from SvrCards where ID=?"), {card});
    ASSERT_FALSE(owner.isEmpty());
    const int member = owner.first().toInt();
    const QVariantList account = serverRow(QStringLiteral("select vhrUserName from ShopAccounts"), {});
    ASSERT_FALSE(account.isEmpty());
    // The member is named by her code.
    const auto opened =
        operatorCommand({QStringLiteral("--member-credit"), account.first().toString() + QStringLiteral(":0001=500")});
    ASSERT_EQ(opened.first, 0) << opened.second.toStdString();
    ASSERT_EQ(serverRow(QStringLiteral("select CreditLimitMoney from SvrCreditAccounts where MemberID=?"), {member}).value(0).toDouble(),
              500);
    const int wash = itemId(QStringLiteral("001"));
    ASSERT_GT(wash, 0);
    int bill = 0;
    double due = 0;
    QString chooser;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        // The member's card is swiped; she leaves the bill on credit.
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8101"), false)) << said(script).toStdString();
        auto *bar = form->findChild<Tfrm_BillMultiPay *>();
        ASSERT_NE(bar, nullptr);
        due = form->PayModel().GetShouldPayMoney();
        ASSERT_GT(due, 0);
        const int credit = bar->ModeCombo()->findData(pmMemberCredit);
        ASSERT_GE(credit, 0) << "会员挂账 is not offered";
        bar->ModeCombo()->setCurrentIndex(credit);
        bar->ComboChosen(credit);
        ASSERT_TRUE(bar->MemberButton()->isVisible());
        EXPECT_EQ(bar->MemberButton()->text(), QStringLiteral("选择会员"));
        onNextModal<Tfm_MemberCreditSelectMember>([&](Tfm_MemberCreditSelectMember *choice) {
            chooser = choice->windowTitle();
            const auto closeChoice = qScopeGuard([choice] {
                if (choice->isVisible())
                    choice->reject();
            });
            // The window opens on the first page of members; then her
            // mobile number, as the cashier asks her.
            ASSERT_TRUE(QTest::qWaitFor([choice] { return choice->PageCount() > 0; }, 15000));
            choice->SetSearchKind(1);
            choice->SearchEdit()->setText(QStringLiteral("13800000001"));
            choice->Search();
            QTableWidget *grid = choice->Grid();
            ASSERT_EQ(grid->rowCount(), 1) << said(script).toStdString();
            EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("王芳"));
            shot(*choice, "credit-road-member-choice");
            choice->ChooseMember();
        });
        // Not the card's member straight away: the choice is asked for.
        script.answer(MessageService::Answer::No);
        bar->MemberButton()->click();
        EXPECT_TRUE(script.texts().contains(QStringLiteral("直接选择帐单当前绑定卡的会员吗 ?"))) << said(script).toStdString();
        const PayLine &line = form->PayModel().lines().first();
        EXPECT_EQ(line.creditMemberID, member) << said(script).toStdString();
        ASSERT_TRUE(form->PayModel().IsFullyPaid()) << said(script).toStdString();
        EXPECT_EQ(bar->MemberButton()->text(), QStringLiteral("重新选择会员"));
        form->mnuAccountClick();
        bill = form->BillID();
    });
    QString message;
    modules.shell->systemWin().RunFunction(508, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(chooser, QStringLiteral("会员挂帐选择会员"));
    ASSERT_GT(bill, 0) << said(script).toStdString();
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill}).toInt(), 1)
        << said(script).toStdString();
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select sum(decPayMoney) from Sale_BillPayDetails where intBillID=? and intPayMode=?"),
                           {bill, int(pmMemberCredit)})
                         .toDouble(),
                     due);
    EXPECT_DOUBLE_EQ(creditSurplus(member), -due);

    // The repayment, from the customer list's "挂账还款".
    bool repaid = false;
    onNextModal<TfrmMemberList>([&](TfrmMemberList *list) {
        const auto closeList = qScopeGuard([list] { list->reject(); });
        QTableWidget *grid = list->Grid();
        int row = -1;
        for (int r = 0; r < grid->rowCount() && row < 0; ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c) && grid->item(r, c)->text() == QStringLiteral("王芳"))
                    row = r;
        ASSERT_GE(row, 0) << "the member is not listed";
        grid->setCurrentCell(row, 0);
        onNextModal<Tfm_MemberCreditAccountDetails>([&](Tfm_MemberCreditAccountDetails *details) {
            const auto closeDetails = qScopeGuard([details] { details->reject(); });
            ASSERT_TRUE(details->RepayPanel()->isVisible());
            // The window asks the server for the account's rows once it is
            // shown; the debt a repayment is weighed against comes with them,
            // so nothing is repaid before they are there.
            ASSERT_TRUE(QTest::qWaitFor([details] { return details->Grid()->rowCount() >= 1; }, 30000))
                << said(script).toStdString();
            details->SetPrintBill(false);
            details->SetAmount(due);
            details->ChoosePayMode(1);
            script.answer(MessageService::Answer::Yes);
            details->Repay();
            shot(*details, "credit-road-repayment");
            repaid = true;
        });
        list->btnCreditClick();
    });
    modules.shell->systemWin().RunFunction(301, message);
    EXPECT_TRUE(repaid) << said(script).toStdString();
    EXPECT_DOUBLE_EQ(creditSurplus(member), 0) << said(script).toStdString();
    EXPECT_EQ(local(QStringLiteral("select count(*) from Member_CreditAccountBackMoneyRecords")).toInt(), 1)
        << said(script).toStdString();
}

// One cashier session, three bills for the member with a credit limit of
// 300, while another workstation books on her account at the server in
// between: each bill shows what she owes as the server has it, the pay bar
// lets no more on credit than the limit leaves, and the bill and its receipt
// keep the balance the server holds after the sale.
TEST_F(CreditAndHooksRoad, CreditFiguresFollowTheServerWithinOneCashierSession)
{
    MessageService::Script script;
    const int card = issueCard(createCardType(), QStringLiteral("8101"), 100);
    ASSERT_GT(card, 0) << said(script).toStdString();
    const int member = serverRow(QStringLiteral("select MemberID from SvrCards where ID=?"), {card}).value(0).toInt();
    ASSERT_GT(member, 0);
    const QString account = serverRow(QStringLiteral("select vhrUserName from ShopAccounts"), {}).value(0).toString();
    ASSERT_FALSE(account.isEmpty());
    const auto opened = operatorCommand({QStringLiteral("--member-credit"), account + QStringLiteral(":0001=300")});
    ASSERT_EQ(opened.first, 0) << opened.second.toStdString();
    const int wash = itemId(QStringLiteral("001"));  // 50
    const int perm = itemId(QStringLiteral("002"));  // 200
    ASSERT_GT(wash, 0);
    ASSERT_GT(perm, 0);
    // Another workstation of the chain puts a sale on her credit: it reaches
    // the server without passing this cashier.
    int otherBills = 0;
    const auto otherWorkstationBooks = [&](double money) {
        double fund = 0;
        ASSERT_GT(modules.remoteModules->remote().MemberCredit_GenerateConsumeDetail(
                      member, money, QStringLiteral("QT%1").arg(++otherBills), false, fund),
                  0);
    };
    const auto owedShown = [](TfrmSaleBill *form) {
        QLabel *label = form->Header().CardField(QStringLiteral("decBalanceCredit"));
        return label ? label->text() : QStringLiteral("no 挂账余额 on the bill");
    };
    const auto choose = [](Tfrm_BillMultiPay *bar, int mode) {
        const int index = bar->ModeCombo()->findData(mode);
        ASSERT_GE(index, 0) << "pay mode " << mode << " is not offered";
        bar->ModeCombo()->setCurrentIndex(index);
        bar->ComboChosen(index);
    };

    int last = 0;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        auto *bar = form->findChild<Tfrm_BillMultiPay *>();
        ASSERT_NE(bar, nullptr);

        // The first bill: she owes nothing and pays 50 from her card.
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8101"), false)) << said(script).toStdString();
        EXPECT_EQ(owedShown(form), QStringLiteral("0.00"));
        ASSERT_TRUE(form->PayModel().IsFullyPaid()) << said(script).toStdString();
        form->mnuAccountClick();
        ASSERT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {form->BillID()}).toInt(), 1)
            << said(script).toStdString();

        // 120 on her credit elsewhere; the next bill shows it.
        otherWorkstationBooks(120);
        ASSERT_DOUBLE_EQ(creditSurplus(member), -120);
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8101"), false)) << said(script).toStdString();
        EXPECT_EQ(owedShown(form), QStringLiteral("-120.00"));
        choose(bar, pmCash);
        bar->AmountEdit()->setText(QStringLiteral("50"));
        bar->AmountEdit()->setModified(true);
        bar->AmountTyped();
        ASSERT_TRUE(form->PayModel().IsFullyPaid()) << said(script).toStdString();
        form->mnuAccountClick();
        ASSERT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {form->BillID()}).toInt(), 1)
            << said(script).toStdString();

        // 80 more elsewhere: 200 owed on 300. A perm of 200 takes 100 on
        // credit and no more; the rest is paid in cash.
        otherWorkstationBooks(80);
        ASSERT_DOUBLE_EQ(creditSurplus(member), -200);
        form->mnuNewClick();
        form->ItemFrame()->AddItem(perm);
        QApplication::processEvents();
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8101"), false)) << said(script).toStdString();
        EXPECT_EQ(owedShown(form), QStringLiteral("-200.00"));
        choose(bar, pmMemberCredit);
        // Her own member, the one whose card is bound.
        script.answer(MessageService::Answer::Yes);
        bar->MemberButton()->click();
        ASSERT_EQ(form->PayModel().lines().first().creditMemberID, member) << said(script).toStdString();
        EXPECT_DOUBLE_EQ(form->PayModel().lines().first().payMoney, 100) << said(script).toStdString();
        // 160 typed on credit is refused in the bar, before 结算, and the
        // bar goes back to what the line settles.
        bar->AmountEdit()->setText(QStringLiteral("160"));
        bar->AmountEdit()->setModified(true);
        bar->AmountTyped();
        EXPECT_TRUE(script.texts().contains(QStringLiteral("该会员挂账额度不足"))) << said(script).toStdString();
        EXPECT_DOUBLE_EQ(form->PayModel().lines().first().payMoney, 100);
        EXPECT_DOUBLE_EQ(bar->AmountEdit()->text().toDouble(), 100) << bar->AmountEdit()->text().toStdString();
        EXPECT_FALSE(form->PayModel().IsFullyPaid());
        shot(*form, "credit-road-limit-refused");
        // The rest in cash on a line of its own, as the pay lines window adds it.
        BillMultiPay &pay = form->PayModel();
        const int cash = pay.AddLine(pmCash);
        const PayTyping typed = pay.TypeAmount(cash, 100);
        ASSERT_TRUE(typed.posted) << typed.message.toStdString();
        ASSERT_TRUE(pay.IsFullyPaid()) << said(script).toStdString();
        form->mnuAccountClick();
        last = form->BillID();
    });
    QString message;
    modules.shell->systemWin().RunFunction(508, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    ASSERT_GT(last, 0) << said(script).toStdString();
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {last}).toInt(), 1)
        << said(script).toStdString();
    EXPECT_DOUBLE_EQ(creditSurplus(member), -300) << said(script).toStdString();
    // The bill keeps the balance the server holds after it, and prints it.
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decMoneyCardSurplus from Sale_BillPayDetails where intBillID=? and intPayMode=?"),
                           {last, int(pmMemberCredit)})
                         .toDouble(),
                     -300);
    const QString pdf = m_home + QStringLiteral("credit-receipt.pdf");
    modules.billPrint->PrintSaleReceiptToPdf(last, pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    // What she owes after it, as every window shows it; no card balance is
    // made of her credit.
    EXPECT_TRUE(printed.contains(QStringLiteral("挂账余额:-300.00"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("卡余额:-300"))) << printed.toStdString();
}

// A debt made by a bill on her credit, settled through the cashier, reads
// the same, amount and sign, in every place that shows it: the next bill's
// 挂账余额 and what the cashier is told, the receipt, the customer list,
// the list of customers in debt, and the deposit window's card and
// repayment fields.
TEST_F(CreditAndHooksRoad, ACreditDebtReadsTheSameInEveryWindowAndOnTheReceipt)
{
    MessageService::Script script;
    const int card = issueCard(createCardType(), QStringLiteral("8103"), 100);
    ASSERT_GT(card, 0) << said(script).toStdString();
    const int member = serverRow(QStringLiteral("select MemberID from SvrCards where ID=?"), {card}).value(0).toInt();
    ASSERT_GT(member, 0);
    const QString account = serverRow(QStringLiteral("select vhrUserName from ShopAccounts"), {}).value(0).toString();
    const auto opened = operatorCommand({QStringLiteral("--member-credit"), account + QStringLiteral(":0001=500")});
    ASSERT_EQ(opened.first, 0) << opened.second.toStdString();
    const int perm = itemId(QStringLiteral("002")); // 200
    ASSERT_GT(perm, 0);

    // 120 of a perm on her credit, 80 in cash.
    int bill = 0;
    QString nextBillShows;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        auto *bar = form->findChild<Tfrm_BillMultiPay *>();
        ASSERT_NE(bar, nullptr);
        form->mnuNewClick();
        form->ItemFrame()->AddItem(perm);
        QApplication::processEvents();
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8103"), false)) << said(script).toStdString();
        const int index = bar->ModeCombo()->findData(int(pmMemberCredit));
        ASSERT_GE(index, 0);
        bar->ModeCombo()->setCurrentIndex(index);
        bar->ComboChosen(index);
        script.answer(MessageService::Answer::Yes);
        bar->MemberButton()->click();
        BillMultiPay &pay = form->PayModel();
        ASSERT_EQ(pay.lines().first().creditMemberID, member) << said(script).toStdString();
        ASSERT_TRUE(pay.TypeAmount(0, 120).posted) << said(script).toStdString();
        const int cash = pay.AddLine(pmCash);
        ASSERT_TRUE(pay.TypeAmount(cash, 80).posted) << said(script).toStdString();
        ASSERT_TRUE(pay.IsFullyPaid()) << said(script).toStdString();
        form->mnuAccountClick();
        bill = form->BillID();
        // The next bill of hers.
        script.clear();
        form->mnuNewClick();
        form->ItemFrame()->AddItem(perm);
        QApplication::processEvents();
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8103"), false)) << said(script).toStdString();
        QLabel *label = form->Header().CardField(QStringLiteral("decBalanceCredit"));
        ASSERT_NE(label, nullptr);
        nextBillShows = label->text();
        shot(*form, "credit-road-debt-at-the-cashier");
        EXPECT_TRUE(script.texts().contains(QStringLiteral("该会员卡的顾客有挂账,挂账余额是￥-120.00元"))) << said(script).toStdString();
        script.answer(MessageService::Answer::Yes);
        form->mnuDelClick();
    });
    QString message;
    modules.shell->systemWin().RunFunction(508, message);
    ASSERT_GT(bill, 0) << said(script).toStdString();
    ASSERT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill}).toInt(), 1) << said(script).toStdString();
    ASSERT_DOUBLE_EQ(creditSurplus(member), -120);
    QMap<QString, QString> shown;
    shown.insert(QStringLiteral("收银 挂账余额"), nextBillShows);

    // The receipt of the bill.
    const QString pdf = m_home + QStringLiteral("debt-receipt.pdf");
    modules.billPrint->PrintSaleReceiptToPdf(bill, pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    const QRegularExpressionMatch onReceipt = QRegularExpression(QStringLiteral("挂账余额:(-?[0-9.]+)")).match(printed);
    shown.insert(QStringLiteral("小票 挂账余额"), onReceipt.hasMatch() ? onReceipt.captured(1) : QString());
    EXPECT_FALSE(printed.contains(QStringLiteral("卡余额:-"))) << printed.toStdString();

    // The customer list and the list of customers in debt: her row's 挂账余额.
    const auto cellOf = [](QTableWidget *grid, const QString &name, const QString &title) {
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == title)
                column = c;
        for (int r = 0; r < grid->rowCount() && column >= 0; ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c) && grid->item(r, c)->text() == name)
                    return grid->item(r, column) ? grid->item(r, column)->text() : QString();
        return QStringLiteral("not listed");
    };
    onNextModal<TfrmMemberList>([&](TfrmMemberList *list) {
        shown.insert(QStringLiteral("顾客信息管理"), cellOf(list->Grid(), QStringLiteral("王芳"), QStringLiteral("挂账余额")));
        shot(*list, "credit-road-debt-in-the-customer-list");
        list->reject();
    });
    modules.shell->systemWin().RunFunction(301, message);
    onNextModal<TfrmMemberByCredit>([&](TfrmMemberByCredit *debts) {
        debts->SetRange(1, 10000);
        debts->Search();
        shown.insert(QStringLiteral("顾客挂账欠款列表"), cellOf(debts->Grid(), QStringLiteral("王芳"), QStringLiteral("挂账余额")));
        debts->reject();
    });
    modules.members->reminderScreens().ShowMemberByCredit(nullptr);

    // The deposit window, her card loaded.
    onNextModal<TfrmMemberCardManage>([&](TfrmMemberCardManage *form) {
        const auto closeForm = qScopeGuard([form] { form->reject(); });
        form->CardNOEdit()->setText(QStringLiteral("8103"));
        form->PasswordEdit()->clear();
        form->VerifyButton()->click();
        QLineEdit *field = form->CardField(QStringLiteral("挂账余额"));
        ASSERT_NE(field, nullptr);
        shown.insert(QStringLiteral("存款 挂账余额"), field->text());
        shown.insert(QStringLiteral("存款 还款"), form->CreditBalanceLabel()->text());
        shot(*form, "credit-road-debt-in-the-deposit-window");
    });
    modules.shell->systemWin().RunFunction(306, message);

    ASSERT_EQ(shown.size(), 6) << said(script).toStdString();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        bool number = false;
        const double value = QString(it.value()).remove(QLatin1Char(',')).remove(QChar(0xFFE5)).toDouble(&number);
        EXPECT_TRUE(number && value == -120) << it.key().toStdString() << " shows " << it.value().toStdString();
    }
}

// The operator lifts a member's credit limit while a cashier has her bill
// open: choosing her again in the bill's credit line reads the new limit,
// so the whole perm goes on credit and the bill settles.
TEST_F(CreditAndHooksRoad, ChoosingTheMemberInACreditLineReadsTheLimitAnew)
{
    MessageService::Script script;
    const int card = issueCard(createCardType(), QStringLiteral("8102"), 100);
    ASSERT_GT(card, 0) << said(script).toStdString();
    const int member = serverRow(QStringLiteral("select MemberID from SvrCards where ID=?"), {card}).value(0).toInt();
    ASSERT_GT(member, 0);
    const QString account = serverRow(QStringLiteral("select vhrUserName from ShopAccounts"), {}).value(0).toString();
    ASSERT_FALSE(account.isEmpty());
    const auto limit = [&](int money) {
        const auto done = operatorCommand({QStringLiteral("--member-credit"), account + QStringLiteral(":0001=%1").arg(money)});
        ASSERT_EQ(done.first, 0) << done.second.toStdString();
    };
    limit(120);
    const int perm = itemId(QStringLiteral("002"));  // 200
    ASSERT_GT(perm, 0);
    int settled = 0;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        auto *bar = form->findChild<Tfrm_BillMultiPay *>();
        ASSERT_NE(bar, nullptr);
        form->mnuNewClick();
        form->ItemFrame()->AddItem(perm);
        QApplication::processEvents();
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8102"), false)) << said(script).toStdString();
        const int index = bar->ModeCombo()->findData(int(pmMemberCredit));
        ASSERT_GE(index, 0);
        bar->ModeCombo()->setCurrentIndex(index);
        bar->ComboChosen(index);
        script.answer(MessageService::Answer::Yes);
        bar->MemberButton()->click();
        ASSERT_EQ(form->PayModel().lines().first().creditMemberID, member) << said(script).toStdString();
        EXPECT_DOUBLE_EQ(form->PayModel().lines().first().payMoney, 120) << said(script).toStdString();
        // The operator lifts her limit to 500; the cashier chooses her again.
        limit(500);
        script.clear();
        script.answer(MessageService::Answer::Yes);
        bar->MemberButton()->click();
        EXPECT_DOUBLE_EQ(form->PayModel().lines().first().payMoney, 200) << said(script).toStdString();
        bar->AmountEdit()->setText(QStringLiteral("200"));
        bar->AmountEdit()->setModified(true);
        bar->AmountTyped();
        EXPECT_FALSE(script.texts().contains(QStringLiteral("该会员挂账额度不足"))) << said(script).toStdString();
        ASSERT_TRUE(form->PayModel().IsFullyPaid()) << said(script).toStdString();
        shot(*form, "credit-road-limit-lifted");
        form->mnuAccountClick();
        settled = form->BillID();
    });
    QString message;
    modules.shell->systemWin().RunFunction(508, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    ASSERT_GT(settled, 0) << said(script).toStdString();
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {settled}).toInt(), 1)
        << said(script).toStdString();
    EXPECT_DOUBLE_EQ(creditSurplus(member), -200) << said(script).toStdString();
}

// Every window the menu opens, with the frames inside it, and every module
// of the run: once the program's own wiring ran, no hook is left empty.
// Each window is looked at while it is up and closed at once.
TEST_F(CreditAndHooksRoad, NoWindowOrServiceOfTheRunHasAnEmptyHook)
{
    // Every question is left: a window that asks until it is answered yes
    // would otherwise hold the walk.
    MessageService::Script script;
    for (int i = 0; i < 5000; ++i)
        script.answer(MessageService::Answer::Cancel);
    QMap<QString, QSet<QString>> unset; // hook name -> where it was seen empty
    const auto look = [&unset](const QString &where) {
        for (const QString &hook : HookRegistry::Unset())
            unset[hook].insert(where);
    };
    look(QStringLiteral("the modules and the main window"));

    const int opened = road::WalkMenuWindows(modules.shell->systemWin(), modules.shell->mainWindow().get(),
                                             [&look](QWidget *w) { look(QString::fromLatin1(w->metaObject()->className())); },
                                             false);
    // The walk reached the windows it is about: the cashier among them.
    EXPECT_GT(opened, 50);

    for (auto it = unset.cbegin(); it != unset.cend(); ++it) {
        QStringList where = it.value().values();
        where.sort();
        ADD_FAILURE() << it.key().toStdString() << " is empty in " << where.join(QStringLiteral(", ")).toStdString();
    }

    // The check names a hook that nobody filled: the cashier's pay bar with
    // its member choice taken away.
    QStringList seen;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        auto *bar = form->findChild<Tfrm_BillMultiPay *>();
        ASSERT_NE(bar, nullptr);
        bar->OnSelectCreditMember = nullptr;
        seen = HookRegistry::Unset();
        form->close();
    });
    QString message;
    modules.shell->systemWin().RunFunction(508, message);
    EXPECT_TRUE(seen.contains(QStringLiteral("Tfrm_BillMultiPay::OnSelectCreditMember"))) << seen.join(',').toStdString();
}

} // namespace
