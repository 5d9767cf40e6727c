/*
 * Drives the run-parameter form, the extra pay mode dialog and the initialisation wizard through
 * their own widgets, then checks the messages shown and what ended up in the database and
 * config.ini. The fixtures build on SettingsHome, whose services, message recorder and home folder
 * the dialogs and the checks share. Where a test needs a particular answer to a question, it
 * queues it before the step that asks. Dialogs that run modally are driven by a timer set before
 * the call that opens them. Failures are provoked with triggers, refused writes or a folder in the
 * place of a file, to show that a save or a clearing happens whole or not at all.
 */
#include "SettingsFixture.h"
#include "FailWrite.h"

#include "core/tools/Exceptions.h"
#include "shell/settings/TfrmInitDataBase.h"
#include "shell/settings/TfrmRuntimeParam.h"
#include "shell/settings/Tfm_ExtraPayModeSetting.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

namespace quellix::test {

namespace {

using Answer = MessageService::Answer;

// Fixture for the run-parameter form. Its controls are reached by name, so a test can work with
// any of them without the form having a member for each.
class SettingsForm : public SettingsHome
{
protected:
    // Each call builds a new form, which takes its values from what is stored by then, so a test
    // has to prepare its rows and services first. The caller owns the form, and it is destroyed at
    // the end of the caller's scope.
    std::unique_ptr<TfrmRuntimeParam> open()
    {
        auto form = std::make_unique<TfrmRuntimeParam>(*sys, *common, services);
        form->show();
        return form;
    }
    // The result is null when the control of that name is not a T. Most tests use it unchecked, so
    // a wrong type here ends in a crash rather than in a failed expectation.
    template <class T>
    T *control(TfrmRuntimeParam &form, const char *name)
    {
        return qobject_cast<T *>(form.Control(QLatin1String(name)));
    }
};

TEST_F(SettingsForm, OpensOnTheFirstOfTwelvePages)
{
    auto form = open();
    ASSERT_EQ(form->Pages()->count(), 12);
    EXPECT_EQ(form->Pages()->tabText(0), QStringLiteral("基本参数"));
    EXPECT_EQ(form->Pages()->tabText(11), QStringLiteral("综合"));
    // Leaving the first page and then hiding and showing the same form proves that the page is
    // reset at each showing, not just when the form is built.
    form->Pages()->setCurrentIndex(5);
    form->hide();
    form->show();
    EXPECT_EQ(form->Pages()->currentIndex(), 0);
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(form->btnCancel->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(form->btnApply->text(), QStringLiteral("应用(&A)"));
}

// Every reminder rule of the cloud upload has its caption, and the stored
// one is the one chosen when the form opens.
TEST_F(SettingsForm, TheCloudUploadRulesHaveCaptionsAndTheStoredOneIsChosen)
{
    for (const int rule : {1, 2, 3}) {
        SCOPED_TRACE(rule);
        // The parameter holds the rule and the days in one text. For rule 2 it is "2,9": the
        // second radio button must be checked and the day box must read 9.
        common->SetRunParam(QStringLiteral("BKUploadToCloudParam"), QString(), QStringLiteral("%1,9").arg(rule));
        auto form = open();
        QWidget *group = form->Control(QStringLiteral("RadioGroup_BKUploadToCloud"));
        ASSERT_NE(group, nullptr);
        // The checks below rely on the buttons coming in the order of the rules, so the button at
        // index i stands for rule i + 1.
        const QList<QRadioButton *> radios = group->findChildren<QRadioButton *>();
        ASSERT_EQ(radios.size(), 3);
        for (int i = 0; i < radios.size(); ++i) {
            EXPECT_FALSE(radios[i]->text().trimmed().isEmpty()) << i;
            EXPECT_EQ(radios[i]->isChecked(), i + 1 == rule) << i;
        }
        EXPECT_EQ(control<QLineEdit>(*form, "Edit_UpdateIntevalDays")->text(), QStringLiteral("9"));
        // One picture is enough, so only the last rule takes it. The page is found by looking for
        // the one that contains the group, which keeps working when pages are reordered.
        if (rule == 3) {
            form->resize(1000, 740);
            for (int page = 0; page < form->Pages()->count(); ++page)
                if (form->Pages()->widget(page)->isAncestorOf(group))
                    form->Pages()->setCurrentIndex(page);
            shot(*form, "settings-cloud-upload");
        }
    }
}

TEST_F(SettingsForm, ApplyReportsTheRestartEveryTimeAndStaysOpen)
{
    auto form = open();
    auto *device = control<QComboBox>(*form, "C_CardDeviceType");
    ASSERT_NE(device, nullptr);
    device->setCurrentIndex(2);
    QTest::mouseClick(form->btnApply, Qt::LeftButton);
    // Nothing has changed since the first click, yet the restart message must come again, which is
    // why the same text is expected twice.
    QTest::mouseClick(form->btnApply, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList(2, QStringLiteral("系统参数已修改,需要退出本系统,重新打开才能生效")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(sys->GetCardDeviceType(), 2);
    // Cancel keeps what Apply wrote.
    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_EQ(sys->GetCardDeviceType(), 2);
}

// A save on a disk that fills at each write in turn (config.ini and the
// database): the workstation's row in config.ini, a settings row and a run
// parameter are all kept or none is, and the message says which in the
// user's words, never the program's own names of the rows.
TEST_F(SettingsForm, AFullDiskKeepsTheWholeSaveOrNoneAndSaysWhich)
{
    QUELLIX_UNDER_FAILWRITE();
    // What a filling disk refuses: the writes (a rename takes no space).
    const QString kFullDiskOps = QStringLiteral("write");
    // One value from each of the three places a save writes to. The defaulted comparison covers
    // all three, so a save that reached only one or two of them equals neither the state before
    // nor the state after.
    struct State
    {
        QString count, serviceTime, timeCheck;
        bool operator==(const State &) const = default;
    };
    auto now = [&] {
        // The run parameters are read again first, so that the comparison sees what is stored and
        // not what the failed save may have left in memory.
        common->ReloadRunParams();
        return State{ini(QStringLiteral("DBBackUp"), QStringLiteral("AutoBackUpCount")), row(925).toString(),
                     runParam(QStringLiteral("AutoCheckLocalTimeDiff"))};
    };
    // Each of the three must differ from its stored value, otherwise a lost write would go
    // unnoticed. The assertions after the counting run check this.
    auto change = [&](TfrmRuntimeParam &form) {
        control<QSpinBox>(form, "DBNEh_AutoDBBackUpCount")->setValue(7);
        control<QCheckBox>(form, "C_UseServiceTime")->setChecked(true);
        control<QCheckBox>(form, "C_AutoCheckLocalTimeDiff")->setChecked(false);
    };
    // Saved once unchanged: every row is there, as after a first save.
    {
        auto form = open();
        QTest::mouseClick(form->btnApply, Qt::LeftButton);
    }
    const State before = now();
    long calls = 0;
    {
        auto form = open();
        change(*form);
        // This run lets the save succeed and only counts its writes. The scope starts after the
        // form is opened and changed, so the count covers the writes of the save alone.
        failwrite::Scope count(home + QStringLiteral("*"));
        count.ops(kFullDiskOps).arm();
        form->BtnApplyClick();
        calls = count.count();
    }
    const State after = now();
    ASSERT_NE(after.count, before.count);
    ASSERT_NE(after.serviceTime, before.serviceTime);
    ASSERT_NE(after.timeCheck, before.timeCheck);
    ASSERT_GT(calls, 2);
    // Puts the three values back directly, without the form, so that each round starts from the
    // same state whatever the round before it kept.
    auto restore = [&] {
        IniFile(sys->GetConfigFileName()).write(QStringLiteral("DBBackUp"), QStringLiteral("AutoBackUpCount"), before.count);
        db().exec(QStringLiteral("update BasicData_SystemProfile set vhrValue=? where intID=925"), {before.serviceTime});
        common->SetRunParam(QStringLiteral("AutoCheckLocalTimeDiff"), QString(), before.timeCheck);
    };
    // Round n refuses the nth write the save makes. With 5 writes counted there would be 5 rounds,
    // each breaking the save at a different point.
    for (long n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        restore();
        ASSERT_TRUE(now() == before);
        messages->clear();
        auto form = open();
        change(*form);
        bool saved = false;
        {
            // The inner block ends the refusal before the stored values are read back and before
            // the next round restores them, since the restoring needs to write.
            failwrite::Scope full(home + QStringLiteral("*"));
            full.ops(kFullDiskOps).nth(n).arm();
            saved = form->BtnApplyClick();
        }
        const State kept = now();
        // The return value decides what is expected: a save that reports success must have stored
        // everything, and one that reports failure nothing. A refused write that the save got over
        // therefore still counts as correct.
        if (saved) {
            EXPECT_TRUE(kept == after);
            continue;
        }
        EXPECT_TRUE(kept == before) << kept.count.toStdString() << " " << kept.serviceTime.toStdString() << " "
                                    << kept.timeCheck.toStdString();
        ASSERT_EQ(shown().size(), 1);
        const QString said = shown().first();
        EXPECT_TRUE(said.startsWith(QStringLiteral("运行参数没有保存，这次的修改全部没有保存。"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("磁盘空间不足"))) << said.toStdString();
        // The folder path and config.ini are the only Latin text the message may contain. Once
        // they are taken out, a single remaining letter means that an internal name has slipped
        // through.
        QString words = said;
        words.remove(QDir::toNativeSeparators(QDir::cleanPath(home)));
        words.remove(QStringLiteral("config.ini"));
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << said.toStdString();
        // The system module remembers what was kept, not what was asked.
        EXPECT_FALSE(sys->GetUseServiceTime());
    }
}

TEST_F(SettingsForm, RefusedCheckKeepsTheFormOpenAndWritesNothing)
{
    auto form = open();
    auto *amount = control<QLineEdit>(*form, "Edit_SendSaleSMSLimitMinMoney");
    amount->setText(QStringLiteral("-5"));
    // The number of rows is taken after the bad value is typed and before the click, so the
    // comparison covers just what the refused save did.
    const int before = profileRows();
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("收银短信最小金额设置的数值不能为负")});
    EXPECT_EQ(messages->shown().value(0).caption, QStringLiteral("提示"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(profileRows(), before);
}

TEST_F(SettingsForm, OkSavesAndCloses)
{
    auto form = open();
    control<QCheckBox>(*form, "IsReadOnlyPrice")->setChecked(true);
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(row(201).toString(), QStringLiteral("1"));
}

TEST_F(SettingsForm, ReadOnlyRightWritesNothing)
{
    auto form = open();
    form->SetReadOnly();
    // Setting the box from code works even where a user could not click it, so there is a change
    // waiting when the save is tried.
    control<QCheckBox>(*form, "IsReadOnlyPrice")->setChecked(true);
    EXPECT_FALSE(form->btnOK->isEnabled());
    EXPECT_FALSE(form->btnApply->isEnabled());
    // A click on a disabled button does nothing, so the handler is called directly. This shows
    // that the handler itself refuses, not merely the button's state.
    EXPECT_FALSE(form->BtnApplyClick());
    EXPECT_FALSE(form->Control(QStringLiteral("Btn_ExtraPayModeSetting"))->isEnabled());
    EXPECT_FALSE(row(201).isValid());
}

TEST_F(SettingsForm, UntickingBothCardSplitsDisablesTheCardTypeBoxAtOnce)
{
    auto form = open();
    auto *member = control<QCheckBox>(*form, "C_DistMember");
    auto *cost = control<QCheckBox>(*form, "C_DistCostMember");
    auto *cardType = control<QCheckBox>(*form, "C_DistCardType");
    member->setChecked(true);
    EXPECT_TRUE(cardType->isEnabled());
    cardType->setChecked(true);
    // Both splits have to be off before the card type box is disabled. Ticking the member split
    // above was enough to enable it.
    member->setChecked(false);
    cost->setChecked(false);
    EXPECT_FALSE(cardType->isEnabled());
    QTest::mouseClick(form->btnApply, Qt::LeftButton);
    // Disabling the box does not clear its tick, and the tick is still saved although nobody could
    // change it at that moment.
    EXPECT_EQ(row(924).toString(), QStringLiteral("1"));
}

TEST_F(SettingsForm, PrintFormatSetsTheWidthAndCancelStoresNothing)
{
    auto form = open();
    auto *format = control<QComboBox>(*form, "C_SaleBill_DefaultPrintFMT");
    format->setCurrentIndex(format->findText(QStringLiteral("80MM打印格式")));
    // The width follows as soon as the format is chosen: the 80 mm format puts 8 into the form's
    // model. It stays there until a save, so Cancel leaves no row behind.
    EXPECT_DOUBLE_EQ(form->Model().Value(QStringLiteral("C_SaleBill_Width")).toDouble(), 8);
    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(row(501).isValid());
}

TEST_F(SettingsForm, ButtonsOfModulesNotThereSayHowItStands)
{
    auto form = open();
    QTest::mouseClick(qobject_cast<QPushButton *>(form->Control(QStringLiteral("btnVCOption"))), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton *>(form->Control(QStringLiteral("btnSaleSMSContentEdit"))), Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("无设备"), QStringLiteral("功能尚未提供")}));
}

TEST_F(SettingsForm, TemplateButtonOpensTheEditorStartUpHandsIn)
{
    QWidget *openedOver = nullptr;
    // The handler has to be set before open(), because the form is given the services when it is
    // built. It records the parent it was called with, which must be the form itself.
    services.onSaleSMSContentEditor = [&](QWidget *parent) { openedOver = parent; };
    auto form = open();
    QTest::mouseClick(qobject_cast<QPushButton *>(form->Control(QStringLiteral("btnSaleSMSContentEdit"))), Qt::LeftButton);
    EXPECT_EQ(openedOver, form.get());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(SettingsForm, SecretBoxesShowOnlyThatAValueIsSet)
{
    sys->StoreTypedICCardWritePwd(QStringLiteral("FFFFFFFFFFFF"));
    auto form = open();
    // The named control is a compound one, so the line edit has to be looked up inside it. The
    // text stays empty even when a value is stored, and only the placeholder tells that there is
    // one.
    auto *key = form->Control(QStringLiteral("C_ICCardWritePwd"))->findChild<QLineEdit *>();
    EXPECT_EQ(key->text(), QString());
    EXPECT_EQ(key->placeholderText(), QStringLiteral("已设置"));
    // From here on this local name hides the fixture's common services. The runParam call below is
    // a fixture method and is not affected.
    auto *common = form->Control(QStringLiteral("DBEditEh_CardCommonPassword"))->findChild<QLineEdit *>();
    // The spaces around the digits are typed on purpose: after Apply the box shows the trimmed
    // text, while the stored parameter passes as a password hash.
    QTest::keyClicks(common, QStringLiteral(" 1234 "));
    QTest::mouseClick(form->btnApply, Qt::LeftButton);
    EXPECT_EQ(common->text(), QStringLiteral("1234"));
    EXPECT_TRUE(TDMSys::IsPasswordHash(runParam(QStringLiteral("CardCommonPassword"))));
}

// ------------------------------------------------------------ extra pay modes

class ExtraPayModes : public SettingsHome
{
protected:
    // Writes five hidden modes in which the slot number, the name and the Index agree, so a later
    // difference between them shows what a move did. Loading comes last because the dialog works
    // from the set in memory.
    void SetUp() override
    {
        SettingsHome::SetUp();
        for (int n = 1; n <= 5; ++n)
            common->SetRunParam(QStringLiteral("PayMode_Extra_%1").arg(n), QString(),
                                QStringLiteral("Name=模式%1;Show=0;Index=%1").arg(n));
        common->LoadExtraPayModes();
    }
    // Reads the stored text of slot n. The slot is where a mode is kept, while the Index inside
    // the text is its place in the list.
    QString slot(int n) { return runParam(QStringLiteral("PayMode_Extra_%1").arg(n)); }
};

TEST_F(ExtraPayModes, MovingTheThirdUpRenumbersEveryRow)
{
    Tfm_ExtraPayModeSetting dialog(*common);
    EXPECT_FALSE(dialog.Btn_Save->isEnabled());
    // Rows count from zero, so row 2 is the third mode. Moving it up swaps it with row 1, giving
    // the names 1, 3, 2, 4, 5 while the indexes are dealt out again as 1 to 5. The selection moves
    // along, so that repeated clicks keep moving the same mode.
    dialog.Grid()->setCurrentCell(2, 2);
    dialog.Btn_OrderUp->click();
    QStringList names;
    QList<int> indexes;
    for (const auto &m : dialog.Modes()) {
        names << m.name;
        indexes << m.index;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("模式1"), QStringLiteral("模式3"), QStringLiteral("模式2"),
                                  QStringLiteral("模式4"), QStringLiteral("模式5")}));
    EXPECT_EQ(indexes, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(dialog.Btn_Save->isEnabled());
    EXPECT_EQ(dialog.Grid()->currentRow(), 1);
}

TEST_F(ExtraPayModes, MovingPastTheEndChangesNothing)
{
    Tfm_ExtraPayModeSetting dialog(*common);
    dialog.Grid()->setCurrentCell(0, 2);
    // The first row has nowhere to go. Calling the handler directly tests its own limit, whether
    // or not the button can be clicked in that position.
    dialog.Btn_OrderUpClick();
    EXPECT_FALSE(dialog.Btn_Save->isEnabled());
    EXPECT_FALSE(dialog.Modified());
}

TEST_F(ExtraPayModes, ClosingWithoutChangesAsksNothing)
{
    // The call below does not return until the dialog is closed, so the closing has to be arranged
    // beforehand. The timer fires once the dialog's own event loop is running.
    QTimer::singleShot(0, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    Tfm_ExtraPayModeSetting::ShowExtraPayModeSetting(*common, services);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(closed, 0);
}

TEST_F(ExtraPayModes, TickingAndAnsweringNoLeavesEverythingAsItWas)
{
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<Tfm_ExtraPayModeSetting *>(QApplication::activeModalWidget());
        // This assertion leaves only the lambda, not the test, as the lambda is a function of its
        // own.
        ASSERT_NE(dialog, nullptr);
        dialog->Grid()->item(0, 2)->setCheckState(Qt::Checked);
        dialog->close();
    });
    // Queued before the dialog opens, because the question comes up while the call below is still
    // running.
    messages->answer(Answer::No);
    Tfm_ExtraPayModeSetting::ShowExtraPayModeSetting(*common, services);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("确定保存对扩展支付方式的修改吗?")});
    EXPECT_EQ(slot(1), QStringLiteral("Name=模式1;Show=0;Index=1"));
    EXPECT_EQ(closed, 0);
}

TEST_F(ExtraPayModes, SavingWritesEverySlotAndEndsTheProgram)
{
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<Tfm_ExtraPayModeSetting *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Grid()->setCurrentCell(2, 2);
        dialog->Btn_OrderUpClick();
        dialog->Grid()->item(0, 2)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog->Btn_Save, Qt::LeftButton);
    });
    Tfm_ExtraPayModeSetting::ShowExtraPayModeSetting(*common, services);
    EXPECT_EQ(shown().value(1), QStringLiteral("已保存扩展支付方式的修改，重新打开软件才能生效，马上关闭软件，之后请重新打开软件"));
    EXPECT_EQ(closed, 1);
    // Reloading makes the checks below read the stored slots instead of the set in memory.
    common->ReloadRunParams();
    // A move changes the Index and not the slot. Row 0 is still slot 1 after the move, so it gets
    // the tick; slot 3 now says Index=2 and slot 2 says Index=3.
    EXPECT_TRUE(slot(1).contains(QStringLiteral("Show=1"), Qt::CaseInsensitive));
    EXPECT_TRUE(slot(3).contains(QStringLiteral("Index=2"), Qt::CaseInsensitive));
    EXPECT_TRUE(slot(2).contains(QStringLiteral("Index=3"), Qt::CaseInsensitive));
}

