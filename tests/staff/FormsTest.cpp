// The employee editor with its fingerprint frame, the employee list and the
// wage-item editor, driven offscreen over a temporary database.
#include "StaffFixture.h"
#include "staff/StaffStores.h"
#include "items/ItemStores.h"
#include "tests/devices/FakeDeviceHost.h"
#include "tests/testmain/FormDriving.h"

#include "core/gui/MessageService.h"
#include "devices/CardDataRecord.h"
#include "devices/TCardMachine.h"
#include "devices/Tdm_CardDevice.h"
#include "platform/FingerprintEnroll.h"
#include "staff/EmployeeEnrollStore.h"
#include "items/ui/TFram_BaseDataTree.h"
#include "staff/ui/TFram_EmployeeEnroll.h"
#include "staff/ui/TfrmEmployeeEdit.h"
#include "staff/ui/TfrmEmployeeList.h"
#include "staff/ui/TfrmWageItemEdit.h"
#include "staff/ui/TfrmWageItemList.h"
#include "core/widgets/TfQueryListFind.h"
#include "core/widgets/FrozenColumns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTreeWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

// Keeps what the frames asked of the fingerprint module.
class RecordingEnroll : public FingerprintEnroll
{
public:
    // One string per call with its arguments in order, so a test can compare the whole sequence
    // and also notice a call that should not have happened.
    QStringList calls;
    void BeginEnroll(int type, int owner) override { calls << QStringLiteral("begin %1 %2").arg(type).arg(owner); }
    void AssignEnroll(int type, int id, int owner) override
    {
        calls << QStringLiteral("assign %1 %2 %3").arg(type).arg(id).arg(owner);
    }
    // Worded differently from the deletion by template id below, so a test can tell which of the
    // two was used.
    void DeleteEnroll(int type, int owner) override { calls << QStringLiteral("delete owner %1 %2").arg(type).arg(owner); }
    void DeleteEnrollQuiet(int type, int id) override { calls << QStringLiteral("delete %1 %2").arg(type).arg(id); }
};

// A reader with one card in it: one of ours carrying `cardNo`, or a
// stranger's card without the record.
class OneCardReader : public TCardMachine
{
public:
    bool in = false;
    QString cardNo;
    bool CardIn() const override { return in; }
    // The reader itself is always in order, so whether a card is there depends on `in` alone.
    bool CardOK() const override { return true; }
    void PausePolling() override {}
    void ResumePolling() override {}
    // The position is ignored. An empty cardNo gives zero bytes of the asked length, which hold no
    // record; otherwise the bytes of a record with that number come back, whatever length was
    // asked for.
    QByteArray ReadData(int, int length) override
    {
        if (cardNo.isEmpty())
            return QByteArray(length, '\0');
        CardDataRecord record;
        record.CardNO = cardNo;
        return record.ToBytes(true);
    }
    // Writes and key changes do nothing, so the card stays as the test set it.
    void WriteData(int, const QByteArray &, const QByteArray &) override {}
    void ChangeKeyToSystem(const QByteArray &) override {}
    void ResumeBlankCard(const QByteArray &) override {}
    void ResumeBlankCardBySysKey() override {}
    bool ReadPassword(QString &, int) override { return false; }
    void Beep() override {}
};

} // namespace

