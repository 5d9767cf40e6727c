// Log-in by fingerprint on the simulated reader, from the capture in the
// enrolment dialog to the log-in window finding its owner.
#include "tests/data_access/RecordingUploadQueue.h"
#include "DaoCommonAdapter.h"
#include "ShellFixture.h"
#include "data_access/Tdm_DAO.h"
#include "devices/Tdm_Enroll.h"
#include "tests/devices/FakeDeviceHost.h"
#include "members/ui/Tfm_EnrollRegister.h"
#include "platform/SimulatedFingerprintEngine.h"
#include "platform/TEnrollDriver_Biokey.h"
#include "shell/Tloginfrm.h"
#include "tests/testmain/TestText.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace quellix::test {
namespace {

class FingerprintLogin : public ShellHome
{
protected:
    void SetUp() override
    {
        ShellHome::SetUp();
        daoCommon = std::make_unique<DaoCommonAdapter>(*common);
        dao = std::make_unique<Tdm_DAO>(db(), *daoCommon, uploads);
        engine = std::make_unique<SimulatedFingerprintEngine>(m_home + QStringLiteral("FingerSim"));
        driver = std::make_unique<TEnrollDriver_Biokey>(*engine);
        // Member templates are numbered by the chain's server.
        chain.enrollSave = [next = 500](int, int, int, const QString &, const QString &) mutable { return next++; };
        enroll = std::make_unique<Tdm_Enroll>(*dao, chain, deviceServices);
        enroll->SetDriver(driver.get());
        remakeShell(*sysUser, *enroll);
        sys->SetEnrollEnabled(true);
        systemPrompts.driverAttached = [this] { return enroll->HasDriver(); };
        Tfm_EnrollRegister::OutcomeShowMSec = 10;
    }
    void TearDown() override
    {
        Tfm_EnrollRegister::OutcomeShowMSec = 2000;
        remakeShell(*sysUser, fingerprint);
        enroll.reset();
        driver.reset();
        engine.reset();
        dao.reset();
        daoCommon.reset();
        ShellHome::TearDown();
    }

    // The capture dialog as the user screens open it, the finger pressed
    // three times once it shows.
    int captureInDialog(int kind, int owner, const QString &finger)
    {
        onNextModal([this, finger](QWidget *) {
            for (int i = 0; i < 3; ++i)
                engine->Press(finger);
        });
        int enrollId = 0;
        return Tfm_EnrollRegister::Execute(*enroll, kind, owner, enrollId) ? enrollId : 0;
    }

    std::unique_ptr<DaoCommonAdapter> daoCommon;
    test::RecordingUploadQueue uploads;
    std::unique_ptr<Tdm_DAO> dao;
    std::unique_ptr<SimulatedFingerprintEngine> engine;
    std::unique_ptr<TEnrollDriver_Biokey> driver;
    test::FakeEnrollRemote chain;
    test::FakeDeviceServices deviceServices;
    std::unique_ptr<Tdm_Enroll> enroll;
};

TEST_F(FingerprintLogin, AUsersEnrolledFingerLogsHimIn)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    const int enrollId = captureInDialog(1, 0, QStringLiteral("zhang-index"));
    ASSERT_NE(enrollId, 0);
    enroll->AssignEnroll(1, enrollId, user);

    Tloginfrm login(*sys, *shell);
    login.show();
    QApplication::processEvents();
    EXPECT_TRUE(login.imgFingerprint->isVisible());
    engine->Press(QStringLiteral("zhang-index"));
    ASSERT_TRUE(waitFor([&] { return login.result() == QDialog::Accepted; }));
    EXPECT_EQ(sys->User().ID(), QString::number(user));
}