TEST_F(ExtraPayModes, AFailedWriteKeepsEverySlotAndTheSetInMemory)
{
    // The move changes slots 2 and 3, so refusing slot 3 alone could leave slot 2 renumbered if
    // the save were not one unit. The key is spelt in lower case because SQLite's comparison
    // respects case and the trigger has to match the stored key.
    db().exec(QStringLiteral("create trigger refuse_slot3 before update on BasicData_SystemProfile "
                             "when new.vhrKey='paymode_extra_3' begin select raise(abort, 'refused'); end"));
    Tfm_ExtraPayModeSetting dialog(*common);
    dialog.Grid()->setCurrentCell(2, 2);
    dialog.Btn_OrderUpClick();
    EXPECT_THROW(dialog.SaveModes(), Exception);
    common->ReloadRunParams();
    EXPECT_EQ(slot(1), QStringLiteral("Name=模式1;Show=0;Index=1"));
    EXPECT_EQ(slot(2), QStringLiteral("Name=模式2;Show=0;Index=2"));
    EXPECT_EQ(common->PayModeExtra().rowCount(), 5);
    // A new dialog is filled from the set in memory. Finding mode 2 still in second place shows
    // that the failed order did not get into it.
    EXPECT_EQ(Tfm_ExtraPayModeSetting(*common).Modes().value(1).name, QStringLiteral("模式2"));
}