class StaffFormsTest : public StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        m_stores = std::make_unique<StaffStores>(db());
        m_itemStores = std::make_unique<ItemStores>(db());
        // The services hold plain pointers and the fixture keeps ownership, so forms built from
        // m_services must be gone before the fixture's members are.
        m_services.stores = m_stores.get();
        m_services.itemStores = m_itemStores.get();
        m_services.uploads = &m_uploads;
        m_services.system = this;
        m_services.enroll = &m_enroll;
        m_enrollStorePtr = std::make_unique<EmployeeEnrollStore>(db());
    }
    EmployeeEnrollStore &enrollStore() { return *m_enrollStorePtr; }
    // A frame over the employee's rows whose captures answer the next ids.
    std::unique_ptr<TFram_EmployeeEnroll> frame()
    {
        // The switch is passed as a function that reads m_enrollOn when called, not as a copy of
        // its value.
        auto f = std::make_unique<TFram_EmployeeEnroll>(m_enroll, enrollStore(), [this] { return m_enrollOn; });
        // Stands in for the capture dialog. With m_nextIds at {101, 102} the first capture gives
        // 101 and the second 102; with none left the id is 0 and the capture counts as failed.
        f->RegisterFinger = [this](int, int, int &id, QWidget *) {
            id = m_nextIds.isEmpty() ? 0 : m_nextIds.takeFirst();
            return id > 0;
        };
        return f;
    }
    // Gives the stored rows as "template:finger", so "102:2" is template 102 on finger 2. The
    // order is that of Load, and the tests compare it too.
    QStringList fingerRows(int employeeId)
    {
        QStringList rows;
        for (const EmployeeEnrollStore::Row &r : enrollStore().Load(employeeId))
            rows << QStringLiteral("%1:%2").arg(r.enrollId).arg(r.enrollNo);
        return rows;
    }

    std::unique_ptr<StaffStores> m_stores;
    std::unique_ptr<ItemStores> m_itemStores;
    StaffServices m_services;
    RecordingUploadQueue m_uploads;
    RecordingEnroll m_enroll;
    std::unique_ptr<EmployeeEnrollStore> m_enrollStorePtr;
    QList<int> m_nextIds;
};

TEST_F(StaffFormsTest, CapturingAFingerTwiceStoresOnlyTheSecondAndDeletesTheFirstWhenTheFrameGoes)
{
    const int e = employee(QStringLiteral("0001"), u("王芳"));
    {
        // The frame lives in a block of its own because its destruction is part of what is tested:
        // the calls are checked only after it.
        auto f = frame();
        f->Bind(e);
        m_nextIds = {101, 102};
        f->EnrollRegisterClick(2);
        f->EnrollRegisterClick(2);
        EXPECT_TRUE(f->FingerBox(2)->isChecked());
        f->Save(e);
        EXPECT_EQ(fingerRows(e), QStringList{QStringLiteral("102:2")});
    }
    // The 2 here is the owner type, not the finger. Template 101 was replaced before it was ever
    // stored, so it goes; 102 is in use and stays. Nothing is assigned, because the employee was
    // known when the frame was bound.
    EXPECT_EQ(m_enroll.calls, QStringList{QStringLiteral("delete 2 101")});
}

TEST_F(StaffFormsTest, ReplacingTwoStoredFingersDeletesBothOldRowsAndKeepsTheirTemplatesOnlyUntilTheFrameGoes)
{
    const int e = employee(QStringLiteral("0001"), u("王芳"));
    // The values in a row are row id, employee, template and finger, so finger 2 holds 11, finger
    // 5 holds 12 and finger 7 holds 13.
    enrollStore().Replace(e, {}, {{0, e, 11, 2}, {0, e, 12, 5}, {0, e, 13, 7}});
    {
        auto f = frame();
        f->Bind(e);
        m_nextIds = {21, 22};
        f->EnrollRegisterClick(2);
        f->EnrollRegisterClick(5);
        f->Save(e);
        // 21 takes the place of 11 and 22 that of 12. The untouched 13 comes first, because the
        // replacements are new rows and not the old ones changed.
        EXPECT_EQ(fingerRows(e), QStringList({QStringLiteral("13:7"), QStringLiteral("21:2"), QStringLiteral("22:5")}));
        // Discarding after a save must not take back what was saved: 21 and 22 do not appear among
        // the deletions.
        f->Discard();
    }
    // The replaced templates go; the saved ones, old and new, survive the frame.
    EXPECT_EQ(m_enroll.calls, QStringList({QStringLiteral("delete 2 11"), QStringLiteral("delete 2 12")}));
}