TEST_F(FingerprintLogin, AnUnknownFingerOrAMembersFingerFindsNobody)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    // A member whose id happens to be the user's: his finger is no key.
    ASSERT_NE(captureInDialog(3, user, QStringLiteral("member-thumb")), 0);

    Tloginfrm login(*sys, *shell);
    login.show();
    QApplication::processEvents();
    engine->Press(QStringLiteral("member-thumb"));
    ASSERT_TRUE(waitFor([&] { return !shown().isEmpty(); }));
    EXPECT_EQ(shown().last(), u("没有找到对应的指纹身份"));
    engine->Press(QStringLiteral("stranger"));
    ASSERT_TRUE(waitFor([&] { return shown().size() == 2; }));
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_NE(sys->User().ID(), QString::number(user));
}

// While a window of the dialog's (a message, a prompt) is in front of it, a
// finger laid on the reader logs nobody in under that window.
TEST_F(FingerprintLogin, AFingerActsOnlyWhileTheDialogIsInFront)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    const int enrollId = captureInDialog(1, 0, QStringLiteral("zhang-index"));
    ASSERT_NE(enrollId, 0);
    enroll->AssignEnroll(1, enrollId, user);

    Tloginfrm login(*sys, *shell);
    login.show();
    QApplication::processEvents();
    // The finds the reader hands the dialog, counted as they arrive.
    int finds = 0;
    const std::function<void(int)> dialogs = enroll->OnSearchFound;
    enroll->OnSearchFound = [&finds, dialogs](int owner) {
        ++finds;
        dialogs(owner);
    };
    {
        QDialog box(&login);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == &box; }));
        engine->Press(QStringLiteral("zhang-index"));
        ASSERT_TRUE(waitFor([&] { return finds == 1; }));
        EXPECT_NE(login.result(), QDialog::Accepted);
        EXPECT_NE(sys->User().ID(), QString::number(user));
    }
    engine->Press(QStringLiteral("zhang-index"));
    ASSERT_TRUE(waitFor([&] { return login.result() == QDialog::Accepted; }));
    EXPECT_EQ(sys->User().ID(), QString::number(user));
}

// The finger tool's requests as a person's acts at the reader: a press with
// the cable out reaches nobody, a smudged press is a poor one, and a clean
// press once the cable is back logs the user in.
TEST_F(FingerprintLogin, TheToolsUnpluggedAndSmudgedPressesLogNobodyIn)
{
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("right"));
    const int enrollId = captureInDialog(1, 0, QStringLiteral("zhang-index"));
    ASSERT_NE(enrollId, 0);
    enroll->AssignEnroll(1, enrollId, user);

    Tloginfrm login(*sys, *shell);
    login.show();
    QApplication::processEvents();
    engine->StartWatching(10);
    const QString folder = engine->folder();
    const QString request = folder + QStringLiteral("/press");
    SimulatedFingerprintEngine::SetPlugged(folder, false);
    EXPECT_FALSE(SimulatedFingerprintEngine::Plugged(folder));
    SimulatedFingerprintEngine::RequestPress(folder, QStringLiteral("zhang-index"));
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(request); }));
    SimulatedFingerprintEngine::SetPlugged(folder, true);
    SimulatedFingerprintEngine::RequestPress(folder, QStringLiteral("zhang-index"), true);
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(request); }));
    QApplication::processEvents();
    EXPECT_NE(login.result(), QDialog::Accepted);
    SimulatedFingerprintEngine::RequestPress(folder, QStringLiteral("zhang-index"));
    ASSERT_TRUE(waitFor([&] { return login.result() == QDialog::Accepted; }));
    EXPECT_EQ(sys->User().ID(), QString::number(user));
}

// The note on the administrator's empty password is shown only while he has
// none.
TEST_F(FingerprintLogin, TheAdministratorsEmptyPasswordNoteGoesOnceHeHasOne)
{
    const auto noteShown = [this] {
        Tloginfrm login(*sys, *shell);
        login.show();
        QApplication::processEvents();
        for (QLabel *label : login.findChildren<QLabel *>())
            if (label->text().contains(u("缺省密码为空")))
                return label->isVisible();
        return false;
    };
    EXPECT_TRUE(noteShown());
    sysUser->SetPassword(11, QStringLiteral("Admin-1"));
    EXPECT_FALSE(noteShown());
}

} // namespace
} // namespace quellix::test