// ------------------------------------------------------------ initialisation

class InitWizard : public SettingsHome
{
protected:
    // The code also serves as the name. Passing a null guid makes an employee without a key, which
    // the tests of the upload queue need.
    void addEmployee(const QString &code, const QVariant &guid)
    {
        db().exec(QStringLiteral("insert into Employee (vhrCode, vhrName, uGUID) values (?, ?, ?)"), {code, code, guid});
    }
    int count(const QString &table)
    {
        // A table name cannot be bound as a parameter, so it is joined into the text. Pass only
        // fixed names.
        return db().scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
    int queued(const QString &tag)
    {
        return db().scalar(QStringLiteral("select count(*) from sys_UploadRecordsQueue where vhrTable=? and intAction=2"), {tag}).toInt();
    }
};

TEST_F(InitWizard, OpensWithTheFourAreasTickedAndSelectAllLeavesTheServerOption)
{
    TfrmInitDataBase wizard(*sys, *common);
    QStringList ticked;
    for (QCheckBox *box : wizard.AreaBoxes())
        if (box->isChecked())
            ticked << box->text();
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("前台收银"), QStringLiteral("库房管理"), QStringLiteral("店内收支"),
                                   QStringLiteral("员工数据")}));
    QTest::mouseClick(wizard.btn_SelAll, Qt::LeftButton);
    for (QCheckBox *box : wizard.AreaBoxes())
        EXPECT_TRUE(box->isChecked());
    // The server option is not one of the area boxes, so selecting all areas must leave it alone;
    // it has to be ticked deliberately.
    EXPECT_FALSE(wizard.CheckBox_ClearDataFromSvr->isChecked());
    EXPECT_EQ(wizard.AreaBoxes().size(), 15);
}

