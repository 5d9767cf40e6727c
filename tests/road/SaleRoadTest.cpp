// One sale's road through the program as a new shop meets it: the demo home
// as scripts/run makes it, the stand-in server as a process of its own on a
// free port, the program's modules created, wired and started as main()
// does, and the cashier opened from the menu. Card type, card with deposit,
// a bill of services paid by card, a bill with a product, the receipt, a
// void, the same sale on the mirror while the server is down and its replay
// once it is back; the card's money is checked on the server and in the
// shop's database at every step.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"
#include "app/ProgramModules.h"
#include "cards/CardTypeEditing.h"
#include "cards/MemberCardIssue.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "payment/BillMultiPay.h"
#include "remote/SoapTransport.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/TFram_SaleBillTitle.h"
#include "sale/ui/TfrmSaleBill.h"
#include "sale/ui/Tfm_ConsumeItemInput.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmMDIMain.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"
#include "shell/TfrmInputPSW.h"
#include "core/widgets/SheetGrid.h"
#include "reports/framework/ui/TfrmCodedReport.h"
#include "reports/framework/ui/TfrmReportListBase.h"
#include "reports/framework/ui/TfrmReportList.h"
#include "shell/desk/TfrmNavigation2015.h"
#include <QToolButton>
#include "staff/wages/ui/TfrmEmployeeWage.h"
#include "staff/wages/ui/TfrmEmployeeWageAccount.h"
#include "staff/wages/ui/TfrmEmployeeWageCalc.h"
#include "staff/wages/ui/TfrmWageAccountPeriod.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;
using road::RoadProgram;

class SaleRoad : public RoadProgram
{
};

// Settles what the cashier shows with the bound card paying all of it.
void settleByCard(TfrmSaleBill &form, const QString &cardNo, MessageService::Script &script)
{
    ASSERT_TRUE(form.BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
    BillMultiPay &pay = form.PayModel();
    ASSERT_TRUE(pay.IsFullyPaid()) << script.texts().join('|').toStdString();
    form.mnuAccountClick();
}

} // namespace

TEST_F(SaleRoad, CardTypeCardBillsReceiptVoidMirrorAndReplay)
{
    MessageService::Script script;
    // The demo's shop and its account reach the server from the first start.
    ASSERT_GT(modules.sys->ShopID(), 0);
    const int cardType = createCardType();
    ASSERT_GT(cardType, 0) << script.texts().join('|').toStdString();
    const int card = issueCard(cardType, QStringLiteral("8001"), 500);
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(serverMoney(card), 500);

    const int wash = itemId(QStringLiteral("001"));
    const int shampoo = itemId(QStringLiteral("101"));
    ASSERT_GT(wash, 0);
    ASSERT_GT(shampoo, 0);
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 20);

    int servicesBill = 0, mixedBill = 0;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        // A bill of services only, paid by card.
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        settleByCard(*form, QStringLiteral("8001"), script);
        servicesBill = form->BillID();
        ASSERT_GT(servicesBill, 0) << script.texts().join('|').toStdString();
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {servicesBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(card), 450);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select decMoneyCardSurplus from Sale_BillPayDetails where intBillID=? and intType=1"),
                               {servicesBill})
                             .toDouble(),
                         450);
        EXPECT_EQ(form->Header().CardField(QStringLiteral("Balance"))->text(), QStringLiteral("450.00"));

        // A bill with a service and a product: the product leaves the stock.
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        form->ItemFrame()->AddItem(shampoo);
        QApplication::processEvents();
        settleByCard(*form, QStringLiteral("8001"), script);
        mixedBill = form->BillID();
        ASSERT_NE(mixedBill, servicesBill);
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {mixedBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(card), 312);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 19);

        // The receipt shows the card's money after the payment.
        const TDMBillPrint::SaleReceiptData receipt = modules.billPrint->LoadSaleReceipt(mixedBill);
        EXPECT_DOUBLE_EQ(receipt.bill.value(QStringLiteral("会员卡余额")).toDouble(), 312);

        // The void gives the money and the product back.
        script.answer(Answer::Yes);
        form->mnuBackOutClick();
        EXPECT_EQ(local(QStringLiteral("select intBackOut from Sale_Bill where intID=?"), {mixedBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(serverMoney(card), 450);
        EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 20);
    });
    QString message;
    modules.shell->systemWin().RunFunction(508, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    ASSERT_FALSE(HasFailure()) << script.texts().join('|').toStdString();

    // The mirror takes the card data before the server goes away.
    modules.mirror->StartFullDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modules.mirror->Syncing(); }, 60000));
    ASSERT_FALSE(modules.mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty()) << script.texts().join('|').toStdString();
    // The mirror keeps a card's money account under the card's id in its own range.
    const qint64 moneyAccount = 1000000000 + card;
    const QString mirrorMoney = QStringLiteral("select round(decMoneySurplus, 2) from su_member_Account where intID=?");
    EXPECT_DOUBLE_EQ(local(mirrorMoney, {moneyAccount}).toDouble(), 450);

    // The server stops; the shop switches to semi-offline work and sells the
    // same bill of services on the mirror.
    server->stop();
    modules.mirror->CanSwitchHalfOffline(true);
    modules.remoteModules->remote().SetLocalReduStatus(1);
    int offlineBill = 0;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        form->mnuNewClick();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        settleByCard(*form, QStringLiteral("8001"), script);
        offlineBill = form->BillID();
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {offlineBill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        EXPECT_EQ(form->Header().CardField(QStringLiteral("Balance"))->text(), QStringLiteral("400.00"));
    });
    modules.shell->systemWin().RunFunction(508, message);
    ASSERT_GT(offlineBill, 0) << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(local(mirrorMoney, {moneyAccount}).toDouble(), 400);
    EXPECT_DOUBLE_EQ(serverMoney(card), 450);
    EXPECT_GT(local(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null")).toInt(), 0);

    // The server is back: the sale made on the mirror is booked there once.
    ASSERT_TRUE(server->start());
    modules.remoteModules->remote().SetLocalReduStatus(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return local(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null")).toInt() == 0; },
        150000));
    EXPECT_DOUBLE_EQ(serverMoney(card), 400);
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {offlineBill}).toInt(), 1);
    EXPECT_FALSE(script.texts().join('|').contains(QStringLiteral("Server was unable"))) << script.texts().join('|').toStdString();
}

