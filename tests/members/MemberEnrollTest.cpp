/*
 * Tests the fingerprint side of a customer: the frame that keeps a row for each captured finger,
 * and the dialog that runs a capture. A fake fingerprint module writes each request down as text
 * and plays scripted captures back through its callbacks. The frame's rows carry a State, which is
 * empty for a stored finger, 1 for a new capture and 3 for a replaced one. The frame asks for
 * unwanted templates to be deleted when it is destroyed, so deletedAtEnd comes last in a test.
 */
#include "core/tools/Exceptions.h"
#include "members/ui/TFram_MemberEnroll.h"
#include "members/ui/Tfm_EnrollRegister.h"
#include "platform/FingerprintEnroll.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace quellix;

namespace {

// Keeps what the frame and the dialog asked of the fingerprint module; a
// scripted capture answers each BeginEnroll once the dialog runs.
class FakeEnroll : public FingerprintEnroll
{
public:
    QStringList calls;
    QList<std::pair<int, int>> captures;   // (status, new id; 0 = failed) per BeginEnroll
    QStringList statesShown;

    void BeginEnroll(int type, int owner) override
    {
        calls << QStringLiteral("begin %1 %2").arg(type).arg(owner);
        if (captures.isEmpty())
            return;
        const auto [status, id] = captures.takeFirst();
        // Deferred to the event loop so that the dialog is up when the answer arrives. The status
        // comes first, and its label is read before the result can change it. The bindings are
        // copied by name because C++17 lambdas can't capture structured bindings directly.
        QTimer::singleShot(0, [this, status = status, id = id] {
            if (OnStatus)
                OnStatus(status);
            if (QWidget *dialog = QApplication::activeModalWidget())
                statesShown << dialog->findChild<QLabel *>(QStringLiteral("lblState"))->text();
            if (OnEnrollResult)
                OnEnrollResult(id > 0, id);
        });
    }
    void AssignEnroll(int type, int id, int owner) override { calls << QStringLiteral("assign %1 %2 %3").arg(type).arg(id).arg(owner); }
    void DeleteEnroll(int type, int owner) override { calls << QStringLiteral("delete owner %1 %2").arg(type).arg(owner); }
    void DeleteEnrollQuiet(int type, int id) override { calls << QStringLiteral("delete %1 %2").arg(type).arg(id); }
};

class MemberEnroll : public ::testing::Test
{
protected:
    FakeEnroll enroll;
    bool usable = true;
    QList<int> nextIds;
    std::unique_ptr<TFram_MemberEnroll> frame;

    void SetUp() override
    {
        frame = std::make_unique<TFram_MemberEnroll>(enroll, [this] { return usable; });
        // Takes the place of the capture dialog: hands out the next scripted id, or 0 and false
        // when none is left.
        frame->RegisterFinger = [this](int, int, int &id, QWidget *) {
            id = nextIds.isEmpty() ? 0 : nextIds.takeFirst();
            return id > 0;
        };
    }
    // (ID, MemberID, EnrollID, EnrollNO, State; 0 for none)
    void addRow(int id, int member, int enrollId, int finger, int state)
    {
        // A State of 0 is stored as null, and rows() reads it back as 0.
        frame->dxMD_MemberEnroll().appendRecord({id, member, enrollId, finger, state ? QVariant(state) : QVariant()});
    }
    QStringList rows()
    {
        QStringList list;
        MemTable &t = frame->dxMD_MemberEnroll();
        for (t.first(); !t.eof(); t.next())
            list << QStringLiteral("%1:%2:%3").arg(t.asInteger(QStringLiteral("EnrollID"))).arg(t.asInteger(QStringLiteral("MemberID")))
                        .arg(t.asInteger(QStringLiteral("State")));
        return list;
    }
    QStringList deletedAtEnd()
    {
        enroll.calls.clear();
        // Destroying the frame is what triggers the deletions. The log was cleared first so that
        // only those remain, and the frame can't be used afterwards.
        frame.reset();
        return enroll.calls;
    }
};

TEST_F(MemberEnroll, ARecaptureReplacesTheOlderOneWhichGoesAtTheEnd)
{
    addRow(1, 10, 11, 2, 0);
    frame->Reset(10);
    EXPECT_TRUE(frame->FingerBox(2)->isChecked());
    // Finger 2 starts with template 11. The first click marks it 3 and adds 101, the second marks
    // 101 and adds 102, which alone survives the purge. The two replaced ids outlive their rows
    // and are deleted at the end.
    nextIds = {101, 102};
    frame->FingerButton(2)->click();
    frame->FingerButton(2)->click();
    EXPECT_EQ(QStringList({"11:10:3", "101:10:3", "102:10:1"}), rows());
    frame->PurgeDeleted();
    EXPECT_EQ(QStringList({"102:10:1"}), rows());
    frame->PrepareSave(10);
    EXPECT_EQ(QStringList({"delete 3 11", "delete 3 101"}), deletedAtEnd());
}

TEST_F(MemberEnroll, CancellingDeletesOnlyNewCaptures)
{
    addRow(1, 10, 11, 2, 0);
    // A capture not yet saved, with ID 0 and State 1. The click on finger 5 replaces it with 103,
    // and the cancel then drops both while the stored rows on either side stay.
    addRow(0, 10, 50, 5, 1);
    addRow(2, 10, 12, 7, 0);
    frame->Reset(10);
    nextIds = {103};
    frame->EnrollRegisterClick(5);
    frame->CancelNew();
    EXPECT_EQ(QStringList({"11:10:0", "12:10:0"}), rows());
    EXPECT_EQ(QStringList({"delete 3 50", "delete 3 103"}), deletedAtEnd());
}

TEST_F(MemberEnroll, ANewMembersFingersAreBoundOnceWhenSaved)
{
    frame->Reset(0);
    nextIds = {201, 202};
    frame->EnrollRegisterClick(5);
    frame->EnrollRegisterClick(5);
    EXPECT_TRUE(frame->HasFinger());
    try {
        frame->PrepareSave(0);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("顾客不存在"), e.message());
    }
    // The replaced row is the last one: the row before it is still bound once.
    frame->dxMD_MemberEnroll().last();
    frame->dxMD_MemberEnroll().edit();
    frame->dxMD_MemberEnroll().setValue(QStringLiteral("State"), 3);
    frame->dxMD_MemberEnroll().post();
    frame->dxMD_MemberEnroll().first();
    frame->dxMD_MemberEnroll().edit();
    frame->dxMD_MemberEnroll().setValue(QStringLiteral("State"), 1);
    frame->dxMD_MemberEnroll().post();
    enroll.calls.clear();
    frame->PrepareSave(33);
    EXPECT_EQ(QStringList({"assign 3 201 33"}), enroll.calls);
    EXPECT_EQ(QStringList({"201:33:1"}), rows());
    EXPECT_EQ(QStringList({"delete 3 202"}), deletedAtEnd());
}

