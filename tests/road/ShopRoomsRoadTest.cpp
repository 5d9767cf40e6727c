// The shop's other rooms through the program as scripts/run ships it:
// visual cards made on the simulated printer that the card tool feeds, as a
// person does at the counter, and a wage month that stays as it was posted.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"
#include "app/StaffModules.h"

#include "app/FingerprintModules.h"
#include "core/sys/TDMSys.h"
#include "devices/TDM_CustomerDisplay.h"
#include "devices/TDM_VisualCard.h"
#include "devices/ui/TfrmVisualCardWriteNO.h"
#include "payment/BillMultiPay.h"
#include "shell/desk/IUserEnrollment.h"
#include "shell/TfrmMDIMain.h"
#include "shell/Tloginfrm.h"
#include "shell/desk/TfrmNavigation2015.h"
#include "staff/AttendanceStore.h"
#include "staff/EmployeeStore.h"
#include "staff/StaffStores.h"
#include "staff/ui/AttendanceGrid.h"
#include "staff/ui/Tfm_EmployeeMonthAttentanceSheet.h"
#include "staff/ui/TfrmEmployeeEdit.h"
#include "staff/ui/TfrmEmployeeList.h"
#include "staff/wages/ui/TfrmAccountMonthSet.h"
#include "stock/ui/ExpenseForms.h"
#include "stock/ui/TfrmMaterialBill.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "platform/PseudoTerminal.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "staff/wages/ui/TfrmEmployeeWage.h"
#include "staff/wages/ui/TfrmEmployeeWageAccount.h"
#include "staff/wages/ui/TfrmEmployeeWageCalc.h"
#include "staff/wages/ui/TfrmWageAccountPeriod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

class ShopRoomsRoad : public road::RoadProgram
{
protected:
    // The card tool run as a person runs it beside the program, on its home.
    QString cardTool(const QStringList &args) { return runTool(QStringLiteral(QUELLIX_CARDSIM), args); }
    // The finger tool likewise; a press waits until the reader took it, as a
    // person lifts the finger before the next.
    QString fingerTool(const QStringList &args)
    {
        const QString said = runTool(QStringLiteral(QUELLIX_FINGERSIM), args);
        const QString request = m_home + QStringLiteral("FingerSim/press");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(request); }, 20000)) << args.join(' ').toStdString();
        return said;
    }
    QString runTool(const QString &program, const QStringList &args)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_HOME"), m_dir.path());
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(program, args);
        EXPECT_TRUE(tool.waitForFinished(30000)) << args.join(' ').toStdString();
        const QString said = QString::fromUtf8(tool.readAll());
        EXPECT_EQ(tool.exitCode(), 0) << args.join(' ').toStdString() << ": " << said.toStdString();
        return said;
    }
};