// The windows of the road, opened from the menu as a cashier opens them, fit
// a 1024x768 screen with their buttons inside.
TEST_F(SaleRoad, TheRoadsWindowsFitA1024x768Screen)
{
    MessageService::Script script;
    const QSize screen(1024, 768);
    for (const int function : {108, 203, 302, 308, 508, 501, 617, 803, 902}) {
        SCOPED_TRACE(function);
        const QWidgetList before = QApplication::topLevelWidgets();
        QList<QPair<QString, QSize>> seen;
        const auto measure = [&seen, function](QWidget *w) {
            QApplication::processEvents();
            std::fprintf(stderr, "  %s size %dx%d minimum %dx%d\n", w->metaObject()->className(), w->width(), w->height(),
                         w->minimumSizeHint().width(), w->minimumSizeHint().height());
            // A maximised window takes the screen it is given; what it needs is its minimum.
            const QSize needed = w->isMaximized() ? w->minimumSizeHint() : w->frameGeometry().size();
            seen.append({w->windowTitle(), needed.expandedTo(w->minimumSizeHint())});
            shot(*w, qPrintable(QStringLiteral("window-%1-%2").arg(function).arg(seen.size())));
        };
        bool modal = false;
        // The wait dialog of a server call comes first; the window follows.
        std::function<void(QDialog *)> onWindow = [&](QDialog *w) {
            if (qobject_cast<Tfm_RemoteCallWaitResult *>(w) || qobject_cast<Tfm_DisposeWaitDlg *>(w)) {
                onNextModal<QDialog>(onWindow);
                return;
            }
            modal = true;
            measure(w);
            w->reject();
        };
        onNextModal<QDialog>(onWindow);
        QString message;
        modules.shell->systemWin().RunFunction(function, message);
        QApplication::processEvents();
        // A window the menu opened without waiting for it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !modal) {
                measure(w);
                w->close();
            }
        for (const auto &[title, size] : seen) {
            std::fprintf(stderr, "function %d \"%s\": %dx%d\n", function, qPrintable(title), size.width(), size.height());
            EXPECT_LE(size.width(), screen.width()) << title.toStdString();
            EXPECT_LE(size.height(), screen.height()) << title.toStdString();
        }
    }
}

