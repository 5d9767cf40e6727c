/*
 * Drives the finger enrolment dialog, and once its bare frame, against a fake fingerprint module
 * and the UserEnroll table, then compares both. A capture takes an id from the fake, saving writes
 * rows for the fixture's user, and the end of the session turns ids still pending into deleted
 * ones. The fake belongs to the fixture, so its record can still be read once the dialog is gone.
 */
#include "DeskFixture.h"

#include "core/tools/Exceptions.h"
#include "shell/desk/IUserEnrollment.h"
#include "shell/desk/TDM_UserEnroll.h"
#include "shell/desk/TFram_UserEnroll.h"
#include "tests/testmain/FormDriving.h"
#include "shell/desk/TfrmUserEnrollReg.h"

#include <QCheckBox>
#include <QPushButton>

#include <set>

namespace quellix::test {
namespace {

// The fingerprint module as the screen sees it: captures hand out new ids,
// the session deletes what is still pending when it ends.
class FakeEnrollment : public IUserEnrollment
{
public:
    void BeginEnrollSession(int kind) override { sessionKind = kind; }
    void AddPendingEnroll(int id) override { pending.insert(id); }
    void RemovePendingEnroll(int id) override { pending.erase(id); }
    void EndEnrollSession() override
    {
        // Adds to what earlier sessions deleted, and pending is then emptied, so ending a session
        // twice deletes nothing new.
        deleted.insert(pending.begin(), pending.end());
        pending.clear();
    }
    void AssignEnroll(int, int enrollId, int ownerId) override { assigned << QPair<int, int>(enrollId, ownerId); }
    // The first capture of a test returns 100 and the second 101; the ids passed to store() stay
    // below that, so old and new cannot be confused.
    int CaptureEnroll(int, int, QWidget *) override { return nextId++; }

    int sessionKind = 0;
    int nextId = 100;
    std::set<int> pending;
    std::set<int> deleted;
    QList<QPair<int, int>> assigned;
};

class UserEnrollTest : public ShellHome
{
protected:
    void SetUp() override
    {
        ShellHome::SetUp();
        fingerprint.ready = true;
        sys->SetEnrollEnabled(true);
        user = addUser(QStringLiteral("收银"), QStringLiteral("1"));
    }
    void store(int enrollId, int finger)
    {
        db().exec(QStringLiteral("insert into UserEnroll (intUserID, intEnrollID, intEnrollNO) values (?, ?, ?)"),
                  {user, enrollId, finger});
    }
    QList<QPair<int, int>> stored()
    {
        QList<QPair<int, int>> out;
        // The pairs keep the order in which Load returns the rows, and the list comparisons in the
        // tests depend on it.
        for (const TDM_UserEnroll::Row &r : TDM_UserEnroll(db()).Load(user))
            out << QPair<int, int>(r.enrollId, r.enrollNo);
        return out;
    }
    FakeEnrollment enrollment;
    int user = 0;
};

TEST_F(UserEnrollTest, CapturingAFingerTwiceStoresTheSecond)
{
    {
        TfrmUserEnrollReg dialog(*sys, enrollment, sysUser->Enrolls(), user);
        EXPECT_EQ(enrollment.sessionKind, 1);
        EXPECT_FALSE(dialog.Frame()->FingerBox(2)->isChecked());
        dialog.Frame()->FingerButton(2)->click();
        // The first click captured id 100 and this one captures 101 for the same finger. Only 101
        // may be stored, while 100 has to stay pending so that the session's end deletes it.
        dialog.Frame()->FingerButton(2)->click();
        EXPECT_TRUE(dialog.Frame()->FingerBox(2)->isChecked());
        dialog.show();
        test::shot(dialog, "user-enroll");
        dialog.Confirm();
    }
    EXPECT_EQ(stored(), (QList<QPair<int, int>>{{101, 2}}));
    EXPECT_EQ(enrollment.deleted, (std::set<int>{100}));
}

TEST_F(UserEnrollTest, ReCapturingEnrolledFingersReplacesTheirRows)
{
    store(7, 2);
    store(8, 5);
    store(9, 7);
    {
        TfrmUserEnrollReg dialog(*sys, enrollment, sysUser->Enrolls(), user);
        EXPECT_TRUE(dialog.Frame()->FingerBox(5)->isChecked());
        dialog.Frame()->Capture(2);
        dialog.Frame()->Capture(5);
        dialog.Confirm();
    }
    // Fingers 2 and 5 swap ids 7 and 8 for 100 and 101; finger 7 was not captured again and keeps
    // id 9.
    EXPECT_EQ(stored(), (QList<QPair<int, int>>{{9, 7}, {100, 2}, {101, 5}}));
    EXPECT_EQ(enrollment.deleted, (std::set<int>{7, 8}));
}

TEST_F(UserEnrollTest, CancellingKeepsTheStoredEnrolmentsAndDropsTheCaptures)
{
    store(7, 2);
    {
        TfrmUserEnrollReg dialog(*sys, enrollment, sysUser->Enrolls(), user);
        dialog.Frame()->Capture(2);
        dialog.btnCancel->click();
    }
    EXPECT_EQ(stored(), (QList<QPair<int, int>>{{7, 2}}));
    // The unsaved capture goes, but id 7 must not be deleted because its row is still stored.
    EXPECT_EQ(enrollment.deleted, (std::set<int>{100}));
}

TEST_F(UserEnrollTest, SavingWithoutCapturesWritesNothing)
{
    {
        TfrmUserEnrollReg dialog(*sys, enrollment, sysUser->Enrolls(), user);
        dialog.Confirm();
    }
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(enrollment.deleted.empty());
}

TEST_F(UserEnrollTest, ANewUserGetsHisCapturesWhenSaved)
{
    TFram_UserEnroll frame(*sys, enrollment, sysUser->Enrolls());
    frame.LoadUser(0);
    frame.Capture(7);
    // Without a user id the save is refused, yet the capture has to survive the exception for the
    // next call to store it.
    EXPECT_THROW(frame.SaveEnrolments(0), Exception);
    frame.SaveEnrolments(user);
    EXPECT_EQ(enrollment.assigned, (QList<QPair<int, int>>{{100, user}}));
    EXPECT_EQ(stored(), (QList<QPair<int, int>>{{100, 7}}));
}

TEST_F(UserEnrollTest, WithoutAReaderNothingIsOffered)
{
    fingerprint.ready = false;
    TfrmUserEnrollReg dialog(*sys, enrollment, sysUser->Enrolls(), user);
    EXPECT_FALSE(dialog.Frame()->Active());
    EXPECT_FALSE(dialog.Frame()->FingerButton(2)->isEnabled());
    // Called directly because a disabled button ignores click(); Capture itself must do nothing
    // without a reader.
    dialog.Frame()->Capture(2);
    dialog.Confirm();
    EXPECT_TRUE(stored().isEmpty());
}

} // namespace
} // namespace quellix::test