// 可视卡制卡 from the menu on each printer kind: with no card in the printer
// the failure says so, with the cable out it says the printer does not
// answer, and with a card the tool put in, the card is made with its number.
TEST_F(ShopRoomsRoad, VisualCardsAreMadeOnThePrinterTheCardToolFeeds)
{
    TDM_VisualCard *visual = TDM_VisualCard::Instance();
    ASSERT_NE(visual, nullptr);
    struct Case
    {
        int device;
        const char *noCard;
        const char *noAnswer;
    };
    const Case cases[] = {
        {2, "打印机中没有卡,请插入卡.", "打印机没有应答,请检查打印机的连接和电源."},
        {1, "与设备通讯超时.返回值=107", "设备不能连接到系统.返回值=110"},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        // The printer chosen on the settings page, taken at the next start.
        visual->SetDevice(c.device);
        visual->Open();
        ASSERT_TRUE(visual->DeviceUsable());
        MessageService::Script script;
        script.answerBy([](const MessageService::Shown &) { return std::optional<Answer>(Answer::No); });
        const QString number = QStringLiteral("VC%1").arg(++made, 4, 10, QLatin1Char('0'));
        bool walked = false;
        onNextModal<TfrmVisualCardWriteNO>([&](TfrmVisualCardWriteNO *dialog) {
            const auto closeDialog = qScopeGuard([dialog] { dialog->reject(); });
            QTest::keyClicks(dialog->C_Prefix, QStringLiteral("vc"));
            dialog->C_CardNO->setText(number.mid(2));
            dialog->B_Make->click();
            cardTool({QStringLiteral("printer-insert")});
            cardTool({QStringLiteral("printer-unplug")});
            dialog->B_Make->click();
            cardTool({QStringLiteral("printer-plug")});
            dialog->B_Make->click();
            EXPECT_EQ(dialog->C_CurCardNO->text(), number);
            shot(*dialog, "shop-rooms-visual-card");
            walked = true;
        });
        QString message;
        ASSERT_TRUE(modules.shell->systemWin().RunFunction(322, message)) << message.toStdString();
        ASSERT_TRUE(walked);
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("制卡失败,是否重新制卡\n") + QString::fromUtf8(c.noCard),
                               QStringLiteral("制卡失败,是否重新制卡\n") + QString::fromUtf8(c.noAnswer),
                               QStringLiteral("制卡成功")}));
        const QString printer = cardTool({QStringLiteral("printer")});
        EXPECT_TRUE(printer.contains(QStringLiteral("track 1: %1\n").arg(number)))
            << printer.toStdString();
        // The RCPV11 hands the made card out; the SMJ keeps it until asked.
        if (c.device == 2)
            EXPECT_TRUE(printer.contains(QStringLiteral("card none"))) << printer.toStdString();
        cardTool({QStringLiteral("printer-remove")});
    }
}

// The wage month posted through the wizard is read again at once: the sheet
// holds none of its rows open to typing, and the month looked at again is
// read-only and saves nothing.
TEST_F(ShopRoomsRoad, APostedWageMonthIsNeverWrittenFromTheSheet)
{
    MessageService::Script script;
    db().exec(QStringLiteral("update Employee set decBasePay=3000 where vhrCode='E01'"));
    const QDate today = modules.sys->GetNow().date();
    double postedTotal = 0;
    int rowsAfterPosting = -1;
    QString stateAfterPosting, stateLookedAgain;
    bool anyEditable = true;
    onNextModal<TfrmWageAccountPeriod>([](TfrmWageAccountPeriod *dialog) { dialog->btnOk->click(); });
    onNextModal<TfrmEmployeeWage>([&](TfrmEmployeeWage *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        onNextModal<TfrmEmployeeWageCalc>([](TfrmEmployeeWageCalc *dialog) { dialog->btnCalc->click(); });
        form->actCalcAll->trigger();
        form->actSave->trigger();
        postedTotal = local(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble();
        onNextModal<TfrmEmployeeWageAccount>([](TfrmEmployeeWageAccount *wizard) { wizard->btnAccount->click(); });
        form->actAccount->trigger();
        rowsAfterPosting = 0;
        for (const WageSheetRow &r : form->rows())
            if (r.year == today.year() && r.period == today.month())
                ++rowsAfterPosting;
        stateAfterPosting = form->lblState->text();
        // The posted month chosen again in the month fields.
        form->edtYear->setValue(today.year());
        form->cbxMonth->setCurrentIndex(today.month() - 1);
        form->TreeView_WokTypeClick(form->TreeView_WokType->topLevelItem(0));
        stateLookedAgain = form->lblState->text();
        anyEditable = false;
        for (int r = 0; r < form->DBGE_MonthPay->rowCount(); ++r)
            for (int c = 0; c < form->DBGE_MonthPay->columnCount(); ++c)
                if (QTableWidgetItem *item = form->DBGE_MonthPay->item(r, c); item && (item->flags() & Qt::ItemIsEditable))
                    anyEditable = true;
        shot(*form, "shop-rooms-posted-wages");
        script.clear();
        form->actSave->trigger();
    });
    QString message;
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(205, message)) << message.toStdString();
    EXPECT_GT(postedTotal, 0);
    EXPECT_EQ(local(QStringLiteral("select intIsPost from AccountMonth where intAccountYear=? and intAccountPeriod=?"),
                    {today.year(), today.month()})
                  .toInt(),
              1);
    EXPECT_EQ(rowsAfterPosting, 0);
    EXPECT_EQ(stateAfterPosting, QStringLiteral("未结转"));
    EXPECT_EQ(stateLookedAgain, QStringLiteral("已结转"));
    EXPECT_FALSE(anyEditable);
    EXPECT_FALSE(script.texts().contains(QStringLiteral("保存成功！"))) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble(), postedTotal);
}