// F11, the numeric pad's "-" (the default of the item-input key setting)
// and the menu command each open the item-input dialog on a new bill.
TEST_F(SaleRoad, TheItemInputDialogOpensFromF11TheKeypadMinusAndTheMenu)
{
    MessageService::Script script;
    QStringList opened;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        // The cashier opens its new bill by itself.
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->CashierState() == TfrmSaleBill::Opened; }, 15000));
        ASSERT_EQ(form->CashierState(), TfrmSaleBill::Opened) << script.texts().join('|').toStdString();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->isActiveWindow(); }, 15000));
        QAction *menuCommand = nullptr;
        for (QAction *a : form->findChildren<QAction *>())
            if (a->text() == QStringLiteral("新增消费项目输入"))
                menuCommand = a;
        ASSERT_NE(menuCommand, nullptr);
        const QList<QPair<QString, std::function<void()>>> ways{
            {QStringLiteral("F11"), [form] { QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_F11); }},
            {QStringLiteral("keypad -"),
             [form] { QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_Minus, Qt::KeypadModifier); }},
            {QStringLiteral("menu"), [menuCommand] { menuCommand->trigger(); }},
        };
        for (const auto &[name, press] : ways) {
            bool shown = false;
            onNextModal<Tfm_ConsumeItemInput>([&shown](Tfm_ConsumeItemInput *dialog) {
                shown = true;
                dialog->reject();
            });
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([form] { return form->isActiveWindow(); }, 15000)) << name.toStdString();
            press();
            if (QTest::qWaitFor([&shown] { return shown; }, 15000))
                opened << name;
        }
    });
    QString message;
    modules.shell->systemWin().RunFunction(508, message);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("F11"), QStringLiteral("keypad -"), QStringLiteral("menu")}))
        << script.texts().join('|').toStdString();
}

// The front-desk and income-expense reports as a manager opens them: the
// navigation page's report link opens the report menu, a link of the menu
// its report, whose search lists the bills settled at the cashier today.
TEST_F(SaleRoad, TheReportMenusOpenTheirReportsFromTheNavigationPage)
{
    MessageService::Script script;
    TfrmNavigation2015 *navigation = modules.shell->mainWindow()->Navigation();
    ASSERT_NE(navigation, nullptr);
    // What the log-in window's success does to the page.
    navigation->setEnabled(true);
    navigation->RefreshView();

    const auto reportLink = [navigation](int section, int functionId) -> QToolButton * {
        navigation->ShowSection(section);
        for (QToolButton *b : navigation->findChildren<QToolButton *>(QStringLiteral("ReportLink")))
            if (b->property("functionId").toInt() == functionId)
                return b;
        return nullptr;
    };
    // Two bills settled at the cashier today, so the front-desk summary has rows to list.
    const int cardType = createCardType();
    ASSERT_GT(issueCard(cardType, QStringLiteral("8101"), 500), 0) << script.texts().join('|').toStdString();
    const int wash = itemId(QStringLiteral("001"));
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        for (int bill = 0; bill < 2; ++bill) {
            form->mnuNewClick();
            form->ItemFrame()->AddItem(wash);
            QApplication::processEvents();
            settleByCard(*form, QStringLiteral("8101"), script);
        }
    });
    QString cashierMessage;
    modules.shell->systemWin().RunFunction(508, cashierMessage);
    const int settled = local(QStringLiteral("select count(distinct a.intID) from Sale_Bill a join Sale_BillPayDetails p "
                                             "on p.intBillID=a.intID and p.intType=1 where a.intIsAccount=1 and "
                                             "(a.intBackOut is null or a.intBackOut=0) and date(a.dtmFillDate)=?"),
                                {modules.sys->GetNow().date().toString(QStringLiteral("yyyy-MM-dd"))})
                            .toInt();
    EXPECT_EQ(settled, 2) << script.texts().join('|').toStdString();
    struct Road
    {
        int section;
        int function;
        QString menu;
        QString report;
    };
    for (const Road &road : {Road{5, 507, QStringLiteral("前台报表"), QStringLiteral("前台收银汇总表")},
                             Road{6, 607, QStringLiteral("店内收、支报表"), QStringLiteral("店内收、支明细表")}}) {
        SCOPED_TRACE(road.function);
        QToolButton *link = reportLink(road.section, road.function);
        ASSERT_NE(link, nullptr);
        QString menuTitle, reportTitle, footer, spent;
        int rows = -1;
        onNextModal<TfrmReportListBase>([&](TfrmReportListBase *menu) {
            menuTitle = menu->windowTitle();
            shot(*menu, qPrintable(QStringLiteral("report-menu-%1").arg(road.function)));
            onNextModal<TfrmCodedReport>([&](TfrmCodedReport *report) {
                reportTitle = report->Title();
                report->btnFind->click();
                rows = report->Grid()->DataRowCount();
                footer = report->Grid()->FooterText(0);
                spent = report->Grid()->FooterText(5);
                shot(*report, qPrintable(QStringLiteral("report-%1").arg(road.function)));
                QTest::keyClick(report, Qt::Key_Escape);
                // Back at the menu, which Esc closes.
                QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Escape); });
            });
            menu->LinkButtons().first()->click();
        });
        link->click();
        EXPECT_EQ(menuTitle, road.menu) << script.texts().join('|').toStdString();
        EXPECT_EQ(reportTitle, road.report);
        EXPECT_EQ(footer, QStringLiteral("合计"));
        if (road.function == 507) {
            EXPECT_EQ(rows, settled);
            // 消费合计 of the two bills of 50.00.
            EXPECT_EQ(spent, QStringLiteral("￥100.00"));
        }
    }
    // Under the check-work method the attendance link lists the database's reports.
    modules.sys->SetCanNewAttendance(false);
    QToolButton *attendance = reportLink(6, 605);
    ASSERT_NE(attendance, nullptr);
    QString listTitle;
    int listed = -1;
    onNextModal<TfrmReportList>([&](TfrmReportList *list) {
        listTitle = list->windowTitle();
        listed = list->ReportCount();
        list->reject();
    });
    attendance->click();
    modules.sys->SetCanNewAttendance(true);
    EXPECT_EQ(listTitle, QStringLiteral("考勤报表"));
    EXPECT_EQ(listed, 3);
    EXPECT_FALSE(script.texts().join('|').contains(QStringLiteral("功能尚未提供"))) << script.texts().join('|').toStdString();
}

