// The manager's back-office roads through the program as scripts/run ships
// it: today's reminder list refreshed, a backup from the menu while the main
// window's timers run, the attendance month of a class and an employee made
// today, and the data initialisation from the menu.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "app/SMSSendModules.h"
#include "app/StaffModules.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDBHelper.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "messaging/TDM_SMSSendQueue.h"
#include "messaging/ui/TFram_SMSSendQueue.h"
#include "messaging/ui/TfrmNeedSMSSendQueue.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"
#include "remoteui/Tfm_UploadBackupToCloud.h"
#include "shell/TfrmMDIMain.h"
#include "shell/TfrmSetPassword.h"
#include "shell/Tloginfrm.h"
#include "shell/settings/TInitDataBase.h"
#include "shell/settings/TfrmInitDataBase.h"
#include "staff/StaffStores.h"
#include "staff/ui/Tfm_EmployeeMonthAttentanceSheet.h"
#include "tests/testmain/DanglingReferences.h"
#include "tests/testmain/TestText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;
using road::RoadProgram;

class BackOfficeRoad : public RoadProgram
{
protected:
    // The main window on the screen with the demo's administrator logged in
    // through the log-in window (which has him set his first password), its
    // timers and the desk running.
    void startMainWindow()
    {
        // The demo's administrator as shipped: no password yet.
        modules.sysUser->SetPassword(11, QString());
        onNextModal<Tloginfrm>([](Tloginfrm *login) {
            login->CboUser->setCurrentIndex(login->CboUser->findText(QStringLiteral("管理员")));
            login->EdtPsw->clear();
            onNextModal<TfrmSetPassword>([](TfrmSetPassword *set) {
                set->EdtNewPsw->setText(road::AdminPassword());
                set->EdtConfirmPsw->setText(road::AdminPassword());
                set->btnOK->click();
            });
            login->ImgOKClick();
        });
        modules.shell->mainWindow()->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return modules.shell->mainWindow()->tmrNowTime.isActive(); }, 30000));
    }
    // The main window's timers as they run once the user has logged in,
    // coming due every few milliseconds.
    void runMainWindowTimers()
    {
        for (QTimer *timer : {&modules.shell->mainWindow()->tmrNowTime, &modules.shell->mainWindow()->tmrSystemInfo,
                              &modules.shell->mainWindow()->tmrCheckPromptIntegrateSync, &modules.shell->mainWindow()->tmrClientBasicInfo})
            timer->start(50);
    }
    // Every message the road showed, for the failure texts.
    static std::string said(const MessageService::Script &script) { return script.texts().join('|').toStdString(); }
    // A class made now through the store the class form saves with.
    static AttendanceStore::ShiftClass morningClass(AttendanceStore &classes)
    {
        AttendanceStore::ShiftClass shift = classes.NewClass();
        shift.name = QStringLiteral("早班");
        shift.start = QStringLiteral("09:00");
        shift.end = QStringLiteral("18:00");
        classes.SaveClass(shift);
        return shift;
    }
    // A text of the code's own (English words) that reached the user.
    static bool english(const QStringList &texts)
    {
        static const QRegularExpression words(QStringLiteral("[A-Za-z]{4,}"));
        return std::any_of(texts.cbegin(), texts.cend(), [](const QString &t) { return t.contains(words); });
    }
};

} // namespace

// The desk's "today's SMS" opens the send list; a reminder due today is
// listed, and "刷新" rebuilds the list without a word of the code's English.
TEST_F(BackOfficeRoad, TheReminderListRefreshesWithTodaysReminder)
{
    MessageService::Script script;
    const int cardType = createCardType();
    ASSERT_GT(cardType, 0) << said(script);
    const int card = issueCard(cardType, QStringLiteral("8101"), 100);
    ASSERT_GT(card, 0) << said(script);
    const int member = serverRow(QStringLiteral("select MemberID from SvrCards where ID=?"), {card}).value(0).toInt();
    ASSERT_GT(member, 0);

    // The customer's reminder as the reminder form stores it on the server.
    MemTable remind;
    remind.setFields({{QStringLiteral("intID"), FieldType::Integer},
                      {QStringLiteral("intMemberID"), FieldType::Integer},
                      {QStringLiteral("intRemindType"), FieldType::Integer},
                      {QStringLiteral("dtmOneOffTime"), FieldType::DateTime},
                      {QStringLiteral("intRemindDay"), FieldType::Integer},
                      {QStringLiteral("vhrRemindContent"), FieldType::String},
                      {QStringLiteral("dtmCreateTime"), FieldType::DateTime}});
    remind.open();
    remind.appendRecord({0, member, 0, modules.sys->GetNow(), 0, QStringLiteral("王芳您好，今天是护理的日子"), modules.sys->GetNow()});
    ASSERT_GT(modules.members->member().SaveMemberRemind(remind), 0) << said(script);

    int rows = -1;
    QStringList categories;
    onNextModal<TfrmNeedSMSSendQueue>([&](TfrmNeedSMSSendQueue *list) {
        const auto close = qScopeGuard([list] { list->reject(); });
        TFram_SMSSendQueue *frame = list->Frame();
        for (int refresh = 0; refresh < 2; ++refresh) {
            for (int node = 0; node < frame->NodeCount(); ++node) {
                frame->SelectNode(node);
                try {
                    list->RefreshButton()->click();
                } catch (const ProgramError &e) {
                    ADD_FAILURE() << node << ": " << e.detail().toStdString();
                }
                if (frame->SelectedCategory() == TDM_SMSSendQueue::CustomerRemind) {
                    rows = frame->dxMD_SMSSendQueue().rowCount();
                    if (rows > 0) {
                        frame->dxMD_SMSSendQueue().first();
                        categories << frame->dxMD_SMSSendQueue().asString(QStringLiteral("vhrContent"));
                    }
                }
            }
        }
        for (int node = 0; node < frame->NodeCount(); ++node)
            if (frame->SelectNode(node), frame->SelectedCategory() == TDM_SMSSendQueue::CustomerRemind)
                break;
        frame->LoadSelectedList();
        shot(*list, "reminder-send-list");
    });
    modules.smsSending->ShowNeedSMSSendQueue(modules.shell->mainWindow().get());
    EXPECT_EQ(rows, 1) << said(script);
    ASSERT_FALSE(categories.isEmpty());
    EXPECT_TRUE(categories.first().startsWith(QStringLiteral("王芳您好，今天是护理的日子"))) << categories.first().toStdString();
    EXPECT_FALSE(english(script.texts())) << said(script);
}