// The customer's pole display on its serial line while the cashier sells a
// wash and a shampoo for cash: the amount due, then what the customer
// handed over and his change, each as general decimal text under its lamp;
// settling clears the display.
TEST_F(ShopRoomsRoad, ThePoleDisplayShowsTheAmountDueTheCashReceivedAndTheChange)
{
    MessageService::Script script;
    PseudoTerminal pole;
    ASSERT_TRUE(pole.IsOpen());
    // The display the settings page fits on COM1, its cable the simulated line.
    TDM_CustomerDisplay display([&pole](int) { return pole.PortName(); });
    display.Open(1, 1, 2400);
    ASSERT_TRUE(display.Opened());
    TDM_CustomerDisplay *fitted = TDM_CustomerDisplay::Instance();
    TDM_CustomerDisplay::SetInstance(&display);
    const auto putBack = qScopeGuard([fitted] { TDM_CustomerDisplay::SetInstance(fitted); });
    const auto show = [](const char *lamp, const char *text) {
        return QByteArray("\x1bs") + lamp + QByteArray("\x1bQA") + text + '\r';
    };
    QByteArray afterLines, afterCash, afterSettling;
    int bill = 0;
    onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->CashierState() == TfrmSaleBill::Opened; }, 15000));
        pole.Read(100);
        form->ItemFrame()->AddItem(itemId(QStringLiteral("001")));
        form->ItemFrame()->AddItem(itemId(QStringLiteral("101")));
        QApplication::processEvents();
        afterLines = pole.Read(10000);
        auto *bar = form->findChild<Tfrm_BillMultiPay *>();
        ASSERT_NE(bar, nullptr);
        const int cash = bar->ModeCombo()->findData(pmCash);
        ASSERT_GE(cash, 0);
        bar->ModeCombo()->setCurrentIndex(cash);
        bar->ComboChosen(cash);
        // The cashier types the 200 handed over and presses Enter.
        bar->AmountEdit()->setFocus();
        bar->AmountEdit()->selectAll();
        QTest::keyClicks(bar->AmountEdit(), QStringLiteral("200"));
        QTest::keyClick(bar->AmountEdit(), Qt::Key_Return);
        afterCash = pole.Read(10000);
        ASSERT_TRUE(form->PayModel().IsFullyPaid()) << script.texts().join('|').toStdString();
        shot(*form, "shop-rooms-pole-display");
        form->mnuAccountClick();
        bill = form->BillID();
        afterSettling = pole.Read(10000);
    });
    QString message;
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(508, message)) << message.toStdString();
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill}).toInt(), 1)
        << script.texts().join('|').toStdString();
    EXPECT_TRUE(afterLines.endsWith(show("3", "138"))) << afterLines.toHex(' ').toStdString();
    EXPECT_EQ(afterCash, show("3", "200") + show("4", "62")) << afterCash.toHex(' ').toStdString();
    EXPECT_TRUE(afterSettling.contains('\x0c')) << afterSettling.toHex(' ').toStdString();
}