// The business sheets on the demo, opened from the main window's menu as a
// manager opens them: the business status shows the day's card deposit in
// its cash, the card deposits list it, and the bill audit and the member
// credit summary open on the same day.
TEST_F(SaleRoad, TheBusinessSheetsOpenFromTheMenuOnTheDemo)
{
    MessageService::Script script;
    const int cardType = createCardType();
    ASSERT_GT(cardType, 0) << script.texts().join('|').toStdString();
    ASSERT_GT(issueCard(cardType, QStringLiteral("8101"), 300), 0) << script.texts().join('|').toStdString();
    // The main window's menu, group by group.
    const std::function<QAction *(QMenu *, const QString &)> find = [&find](QMenu *menu, const QString &caption) -> QAction * {
        for (QAction *a : menu->actions()) {
            if (a->menu()) {
                if (QAction *inner = find(a->menu(), caption))
                    return inner;
            } else if (a->text() == caption) {
                return a;
            }
        }
        return nullptr;
    };
    const auto menuCommand = [&](const QString &caption) { return find(modules.shell->systemWin().MainMenu(), caption); };
    struct Window
    {
        const char *caption;
        const char *className;
    };
    const Window windows[] = {{"经营状况", "quellix::TfrmSaleStatus"},
                              {"营业日会员卡存、取款明细", "quellix::Tfm_CardSufficientWithdrawalDetails"},
                              {"收银账单审核表", "quellix::Tfm_BillTrialSheet"},
                              {"会员挂帐操作汇总", "quellix::Tfm_MemberCreditOperateTotal"}};
    QString statusCash, depositCount;
    for (const Window &w : windows) {
        SCOPED_TRACE(w.caption);
        QAction *command = menuCommand(QString::fromUtf8(w.caption));
        ASSERT_NE(command, nullptr);
        QString opened;
        onNextModal<QDialog>([&](QDialog *dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            if (auto *status = dialog->findChild<SheetGrid *>(QStringLiteral("DBGridEh4"))) {
                // The sheet loads once it is shown.
                EXPECT_TRUE(QTest::qWaitFor([status] { return status->DataRowCount() > 0; }, 10000));
                statusCash = status->CellText(0, QStringLiteral("Value"));
            }
            if (auto *load = dialog->findChild<QPushButton *>(QStringLiteral("btnLoad"))) {
                load->click();
                depositCount = dialog->findChild<QLabel *>(QStringLiteral("StatusBar"))->text();
            }
            shot(*dialog, w.className);
            dialog->reject();
        });
        command->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }, 10000)) << w.className;
        EXPECT_EQ(opened, QString::fromLatin1(w.className)) << script.texts().join('|').toStdString();
    }
    // The deposit of 300 in cash is the members' deposits of the day.
    EXPECT_EQ(statusCash, QStringLiteral("300.00"));
    EXPECT_EQ(depositCount, QStringLiteral("记录数: 1"));
}