// "数据备份" from the menu while the main window and its timers run: the
// backup's file dialog, its wait and the cloud offer turn the event loop
// with the database shut, and nothing that runs meanwhile meets it shut.
TEST_F(BackOfficeRoad, ABackupFromTheMenuMeetsNoShutDatabase)
{
    MessageService::Script script;
    startMainWindow();
    runMainWindowTimers();
    QStringList windows;
    QString chosen;
    std::function<void(QDialog *)> answer = [&](QDialog *w) {
        windows << QString::fromLatin1(w->metaObject()->className());
        if (auto *files = qobject_cast<QFileDialog *>(w)) {
            // The proposed name in the backup folder.
            static_cast<QDialog *>(files)->accept();
            chosen = files->selectedFiles().value(0);
        } else if (auto *cloud = qobject_cast<Tfm_UploadBackupToCloud *>(w)) {
            shot(*cloud, "cloud-upload-offer");
            // Every button of the offer lies inside a 1024x768 screen and shows its whole caption.
            EXPECT_LE(cloud->frameGeometry().width(), 1024);
            for (QPushButton *b : cloud->findChildren<QPushButton *>()) {
                // The caption with room for quotes drawn full width.
                const int needed = b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&')))
                                   + 2 * b->fontMetrics().height();
                EXPECT_GE(b->width(), needed) << b->text().toStdString();
                EXPECT_TRUE(cloud->rect().contains(b->geometry())) << b->text().toStdString();
            }
            cloud->reject();
            return;
        } else if (qobject_cast<Tfm_DisposeWaitDlg *>(w) || qobject_cast<Tfm_RemoteCallWaitResult *>(w)) {
            // A wait ends by itself.
        } else {
            w->reject();
        }
        onNextModal<QDialog>(answer);
    };
    onNextModal<QDialog>(answer);
    QString message;
    EXPECT_TRUE(modules.shell->systemWin().RunFunction(706, message)) << said(script);
    // Let every timer that was due during the backup run.
    ASSERT_TRUE(passTimersArmedSoFar(0));
    EXPECT_EQ(message, QStringLiteral("数据备份成功!")) << said(script);
    EXPECT_EQ(QFileInfo(chosen).absolutePath(), QFileInfo(m_home + QStringLiteral("DataBack/x")).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(chosen)) << windows.join('|').toStdString() << " " << said(script);
    EXPECT_FALSE(script.texts().join('|').contains(QStringLiteral("数据库连接已经断开"))) << said(script);
    EXPECT_FALSE(QFile(m_home + QStringLiteral("Log.txt")).exists()
                 && QString::fromLocal8Bit([&] {
                        QFile log(m_home + QStringLiteral("Log.txt"));
                        log.open(QIODevice::ReadOnly);
                        return log.readAll();
                    }())
                        .contains(QStringLiteral("数据库连接已经断开")));
    EXPECT_GT(local(QStringLiteral("select count(*) from BasicData_SysUser")).toInt(), 0);
}