TEST_F(StaffFormsTest, ANewEmployeesCapturesAreAssignedOnSaveAndCancellingLeavesNoTemplate)
{
    {
        auto f = frame();
        // Employee 0 stands for one who is not stored yet, so a capture has no owner until Save.
        f->Bind(0);
        m_nextIds = {31};
        f->EnrollRegisterClick(7);
        f->Discard();
    }
    // One deletion only, although the frame was discarded and then destroyed as well.
    EXPECT_EQ(m_enroll.calls, QStringList{QStringLiteral("delete 2 31")});
    m_enroll.calls.clear();
    const int e = employee(QStringLiteral("0002"), u("新人"));
    auto f = frame();
    f->Bind(0);
    m_nextIds = {32};
    f->EnrollRegisterClick(5);
    // The refusal must not lose the capture: the next Save, with a real id, still stores 32.
    expectRaises([&] { f->Save(0); }, u("员工不存在"));
    f->Save(e);
    // The template was captured without an owner, so saving hands it over to the new employee.
    EXPECT_EQ(m_enroll.calls, QStringList{QStringLiteral("assign 2 32 %1").arg(e)});
    EXPECT_EQ(fingerRows(e), QStringList{QStringLiteral("32:5")});
}

TEST_F(StaffFormsTest, WithEnrolmentOffTheEditorShowsNoFingerprintPanel)
{
    // Switched off before the editor is built.
    m_enrollOn = false;
    const int e = employee(QStringLiteral("0001"), u("王芳"));
    TfrmEmployeeEdit editor(m_services, TfrmEmployeeEdit::ModeEdit, e, 0);
    ASSERT_TRUE(editor.Prepare());
    // A widget in a hidden window is never visible, so without this the check on the panel would
    // pass for any setting.
    editor.show();
    EXPECT_FALSE(editor.pnlEnroll->isVisible());
    EXPECT_FALSE(editor.EnrollFrame()->Active());
    shot(editor, "employee-edit-no-fingers");
    EXPECT_EQ(editor.edtName->text(), u("王芳"));
}

TEST_F(StaffFormsTest, TheEditorStoresANewRegularEmployeeOfThePresetJobAndRefusesAnEmptyName)
{
    // The editor gets only this id as its preset and has to find the job's name for the box
    // itself.
    const int job = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (2, '00201', ?)"),
                           {u("发型师")});
    MessageService::Script script;
    // With Yes the employee is stored with status 1, regular. The Apply test answers No first and
    // gets status 0.
    script.answer(MessageService::Answer::Yes);
    TfrmEmployeeEdit editor(m_services, TfrmEmployeeEdit::ModeNew, 0, job);
    ASSERT_TRUE(editor.Prepare());
    editor.show();
    // A field has the focus only in an active window, so the test waits until the editor is really
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.edtCode->text(), QStringLiteral("0001"));
    EXPECT_EQ(editor.cmbJob->currentText(), u("发型师"));
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
    EXPECT_EQ(script.texts().last(), u("姓名不能为空！"));
    // The refusal leads the user to the field at fault, and the mode stays at new because nothing
    // was stored.
    EXPECT_TRUE(editor.edtName->hasFocus());
    EXPECT_EQ(editor.Mode(), TfrmEmployeeEdit::ModeNew);

    editor.edtName->setText(u("王芳"));
    editor.edtBirthday->setDate(QDate(1990, 5, 6));
    shot(editor, "employee-edit");
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
    EXPECT_EQ(editor.Mode(), TfrmEmployeeEdit::ModeSaved);
    const int id = editor.EmployeeId();
    ASSERT_GT(id, 0);
    // Joins four columns into one string, so a single comparison covers them all. A null in one of
    // them would make the whole result null and fail the test.
    EXPECT_EQ(scalar(QStringLiteral("select vhrName || '/' || intStatus || '/' || intJobID || '/' || dtmBirthday "
                                    "from Employee where intID=?"),
                     {id})
                  .toString(),
              u("王芳/1/%1/1990-05-06 00:00:00").arg(job));
    // The employee is queued once, by the save that succeeded; the refused click queued nothing.
    EXPECT_EQ(m_queued, QList<int>{id});
}