// The pay day set from the wage window as a manager types it: 31 and Tab
// shows the new days but "返回" leaves the periods as they were; "32" is
// refused in words with the dialog left open; 15 and "确定" moves them.
TEST_F(ShopRoomsRoad, ThePayDayIsSetOnlyByOkAndADayOutOfRangeIsSaid)
{
    MessageService::Script script;
    const QString periods = QStringLiteral("select group_concat(dtmBeginDate, '|') from AccountMonth");
    QString before, afterCancel, afterRefusal, afterOk;
    bool stayedOpen = false;
    const auto typeDay = [](TfrmAccountMonthSet *dialog, const QString &day) {
        dialog->activateWindow();
        dialog->DBNEh_Day->setFocus();
        dialog->DBNEh_Day->selectAll();
        QTest::keyClicks(dialog->DBNEh_Day, day);
        QTest::keyClick(dialog->DBNEh_Day, Qt::Key_Tab);
    };
    onNextModal<TfrmWageAccountPeriod>([](TfrmWageAccountPeriod *dialog) { dialog->btnOk->click(); });
    onNextModal<TfrmEmployeeWage>([&](TfrmEmployeeWage *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        before = local(periods).toString();
        onNextModal<TfrmAccountMonthSet>([&](TfrmAccountMonthSet *dialog) {
            typeDay(dialog, QStringLiteral("31"));
            dialog->btnCancel->click();
        });
        form->actSetting->trigger();
        afterCancel = local(periods).toString();
        onNextModal<TfrmAccountMonthSet>([&](TfrmAccountMonthSet *dialog) {
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            typeDay(dialog, QStringLiteral("32"));
            dialog->BtnOk->click();
            stayedOpen = dialog->isVisible();
            afterRefusal = local(periods).toString();
        });
        form->actSetting->trigger();
        onNextModal<TfrmAccountMonthSet>([&](TfrmAccountMonthSet *dialog) {
            typeDay(dialog, QStringLiteral("15"));
            shot(*dialog, "shop-rooms-pay-day");
            dialog->BtnOk->click();
        });
        form->actSetting->trigger();
        afterOk = local(periods).toString();
    });
    QString message;
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(205, message)) << message.toStdString();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(afterCancel, before);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(script.texts().contains(QStringLiteral("工资结算的开始日期只能是1号到31号！"))) << script.texts().join('|').toStdString();
    EXPECT_EQ(afterRefusal, before);
    EXPECT_NE(afterOk, before);
    // The current period begins on the 15th; the periods before it stay.
    const QStringList beginsBefore = before.split('|'), beginsAfter = afterOk.split('|');
    ASSERT_EQ(beginsAfter.size(), beginsBefore.size());
    EXPECT_EQ(beginsAfter.mid(0, beginsAfter.size() - 1), beginsBefore.mid(0, beginsBefore.size() - 1));
    EXPECT_TRUE(beginsAfter.last().endsWith(QStringLiteral("-15"))) << afterOk.toStdString();
}

// Amounts that cannot be negative, typed in the windows of the menu: a
// purchase line of -3 @20, an income bill of -50 and a base pay of -500 and
// of nine digits are each refused in words, and nothing is written.
TEST_F(ShopRoomsRoad, NegativeAmountsAreRefusedInThePurchaseTheIncomeBillAndTheBasePay)
{
    MessageService::Script script;
    const int shampoo = itemId(QStringLiteral("101"));
    const QString stock = QStringLiteral("select decTotalAmount from ProductItem where intID=?");
    const double stockBefore = local(stock, {shampoo}).toDouble();
    const int purchasesBefore = local(QStringLiteral("select count(*) from Material_Bill")).toInt();
    bool purchaseSaved = true;
    onNextModal<TfrmMaterialBill>([&](TfrmMaterialBill *form) {
        const auto closeForm = qScopeGuard([form] { form->reject(); });
        form->SetCell(0, TfrmMaterialBill::colCode, QStringLiteral("101"));
        QApplication::processEvents();
        form->SetCell(0, TfrmMaterialBill::colAmount, QStringLiteral("-3"));
        QApplication::processEvents();
        form->SetCell(0, TfrmMaterialBill::colPrice, QStringLiteral("20"));
        QApplication::processEvents();
        script.answer(Answer::Yes);
        purchaseSaved = form->SaveBill();
        shot(*form, "shop-rooms-negative-purchase");
        script.answer(Answer::No);
    });
    QString message;
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(403, message)) << message.toStdString();
    EXPECT_FALSE(purchaseSaved);
    EXPECT_TRUE(script.texts().join('|').contains(QStringLiteral("数量不能为负数！"))) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_Bill")).toInt(), purchasesBefore);
    EXPECT_EQ(local(stock, {shampoo}).toDouble(), stockBefore);

    script.clear();
    onNextModal<TfrmExpenseBill>([&](TfrmExpenseBill *form) {
        const auto closeForm = qScopeGuard([form] { form->reject(); });
        form->TypeBox()->setCurrentIndex(1);
        form->Lines()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("卖废品")));
        form->Lines()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("-50")));
        form->Button(QStringLiteral("保存"))->click();
        script.answer(Answer::No);
    });
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(601, message)) << message.toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("卖废品 金额不能为负数！"))) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select count(*) from Expense_Bill")).toInt(), 0);

    const QString basePay = QStringLiteral("select group_concat(ifnull(decBasePay, 0), '|') from Employee");
    const QString payBefore = local(basePay).toString();
    QStringList basePaySaid;
    onNextModal<TfrmEmployeeList>([&](TfrmEmployeeList *list) {
        const auto closeList = qScopeGuard([list] { list->reject(); });
        for (const QString &typed : {QStringLiteral("-500"), QStringLiteral("123456789")}) {
            onNextModal<TfrmEmployeeEdit>([&](TfrmEmployeeEdit *editor) {
                const auto closeEditor = qScopeGuard([editor] { editor->reject(); });
                editor->edtBasePay->setFocus();
                editor->edtBasePay->selectAll();
                QTest::keyClicks(editor->edtBasePay, typed);
                EXPECT_EQ(editor->edtBasePay->value(), typed.toDouble()) << typed.toStdString();
                script.clear();
                editor->btnOK->click();
                basePaySaid << script.texts().join('|');
                EXPECT_TRUE(editor->isVisible());
            });
            list->actEdit->trigger();
        }
    });
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(201, message)) << message.toStdString();
    EXPECT_EQ(basePaySaid, (QStringList{QStringLiteral("基本工资不能为负数！"), QStringLiteral("基本工资不能大于99999999.99！")}));
    EXPECT_EQ(local(basePay).toString(), payBefore);
}