TEST_F(InitWizard, WithoutTheServerOptionEmployeesGoAndNothingIsQueued)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("0123456789ABCDEF"));
    TfrmInitDataBase wizard(*sys, *common);
    wizard.show();
    // Only the backup question gets a queued answer. The confirmation that follows is left to the
    // default answer, which lets the clearing go on.
    messages->answer(Answer::No);
    QTest::mouseClick(wizard.btn_Next, Qt::LeftButton);
    EXPECT_EQ(wizard.Step(), 2);
    EXPECT_EQ(wizard.btn_Next->text(), QStringLiteral("开始初始化"));
    QTest::mouseClick(wizard.btn_Next, Qt::LeftButton);
    // The area numbers follow the order of the boxes, not their numeric order: the staff data is
    // area 3 but comes last.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否备份数据库?"), TInitDataBase::Confirmation({1, 2, 4, 3}, false),
                                    QStringLiteral("数据初始化成功!")}));
    EXPECT_EQ(wizard.Step(), 3);
    EXPECT_EQ(count(QStringLiteral("Employee")), 0);
    // This employee has a key and would be queued with the server option on, so the zero comes
    // from the option being off.
    EXPECT_EQ(queued(QStringLiteral("employee")), 0);
    EXPECT_EQ(wizard.progress->maximum(), 4);
    EXPECT_FALSE(QDir(home).entryList({QStringLiteral("Init*")}).size());
}