TEST_F(StaffFormsTest, ApplyStartsTheNextEmployeeAtOnceAndEnterMovesOn)
{
    MessageService::Script script;
    // Answers are used up in the order the questions come, so the No settles the status and the
    // Yes is left for a later question.
    script.answer(MessageService::Answer::No).answer(MessageService::Answer::Yes);
    TfrmEmployeeEdit editor(m_services, TfrmEmployeeEdit::ModeNew, 0, 0);
    ASSERT_TRUE(editor.Prepare());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.edtName->setText(u("试用生"));
    editor.edtCode->setFocus();
    QTest::keyClick(editor.edtCode, Qt::Key_Return);
    EXPECT_TRUE(editor.edtName->hasFocus());
    // Left leaves the field only from the start of the text; further in it would just move the
    // cursor.
    editor.edtName->setCursorPosition(0);
    QTest::keyClick(editor.edtName, Qt::Key_Left);
    EXPECT_TRUE(editor.edtCode->hasFocus());
    QTest::mouseClick(editor.btnApply, Qt::LeftButton);
    // Looked up by name, because the editor has already let go of the id and shows the next
    // employee: id 0, code 0002 and an empty name.
    EXPECT_EQ(scalar(QStringLiteral("select intStatus from Employee where vhrName=?"), {u("试用生")}).toInt(), 0);
    EXPECT_EQ(editor.EmployeeId(), 0);
    EXPECT_EQ(editor.edtCode->text(), QStringLiteral("0002"));
    EXPECT_TRUE(editor.edtName->text().isEmpty());
    EXPECT_EQ(editor.Mode(), TfrmEmployeeEdit::ModeNew);
}

TEST_F(StaffFormsTest, EditingAMissingEmployeeIsRefused)
{
    MessageService::Script script;
    // No employee has id 0, so Prepare reports that in a message and returns false, and the caller
    // must not go on to show the editor.
    TfrmEmployeeEdit editor(m_services, TfrmEmployeeEdit::ModeEdit, 0, 0);
    EXPECT_FALSE(editor.Prepare());
    EXPECT_EQ(script.texts(), QStringList{u("编辑时，未找到相应的数据对象！")});
}

TEST_F(StaffFormsTest, TheListDeletesAnEmployeeWithHisFingerprintsAndChangesStatuses)
{
    const int a = employee(QStringLiteral("0001"), u("王芳"), 0);
    const int b = employee(QStringLiteral("0002"), u("李娜"), 1);
    enrollStore().Replace(b, {}, {{0, b, 41, 2}});
    TfrmEmployeeList list(m_services);
    list.Prepare();
    list.show();
    ASSERT_EQ(list.List().rowCount(), 2);
    // Code, card, name and sex stay in view while the grid scrolls.
    auto *frozen = list.grdEmployees->findChild<FrozenColumns *>();
    ASSERT_NE(frozen, nullptr);
    ASSERT_NE(frozen->View(), nullptr);
    QStringList frozenTitles;
    // The frozen view shares the grid's columns and hides those that scroll, so the ones not
    // hidden are the ones that stay in view.
    for (int c = 0; c < list.grdEmployees->model()->columnCount(); ++c)
        if (!frozen->View()->isColumnHidden(c))
            frozenTitles << list.grdEmployees->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(frozenTitles, (QStringList{u("编码"), u("卡号"), u("姓名"), u("性别")}));
    // The actions work on the selected row.
    list.SelectEmployee(a);
    MessageService::Script script;
    list.actTurnNormal->trigger();
    EXPECT_EQ(script.texts().last(), u("转正 办理成功！"));
    EXPECT_EQ(scalar(QStringLiteral("select intStatus from Employee where intID=?"), {a}).toInt(), 1);
    // The selection survives the status change, so the next action hits the same employee without
    // selecting again.
    EXPECT_EQ(list.CurrentEmployeeId(), a);
    list.actDimission->trigger();
    EXPECT_EQ(list.List().asString(QStringLiteral("vhrStatus")), u("离职"));

    list.SelectEmployee(b);
    script.answer(MessageService::Answer::No);
    list.actDelete->trigger();
    // The question is still the last message after a No, so nothing was reported as done.
    EXPECT_EQ(script.shown().last().text, u("是否确定要删除员工：李娜 0002"));
    EXPECT_EQ(scalar(QStringLiteral("select bitIsDel from Employee where intID=?"), {b}).toInt(), 0);
    script.answer(MessageService::Answer::Yes);
    list.actDelete->trigger();
    EXPECT_EQ(script.texts().last(), u("删除成功！"));
    // The employee's row is only marked as deleted and disappears from the list. His fingerprint
    // rows are really removed, and the templates are deleted by owner in a single call.
    EXPECT_EQ(scalar(QStringLiteral("select bitIsDel from Employee where intID=?"), {b}).toInt(), 1);
    EXPECT_TRUE(fingerRows(b).isEmpty());
    EXPECT_EQ(m_enroll.calls, QStringList{QStringLiteral("delete owner 2 %1").arg(b)});
    EXPECT_EQ(list.List().rowCount(), 1);
    // One entry for each change that went through: a made regular, a leaving, b deleted. The
    // deletion answered with No added none.
    EXPECT_EQ(m_queued, QList<int>({a, a, b}));
}