// The month sheet's review of a class day, as the administrator double-
// clicks it: the clock-in and clock-out it offers (the window's opening and
// closing minutes) are taken with the nature, deduction and remark typed
// with them.
TEST_F(ShopRoomsRoad, TheAttendanceReviewTakesItsPresetTimesWithTheNatureTyped)
{
    MessageService::Script script;
    std::unique_ptr<AttendanceStore> classes = modules.staff->staffStores().Attendance(*modules.dao);
    AttendanceStore::ShiftClass shift = classes->NewClass();
    shift.name = QStringLiteral("早班");
    shift.start = QStringLiteral("09:00");
    shift.end = QStringLiteral("18:00");
    classes->SaveClass(shift);
    classes->SetDefaultClass(shift.id);
    std::unique_ptr<EmployeeStore> employees = modules.staff->staffStores().Employees(
        [this](const QString &sql, const QString &kind) { return modules.sys->MakeNewCode(sql, kind); }, {});
    QVariantMap record = employees->NewRecord(true, 0);
    record[QStringLiteral("vhrName")] = QStringLiteral("王五");
    const int employee = employees->Save(record);
    ASSERT_GT(employee, 0);
    const QDate today = modules.sys->GetNow().date();

    bool reviewed = false;
    onNextModal<Tfm_EmployeeMonthAttentanceSheet>([&](Tfm_EmployeeMonthAttentanceSheet *sheet) {
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->MonthBox()->count() > 0 && sheet->Sheet()->rowCount() > 0; }, 15000));
        QTableWidget *grid = sheet->Sheet();
        int row = -1, column = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                if (grid->item(r, c) && grid->item(r, c)->text() == QStringLiteral("王五"))
                    row = r;
        const QString title = AttendanceGrid::DayTitle(today, shift.name);
        for (int c = 3; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == title)
                column = c;
        ASSERT_GE(row, 0);
        ASSERT_GE(column, 0) << title.toStdString();
        onNextModal<Tfm_EmployeeDayClassTrial>([&](Tfm_EmployeeDayClassTrial *dialog) {
            // The times it offers stand as they are.
            dialog->StartBox()->setChecked(true);
            dialog->EndBox()->setChecked(true);
            dialog->NatureBox()->setCurrentIndex(dialog->NatureBox()->count() - 1);
            dialog->MoneyEdit()->setValue(30);
            dialog->NoteEdit()->setPlainText(QStringLiteral("补登"));
            shot(*dialog, "shop-rooms-attendance-review");
            dialog->Btn_OKClick();
            reviewed = true;
        });
        sheet->CellDblClick(row, column);
    });
    QString message;
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(605, message)) << message.toStdString();
    ASSERT_TRUE(reviewed);
    EXPECT_FALSE(script.texts().contains(QStringLiteral("未在考勤时间段内"))) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select count(*) from Attendance_EmployeeRecords where intEmployeeID=?"), {employee}).toInt(), 2)
        << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select cast(decDecMoney as integer) || ' ' || vhrNote from Attendance_EmployeeClassNature "
                                   "where intEmployeeID=?"),
                    {employee})
                  .toString(),
              QStringLiteral("30 补登"));
}