TEST_F(InitWizard, AnsweringNoToTheLastQuestionDeletesNothing)
{
    addEmployee(QStringLiteral("E1"), QVariant());
    TfrmInitDataBase wizard(*sys, *common);
    wizard.show();
    // The answers are used in order: the first declines the backup and the second refuses the
    // deletion. The wizard then stays on step 2 with its button enabled, so the user can try
    // again.
    messages->answer(Answer::No).answer(Answer::No);
    QTest::mouseClick(wizard.btn_Next, Qt::LeftButton);
    QTest::mouseClick(wizard.btn_Next, Qt::LeftButton);
    EXPECT_EQ(shown().value(1), TInitDataBase::Confirmation({1, 2, 4, 3}, false));
    EXPECT_EQ(wizard.Step(), 2);
    EXPECT_TRUE(wizard.btn_Next->isEnabled());
    EXPECT_EQ(count(QStringLiteral("Employee")), 1);
}

TEST_F(InitWizard, WithTheServerOptionEachKeyedEmployeeIsQueuedOnce)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("0123456789ABCDEF"));
    // Without a key there is nothing to queue, so this employee is deleted like the other but
    // leaves no entry: two employees, one entry.
    addEmployee(QStringLiteral("E2"), QVariant());
    TInitDataBase init(*sys, *common);
    init.Run({3, TInitDataBase::ServerOptionTag}, true);
    EXPECT_EQ(queued(QStringLiteral("employee")), 1);
    EXPECT_EQ(count(QStringLiteral("Employee")), 0);
    // Running again over the same server rows queues nothing twice.
    addEmployee(QStringLiteral("E1"), QStringLiteral("0123456789ABCDEF"));
    init.Run({3}, true);
    EXPECT_EQ(queued(QStringLiteral("employee")), 1);
}