TEST_F(StaffFormsTest, TheListOpensTheEditorWithTheSelectedJob)
{
    const int job = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (2, '00201', ?)"),
                           {u("发型师")});
    employee(QStringLiteral("0001"), u("王芳"), 1, false, job);
    employee(QStringLiteral("0002"), u("李娜"), 1, false, 0);
    TfrmEmployeeList list(m_services);
    QList<int> opened;
    // Replaces the opening of the editor, so that no window comes up, and notes the mode and the
    // preset job.
    list.OpenEditor = [&](int mode, int, int preset) { opened << mode << preset; };
    list.Prepare();
    list.show();
    QTreeWidgetItem *root = list.frmJobs->tvTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    list.frmJobs->tvTree->setCurrentItem(root->child(0));
    EXPECT_EQ(list.List().rowCount(), 1);
    list.actNew->trigger();
    // The root stands for all jobs, so both employees are listed and a new one gets the preset 0
    // instead of a job's id.
    list.frmJobs->tvTree->setCurrentItem(root);
    EXPECT_EQ(list.List().rowCount(), 2);
    list.actNew->trigger();
    // Two pairs of mode and preset: the job's id for the first click, 0 for the second.
    EXPECT_EQ(opened, QList<int>({1, job, 1, 0}));
    shot(list, "employee-list");
}

TEST_F(StaffFormsTest, TheWageItemEditorRefusesTheReservedTotalAndStoresAReward)
{
    TfrmWageItemEdit editor(m_services, TfrmWageItemEdit::ModeNew, 0);
    ASSERT_TRUE(editor.Prepare());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.edtCode->text(), QStringLiteral("001"));
    // The refusal goes through the real message box once.
    bool seen = false;
    // Set up before the click, because the box is modal and the click does not return until
    // something closes it.
    onNextModal<QWidget>([&seen](QWidget *box) {
        seen = box->windowTitle() == u("提示") && box->findChildren<QWidget *>().size() > 0;
        box->close();
    });
    // The blanks around the reserved name must not get it past the check.
    editor.edtName->setText(u(" 合计 "));
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(editor.Mode(), TfrmWageItemEdit::ModeNew);
    // From here on messages go to the script. It stays empty, so the second save went through
    // without a word.
    MessageService::Script script;
    editor.edtName->setText(u("餐补"));
    editor.cmbIsAdd->setCurrentIndex(editor.cmbIsAdd->findText(u("奖励")));
    shot(editor, "wage-item-edit");
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editor.Mode(), TfrmWageItemEdit::ModeSaved);
    // The key is given by the save; the first item in an empty table gets Item1.
    EXPECT_EQ(editor.Item().key, QStringLiteral("Item1"));
}