// A class and an employee made today: the month sheet's summary counts no
// absence on the days of the month before them, nor today once today's
// class was over before they were made.
TEST_F(BackOfficeRoad, TheMonthSheetCountsNoAbsenceBeforeTheClassAndTheEmployee)
{
    MessageService::Script script;
    std::unique_ptr<AttendanceStore> classes = modules.staff->staffStores().Attendance(*modules.dao);
    AttendanceStore::ShiftClass shift = morningClass(*classes);
    classes->SetDefaultClass(shift.id);
    std::unique_ptr<EmployeeStore> employees = modules.staff->staffStores().Employees(
        [this](const QString &sql, const QString &kind) { return modules.sys->MakeNewCode(sql, kind); }, {});
    QVariantMap record = employees->NewRecord(true, 0);
    record[QStringLiteral("vhrName")] = QStringLiteral("王五");
    const int employee = employees->Save(record);
    ASSERT_GT(employee, 0);

    QStringList absences;
    onNextModal<Tfm_EmployeeMonthAttentanceSheet>([&](Tfm_EmployeeMonthAttentanceSheet *sheet) {
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->MonthBox()->count() > 0 && sheet->Sheet()->rowCount() > 0; }, 15000));
        sheet->SetView(2);
        QTableWidget *total = sheet->Total();
        // The summary is worked out on the timer's first tick.
        ASSERT_TRUE(QTest::qWaitFor([total] { return !total->findItems(QStringLiteral("王五"), Qt::MatchExactly).isEmpty(); }, 15000));
        for (int row = 0; row < total->rowCount(); ++row)
            if (total->item(row, 1) && total->item(row, 1)->text() == QStringLiteral("王五"))
                absences << (total->item(row, 6) ? total->item(row, 6)->text() : QString());
        shot(*sheet, "attendance-month-today");
    });
    QString message;
    EXPECT_TRUE(modules.shell->systemWin().RunFunction(605, message)) << message.toStdString() << said(script);
    EXPECT_EQ(absences, QStringList{QString()}) << said(script);
}

// The employee editor's lists in the shop as it is shipped: sexes,
// educations, departments and jobs to choose from.
TEST_F(BackOfficeRoad, TheEmployeeEditorsListsAreFilled)
{
    std::unique_ptr<EmployeeStore> employees = modules.staff->staffStores().Employees(
        [this](const QString &sql, const QString &kind) { return modules.sys->MakeNewCode(sql, kind); }, {});
    for (const char *top : {"性别", "学历", "部门信息", "职务信息"}) {
        PickList list;
        employees->FillBaseDataList(list, QString::fromUtf8(top));
        EXPECT_GE(list.count(), 2) << top;
    }
}

// "系统初始化" from the menu over a shop that has worked: employees with
// their default classes and card-type commission, a card with its deposit
// bill. The wizard names what it deletes before it deletes, and no row that
// stays names a row that went.
TEST_F(BackOfficeRoad, DataInitialisationLeavesNoRowNamingADeletedRow)
{
    MessageService::Script script;
    const int cardType = createCardType();
    ASSERT_GT(issueCard(cardType, QStringLiteral("8201"), 300), 0) << said(script);
    const int employee = local(QStringLiteral("select min(intID) from Employee")).toInt();
    std::unique_ptr<AttendanceStore> classes = modules.staff->staffStores().Attendance(*modules.dao);
    AttendanceStore::ShiftClass shift = morningClass(*classes);
    db().exec(QStringLiteral("insert into Attendance_EmployeeDefaultClass (intEmployeeID, intClassCategoryID) values (?, ?)"),
              {employee, shift.id});
    db().exec(QStringLiteral("insert into Member_CardTypeGainSetting (intCardTypeID, intEmployeeID, intJobID, decCreateCardGain) "
                             "values (?, ?, 0, 5)"),
              {cardType, employee});
    db().exec(QStringLiteral("insert into Card_OperateRecords (intType, intCardID, decMoney, intBillID) "
                             "select 2, intCardID, decMoney, intID from SaveMoneyBill"));
    ASSERT_EQ(DanglingReferences(db()).join('\n').toStdString(), "");

    QString confirmation;
    onNextModal<QDialog>([&](QDialog *window) {
        auto *wizard = dynamic_cast<TfrmInitDataBase *>(window);
        ASSERT_NE(wizard, nullptr) << window->metaObject()->className();
        shot(*wizard, "init-wizard");
        // "员工数据" and "会员卡有关单据" besides what is ticked at opening.
        for (QCheckBox *box : wizard->AreaBoxes())
            if (box->text() == QStringLiteral("会员卡有关单据"))
                box->setChecked(true);
        script.answer(Answer::No);  // no backup
        script.answer(Answer::Yes); // the last question
        QTest::mouseClick(wizard->btn_Next, Qt::LeftButton);
        QTest::mouseClick(wizard->btn_Next, Qt::LeftButton);
        if (wizard->isVisible())
            wizard->reject();
    });
    QString message;
    EXPECT_TRUE(modules.shell->systemWin().RunFunction(708, message)) << message.toStdString() << said(script);
    const QStringList texts = script.texts();
    ASSERT_GE(texts.size(), 3) << said(script);
    EXPECT_EQ(texts.at(texts.size() - 2), TInitDataBase::Confirmation({1, 2, 4, 3, 15}, false)) << said(script);
    EXPECT_EQ(texts.last(), QStringLiteral("数据初始化成功!")) << said(script);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Employee")).toInt(), 0);
    EXPECT_EQ(local(QStringLiteral("select count(*) from SaveMoneyBill")).toInt(), 0);
    EXPECT_EQ(DanglingReferences(db()).join('\n').toStdString(), "");
}