TEST_F(MemberEnroll, WithoutEnrolmentTheFrameStaysInactive)
{
    usable = false;
    addRow(1, 10, 11, 2, 0);
    frame->Reset(10);
    EXPECT_FALSE(frame->Active());
    EXPECT_FALSE(frame->FingerBox(2)->isChecked());
    EXPECT_FALSE(frame->FingerButton(2)->isEnabled());
    // An id is ready, but the inactive frame doesn't take it: no row is added, and PrepareSave(0)
    // passes where an active frame with new captures raises.
    nextIds = {5};
    frame->EnrollRegisterClick(2);
    frame->CancelNew();
    frame->PurgeDeleted();
    EXPECT_NO_THROW(frame->PrepareSave(0));
    EXPECT_EQ(QStringList({"11:10:0"}), rows());
    EXPECT_FALSE(frame->HasFinger());
    EXPECT_TRUE(deletedAtEnd().isEmpty());
}

TEST_F(MemberEnroll, DeletingAMemberRemovesAllItsTemplates)
{
    EXPECT_TRUE(TFram_MemberEnroll::DeleteMemberEnroll(enroll, 9));
    EXPECT_EQ(QStringList({"delete owner 3 9"}), enroll.calls);
}

class EnrollRegister : public ::testing::Test
{
protected:
    // The time an outcome stays on show is static, shared by all dialogs, so TearDown puts 2000
    // back.
    void SetUp() override { Tfm_EnrollRegister::OutcomeShowMSec = 20; }
    void TearDown() override { Tfm_EnrollRegister::OutcomeShowMSec = 2000; }
};

TEST_F(EnrollRegister, ADuplicateStartsOverUntilAFingerIsEnrolled)
{
    FakeEnroll enroll;
    // Status 5 with a failed result makes the dialog begin again; status 4 brings template 88.
    // Only then is the old template 77 deleted and id overwritten.
    enroll.captures = {{5, 0}, {4, 88}};
    int id = 77;
    EXPECT_TRUE(Tfm_EnrollRegister::Execute(enroll, 3, 10, id));
    EXPECT_EQ(88, id);
    EXPECT_EQ(QStringList({"begin 3 10", "begin 3 10", "delete 3 77"}), enroll.calls);
    EXPECT_EQ(QStringList({"该指纹已存在", "指纹注册成功"}), enroll.statesShown);
    // The callbacks are empty on return, so the module can't call into a dialog that has gone.
    EXPECT_FALSE(enroll.OnStatus || enroll.OnEnrollResult || enroll.OnImageReceived);
}

TEST_F(EnrollRegister, EscGivesNothing)
{
    FakeEnroll enroll;
    // Queued before Execute and run by the dialog's event loop. Template 77 isn't deleted, though
    // id comes back as 0.
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            static_cast<QDialog *>(dialog)->reject();
    });
    int id = 77;
    EXPECT_FALSE(Tfm_EnrollRegister::Execute(enroll, 3, 10, id));
    EXPECT_EQ(0, id);
    EXPECT_EQ(QStringList({"begin 3 10"}), enroll.calls);
}

TEST(EnrollRegisterText, StatusCodes)
{
    // Codes 6 and 12 have no text and give an empty string.
    const QList<std::pair<int, QString>> cases = {{0, "请按指纹，进行第一次采集"}, {2, "请按指纹，进行第三次采集"}, {5, "该指纹已存在"},
                                                  {6, ""}, {11, "指纹搜索成功"}, {12, ""}};
    for (const auto &[code, text] : cases)
        EXPECT_EQ(text, Tfm_EnrollRegister::StateText(code)) << code;
}

} // namespace