TEST_F(InitWizard, EveryAreaRunsOverEveryTableTheProgramHas)
{
    TInitDataBase init(*sys, *common);
    QList<int> all;
    for (const auto &area : TInitDataBase::Areas())
        all << area.number;
    int statements = 0;
    TInitDataBase::Progress progress;
    // The hook runs after each statement, so equal counts at the end mean that the run over all
    // areas left out no statement of the list.
    progress.after = [&statements](const InitStatement &) { ++statements; };
    EXPECT_NO_THROW(init.Run(all, true, progress));
    EXPECT_EQ(statements, TInitDataBase::Statements().size());
}

// The day tables lose the figures of what an area deleted and keep the
// others: after the sales go, the day's sale figures and the cards'
// consumption are gone while the deposits stay, and the day's totals are
// worked out again from what is left.
TEST_F(InitWizard, TheDayFiguresOfAClearedAreaGoWithIt)
{
    const QString day = QStringLiteral("2024-03-02 00:00:00");
    // The amounts are chosen to add up: 100 under item 1 and 50 under item 20 make the 150 under
    // items 191 and 35. Clearing the sales takes the 100 away, so both must come down to 50.
    for (const auto &[item, value] : {std::pair{1, 100.0}, std::pair{20, 50.0}, std::pair{101, 100.0}, std::pair{111, 50.0},
                                      std::pair{191, 150.0}, std::pair{33, 100.0}, std::pair{35, 150.0}})
        db().exec(QStringLiteral("insert into Business_Day (dtmDate, intItemID, decValue) values (?, ?, ?)"), {day, item, value});
    // Card 1 has a deposit as well as consumption, card 2 only consumption. Clearing the sales
    // must therefore keep card 1's row with 50 and 0, and remove card 2's row, which has nothing
    // left to tell.
    db().exec(QStringLiteral("insert into Card_DayOperateHistory (dtmDate, intCardID, decFundMoney, decConsumeMoney) values (?, 1, 50, 60)"),
              {day});
    db().exec(QStringLiteral("insert into Card_DayOperateHistory (dtmDate, intCardID, decConsumeMoney) values (?, 2, 40)"), {day});
    for (const char *table : {"Item_DayTurnover", "Empl_DayItemTurnover", "Empl_DayTurnoverTotal"})
        db().exec(QStringLiteral("insert into %1 default values").arg(QLatin1String(table)));

    TInitDataBase init(*sys, *common);
    init.Run({1}, false);
    for (const char *table : {"Item_DayTurnover", "Empl_DayItemTurnover", "Empl_DayTurnoverTotal"})
        EXPECT_EQ(count(QLatin1String(table)), 0) << table;
    // An invalid result means that the day has no such row any more, which the checks below tell
    // apart from a figure that was worked out again.
    const auto figure = [&](int item) {
        return db().scalar(QStringLiteral("select decValue from Business_Day where dtmDate=? and intItemID=?"), {day, item});
    };
    EXPECT_FALSE(figure(1).isValid());
    EXPECT_FALSE(figure(101).isValid());
    EXPECT_DOUBLE_EQ(figure(20).toDouble(), 50);
    EXPECT_DOUBLE_EQ(figure(111).toDouble(), 50);
    EXPECT_DOUBLE_EQ(figure(191).toDouble(), 50);
    EXPECT_DOUBLE_EQ(figure(33).toDouble(), 0);
    EXPECT_DOUBLE_EQ(figure(35).toDouble(), 50);
    EXPECT_EQ(count(QStringLiteral("Card_DayOperateHistory")), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select decFundMoney from Card_DayOperateHistory where intCardID=1")).toDouble(), 50);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select decConsumeMoney from Card_DayOperateHistory where intCardID=1")).toDouble(), 0);

    // The card bills going takes the deposits and the last of the history.
    init.Run({15}, false);
    // This run continues from what the first one left, so the order of the two matters: with the
    // sales already gone, the 50 of deposits was all that item 191 still held.
    EXPECT_FALSE(figure(20).isValid());
    EXPECT_FALSE(figure(191).isValid());
    EXPECT_EQ(count(QStringLiteral("Card_DayOperateHistory")), 0);
    // Everything of that day was of the areas cleared: only zero totals remain.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Business_Day where ifnull(decValue, 0) <> 0")).toInt(), 0);
}