// The wage sheet as a manager meets it on the demo: 205 from the menu asks
// the start month on first use, computes every employee through its
// dialog, saves, and posts the month through the wizard.
TEST_F(SaleRoad, TheWageSheetOpensFromTheMenuComputesSavesAndPostsTheMonth)
{
    MessageService::Script script;
    db().exec(QStringLiteral("update Employee set decBasePay=3000 where vhrCode='E01'"));
    db().exec(QStringLiteral("update Employee set decBasePay=2500.5 where vhrCode='E02'"));
    const QString item = QStringLiteral("insert into WageItem (vhrCode, vhrName, intIsAdd, decMoney, intShowNO, vhrKey, "
                                        "bitIsStop) values (?, ?, ?, ?, ?, ?, 0)");
    db().exec(item, {QStringLiteral("01"), QStringLiteral("奖金|全勤"), 1, 100.0, 1, QStringLiteral("Item1")});
    db().exec(item, {QStringLiteral("02"), QStringLiteral("奖金|绩效"), 1, 0.0, 2, QStringLiteral("Item2")});
    db().exec(item, {QStringLiteral("03"), QStringLiteral("迟到罚款"), -1, 20.0, 3, QStringLiteral("Item3")});
    const QDate today = modules.sys->GetNow().date();

    QString startYear, startMonth, calcPeriod, posted;
    int rows = 0;
    double totals = 0;
    onNextModal<TfrmWageAccountPeriod>([&](TfrmWageAccountPeriod *dialog) {
        startYear = QString::number(dialog->edtYear->value());
        startMonth = dialog->cbxMonth->currentText();
        dialog->btnOk->click();
    });
    onNextModal<TfrmEmployeeWage>([&](TfrmEmployeeWage *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        onNextModal<TfrmEmployeeWageCalc>([&](TfrmEmployeeWageCalc *dialog) {
            calcPeriod = dialog->edtYear->text() + QLatin1Char('-') + dialog->edtPeriod->text();
            shot(*dialog, "wage-calc");
            dialog->btnCalc->click();
        });
        form->actCalcAll->trigger();
        rows = int(form->rows().size());
        for (const WageSheetRow &r : form->rows())
            totals += r.Value(QStringLiteral("decTotal"));
        shot(*form, "wage-sheet");
        form->DBGE_MonthPay->scrollToItem(form->DBGE_MonthPay->item(0, form->DBGE_MonthPay->columnCount() - 1));
        QApplication::processEvents();
        shot(*form, "wage-sheet-items");
        form->actSave->trigger();
        onNextModal<TfrmEmployeeWageAccount>([&](TfrmEmployeeWageAccount *wizard) {
            shot(*wizard, "wage-account");
            wizard->btnAccount->click();
            posted = wizard->edtYear->text() + QLatin1Char('-') + wizard->edtMonth->text();
        });
        form->actAccount->trigger();
    });
    QString message;
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(205, message)) << message.toStdString();
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    // The start month offered is the business date's.
    EXPECT_EQ(startYear, QString::number(today.year()));
    EXPECT_EQ(startMonth, QString::number(today.month()));
    EXPECT_EQ(calcPeriod, QStringLiteral("%1-%2").arg(today.year()).arg(today.month()));
    EXPECT_EQ(rows, 2);
    // Base pay, the two bonuses and the fine of each employee.
    EXPECT_NEAR(totals, 3000 + 2500.5 + 2 * (100 + 0 - 20), 1e-9) << script.texts().join('|').toStdString();
    EXPECT_NEAR(local(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble(), 5660.5, 1e-9);
    EXPECT_TRUE(script.texts().contains(QStringLiteral("保存成功！"))) << script.texts().join('|').toStdString();
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    EXPECT_EQ(posted, QStringLiteral("%1-%2").arg(next.year()).arg(next.month()));
    EXPECT_EQ(local(QStringLiteral("select intIsPost from AccountMonth where intAccountYear=? and intAccountPeriod=?"),
                    {today.year(), today.month()})
                  .toInt(),
              1);
}