// Fingerprints switched on for this machine, as the settings page does.
class ShopRoomsFingerRoad : public ShopRoomsRoad
{
protected:
    void beforeModules() override
    {
        TDMSys::WriteIniValue(m_home + QStringLiteral("config.ini"), QStringLiteral("Enroll"), QStringLiteral("EnrollEnabled"),
                              QStringLiteral("1"));
    }
};

// The administrator's finger enrolled in the capture dialog by the finger
// tool, then 重新登录: with the reader's cable out a press reaches nobody, a
// smudged press logs nobody in, a stranger's finger is told, and his own
// finger logs him in; the note of the empty password is not shown to him.
TEST_F(ShopRoomsFingerRoad, TheFingerLogsInOnlyAsTheReaderTakesItAndAStrangerIsTold)
{
    MessageService::Script script;
    ASSERT_TRUE(modules.sys->GetEnrollEnabled());
    onNextModal<QDialog>([this](QDialog *) {
        for (int i = 0; i < 3; ++i)
            fingerTool({QStringLiteral("press"), QStringLiteral("admin-index")});
    });
    const int enrollId = modules.fingerprint->userEnrollment().CaptureEnroll(1, 11, modules.shell->mainWindow().get());
    ASSERT_NE(enrollId, 0) << script.texts().join('|').toStdString();
    modules.fingerprint->userEnrollment().AssignEnroll(1, enrollId, 11);
    fingerTool({QStringLiteral("new"), QStringLiteral("stranger")});

    // Someone else is at the desk when the administrator comes back.
    modules.sys->User().LogOn({QStringLiteral("0"), QStringLiteral("someone")});
    bool noteShown = true;
    int resultAfterUnplugged = -1, resultAfterSmudge = -1;
    QStringList saidByStranger;
    onNextModal<Tloginfrm>([&](Tloginfrm *login) {
        const auto close = qScopeGuard([login] {
            if (login->isVisible())
                login->reject();
        });
        login->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([login] { return login->isActiveWindow(); }, 15000));
        noteShown = false;
        for (QLabel *label : login->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("缺省密码为空")) && label->isVisible())
                noteShown = true;
        fingerTool({QStringLiteral("unplug")});
        fingerTool({QStringLiteral("press"), QStringLiteral("admin-index")});
        QApplication::processEvents();
        resultAfterUnplugged = login->result();
        fingerTool({QStringLiteral("plug")});
        fingerTool({QStringLiteral("smudge"), QStringLiteral("admin-index")});
        QApplication::processEvents();
        resultAfterSmudge = login->result();
        script.clear();
        fingerTool({QStringLiteral("press"), QStringLiteral("stranger")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !script.texts().isEmpty(); }, 15000));
        saidByStranger = script.texts();
        shot(*login, "shop-rooms-finger-login");
        fingerTool({QStringLiteral("press"), QStringLiteral("admin-index")});
        EXPECT_TRUE(QTest::qWaitFor([login] { return login->result() == QDialog::Accepted; }, 15000));
    });
    modules.shell->mainWindow()->Navigation()->btn_ReLoginClick();
    EXPECT_FALSE(noteShown);
    EXPECT_NE(resultAfterUnplugged, QDialog::Accepted);
    EXPECT_NE(resultAfterSmudge, QDialog::Accepted);
    EXPECT_EQ(saidByStranger, QStringList{QStringLiteral("没有找到对应的指纹身份")});
    EXPECT_EQ(modules.sys->User().ID(), QStringLiteral("11"));
}

} // namespace