TEST_F(InitWizard, AFailingStatementLeavesTheDatabaseAsItWas)
{
    // A row in a second table, so that the checks after the failure cover more than the table
    // whose deletion was refused.
    db().exec(QStringLiteral("insert into GainItem (intEmployeeID, intItemID) values (1, 1)"));
    addEmployee(QStringLiteral("E1"), QVariant());
    // The trigger fires for each row deleted, so it needs the employee added above: with an empty
    // table nothing would be refused and Run would not throw.
    db().exec(QStringLiteral("create trigger refuse_employee before delete on Employee begin select raise(abort, 'refused'); end"));
    TInitDataBase init(*sys, *common);
    EXPECT_THROW(init.Run({3}, false), Exception);
    EXPECT_EQ(count(QStringLiteral("GainItem")), 1);
    EXPECT_EQ(count(QStringLiteral("Employee")), 1);
}

TEST_F(InitWizard, BackupIsNamedByTheBusinessClock)
{
    TfrmInitDataBase wizard(*sys, *common);
    messages->answer(Answer::Yes);
    wizard.btn_NextClick();
    // The name is made from the date and time of the business clock, here 2024-03-03 at 14:05, and
    // the ending is that of a compressed backup.
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("Init20240303 1405.mdbbkz")));
    EXPECT_EQ(wizard.title->text(), QStringLiteral("数据备份成功"));
    EXPECT_EQ(wizard.Step(), 2);
    EXPECT_TRUE(db().isOpen());
}