TEST_F(StaffFormsTest, TheWageItemListShowsStoppedItemsAloneAndStartsThemAgain)
{
    wageItem(QStringLiteral("001"), u("餐补"), 1, 10, QStringLiteral("Item1"));
    const int stopped = wageItem(QStringLiteral("002"), u("扣款"), -1, 5, QStringLiteral("Item2"), true);
    TfrmWageItemList list(m_services);
    list.Prepare();
    list.show();
    // At first only items in use are listed, so the stopped one is missing.
    ASSERT_EQ(list.List().rowCount(), 1);
    EXPECT_EQ(list.actStop->text(), u("停用(&U)"));
    // Switches to the stopped items alone, and the caption of the stop action turns to starting.
    list.actShowStop->trigger();
    ASSERT_EQ(list.List().rowCount(), 1);
    EXPECT_EQ(list.CurrentItemId(), stopped);
    EXPECT_EQ(list.actStop->text(), u("启用(&U)"));
    // The stop column is a tick box and nothing beside it.
    const int stopColumn = list.List().fieldIndex(QStringLiteral("bitIsStop"));
    // The column was looked up by field name, so the check does not depend on the order of the
    // columns.
    const QModelIndex stopCell = list.grdItems->model()->index(0, stopColumn);
    EXPECT_EQ(stopCell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(stopCell.data(Qt::DisplayRole).toString().isEmpty()) << stopCell.data().toString().toStdString();
    shot(list, "wage-item-list");
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    list.actStop->trigger();
    EXPECT_EQ(script.texts(), QStringList{u("确定启用该项目吗?")});
    // The item is in use again and so drops out of the list of stopped ones. Switching back shows
    // both.
    EXPECT_EQ(list.List().rowCount(), 0);
    list.actShowStop->trigger();
    EXPECT_EQ(list.List().rowCount(), 2);
}

TEST_F(StaffFormsTest, ACardOnTheReaderFillsTheCardNumberOrIsRefusedAndTheEventsGoBackAfterwards)
{
    OneCardReader reader;
    Tdm_CardDevice device{scriptedPwdPrompt()};
    device.Init(4, false, QString(), &reader);
    int before = 0;
    // Plays the handler that was in place before the editor opened. The editor takes the event
    // over while it lives and must put this one back when it goes.
    device.OnCardStatusChanged = [&before] { ++before; };
    m_services.cardDevice = &device;
    const int e = employee(QStringLiteral("0001"), u("王芳"));
    MessageService::Script script;
    {
        TfrmEmployeeEdit editor(m_services, TfrmEmployeeEdit::ModeEdit, e, 0);
        ASSERT_TRUE(editor.Prepare());
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        shot(editor, "employee-edit-fingers");
        reader.in = true;
        reader.cardNo = QStringLiteral("E0099");
        // The fake reader does not report changes itself, so the test gives the signal after
        // altering the card.
        device.CardStatusChanged();
        EXPECT_EQ(editor.edtEmpCardCode->text(), QStringLiteral("E0099"));
        // Without a number the reader gives zero bytes, which makes the card a stranger's. It is
        // refused, and the number read before stays in the field.
        reader.cardNo.clear();
        device.CardStatusChanged();
        EXPECT_EQ(script.texts(), QStringList{u("该卡不是本店卡.")});
        EXPECT_EQ(editor.edtEmpCardCode->text(), QStringLiteral("E0099"));
        // The earlier handler was not called for either card, as the editor still holds the event.
        EXPECT_EQ(before, 0);
    }
    device.CardStatusChanged();
    // With the editor destroyed, the next change reaches the earlier handler again.
    EXPECT_EQ(before, 1);
}

TEST_F(StaffFormsTest, TheFindDialogsConditionKeepsQuotesAsValues)
{
    employee(QStringLiteral("0001"), QStringLiteral("O'Neil"));
    employee(QStringLiteral("0002"), u("李娜"));
    TfrmEmployeeList list(m_services);
    list.Prepare();
    list.show();
    ASSERT_EQ(list.List().rowCount(), 2);
    bool found = false;
    // Registered before the action is triggered, since the dialog is modal and holds up the
    // trigger until it is closed.
    onNextModal<TfQueryListFind>([&found](TfQueryListFind *dialog) {
        dialog->ConditionGrid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The third column of the grid is the name.
        dialog->SetRowValue(0, TfQueryListFind::colName, QStringLiteral("2"));
        dialog->NameChanged(0);
        // Only part of the name, with its apostrophe: the search has to match inside the name and
        // treat the quote as an ordinary character.
        dialog->SetRowValue(0, TfQueryListFind::colValue, QStringLiteral("O'Ne"));
        dialog->Confirm();
        found = true;
    });
    list.actFind->trigger();
    // Shows that the dialog really came up and was filled in.
    EXPECT_TRUE(found);
    ASSERT_EQ(list.List().rowCount(), 1);
    EXPECT_EQ(list.List().asString(QStringLiteral("vhrName")), QStringLiteral("O'Neil"));
}