TEST_F(InitWizard, AFailedBackupStaysOnTheFirstStepAndSaysSo)
{
    // With compression off the backup gets the ending .mdbbak, and the folder made below must have
    // exactly that name to be in the way.
    common->SetRunParam(QStringLiteral("BackupPackageZip"), QString(), QStringLiteral("0"));
    // A folder where the backup file should go makes the copy fail.
    QDir().mkpath(home + QStringLiteral("Init20240303 1405.mdbbak"));
    TfrmInitDataBase wizard(*sys, *common);
    messages->answer(Answer::Yes);
    wizard.btn_NextClick();
    // A failed backup must not lead on to the clearing, so the wizard keeps its first step and its
    // button text, and the backup can be tried again.
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_EQ(wizard.title->text(), QStringLiteral("数据备份"));
    EXPECT_EQ(shown().value(1), QStringLiteral("数据备份失败"));
    EXPECT_TRUE(wizard.btn_Next->isEnabled());
    EXPECT_EQ(wizard.btn_Next->text(), QStringLiteral("下一步"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Employee")).toInt(), 0);
}

// Every page with the rows its folders contributed, for a look at the form.
TEST_F(SettingsForm, Pictures)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOT_DIR");
    // The pictures are for people to look at and check nothing, so an ordinary run without the
    // folder variable skips them.
    if (dir.isEmpty())
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    auto form = open();
    form->resize(1000, 740);
    for (int page = 0; page < form->Pages()->count(); ++page) {
        form->Pages()->setCurrentIndex(page);
        // The page lays itself out from posted requests.
        QCoreApplication::sendPostedEvents();
        // The page number is padded to two digits, from RuntimeParam00.png to RuntimeParam11.png
        // for the twelve pages, so the files sort in page order.
        form->grab().save(QDir(dir).filePath(QStringLiteral("RuntimeParam%1.png").arg(page, 2, 10, QLatin1Char('0'))));
    }
}

} // namespace

} // namespace quellix::test
