// The fingerprint module on the simulated reader: the driver's enrolment,
// verification and search rules, the enrolment service's storage and
// sessions, and the member template synchronisation with the stand-in
// server.
#include "devices/EnrollTemplateSync.h"
#include "FakeDeviceHost.h"
#include "devices/Tdm_Enroll.h"
#include "devices/ui/Tfm_SyncEnrollData.h"
#include "core/gui/MessageService.h"
#include "platform/SimulatedFingerprintEngine.h"
#include "platform/TEnrollDriver_Biokey.h"
#include "tests/data_access/DaoFixture.h"
#include "tests/remote/CallFixture.h"
#include "tests/testmain/TestText.h"

#include "core/data/Tvx_XMLTools.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <algorithm>

namespace quellix::test {
namespace {

// These are the values kept in EnrollData.intType; some queries below write them as plain 2 and 3.
constexpr int kUserKind = 1;
constexpr int kEmployeeKind = 2;
constexpr int kMemberKind = 3;

// The service over a fresh database and a reader of its own; the chain's
// server is a recorder that numbers member templates from 500.
class FingerTest : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        ASSERT_TRUE(m_fingers.isValid());
        engine = std::make_unique<SimulatedFingerprintEngine>(m_fingers.path());
        driver = std::make_unique<TEnrollDriver_Biokey>(*engine);
        // An attempt is noted in saved before the refusal is considered, so a refused save still
        // shows up there but uses no id and leaves no template.
        remote.enrollSave = [this](int id, int type, int owner, const QString &templ, const QString &) {
            saved << QStringLiteral("%1/%2/%3").arg(id).arg(type).arg(owner);
            if (refuseSave)
                throw Exception(QStringLiteral("服务器拒绝"));
            serverTemplates << templ;
            return nextServerId++;
        };
        remote.freeIdentityEnroll = [this](int type, int owner) { calls << QStringLiteral("free %1/%2").arg(type).arg(owner); };
        remote.freeSpecifyEnroll = [this](int type, int id) { calls << QStringLiteral("drop %1/%2").arg(type).arg(id); };
        remote.updateEnrollIdentity = [this](int type, int id, int owner) {
            calls << QStringLiteral("bind %1/%2/%3").arg(type).arg(id).arg(owner);
        };
        enroll = std::make_unique<Tdm_Enroll>(*m_dao, remote, deviceServices);
        enroll->OnStatus = [this](int code) { statuses << code; };
        enroll->OnEnrollResult = [this](bool ok, int id) { results << qMakePair(ok, id); };
        enroll->OnSearchFound = [this](int owner) { found << owner; };
        enroll->OnVerifyResult = [this](bool matched) { verified << matched; };
        // The driver is set last, once the handlers are in place, because setting it starts the
        // reader, which can fail with an exception.
        enroll->SetDriver(driver.get());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of building, since the service uses the driver and the
        // driver is built on the engine; the database goes last.
        enroll.reset();
        driver.reset();
        engine.reset();
        DaoTest::TearDown();
    }

    // Three presses of one finger for an owner; the new enrolment id, 0 when
    // none was stored.
    int enrol(int kind, int owner, const QString &finger)
    {
        results.clear();
        enroll->BeginEnroll(kind, owner);
        for (int i = 0; i < 3; ++i)
            engine->Press(finger);
        // The result is read straight after the third press, without waiting, because enrolment
        // results arrive while Press runs. A missing result and a failed one both give 0.
        return results.isEmpty() || !results.last().first ? 0 : results.last().second;
    }
    // One press during a search or verification, with its result delivered.
    void press(const QString &finger)
    {
        // Search and verification results come later, so the helper waits until either list has
        // grown. It is no use for a press that yields no result.
        const qsizetype before = found.size() + verified.size();
        engine->Press(finger);
        waitFor([&] { return found.size() + verified.size() > before; });
    }
    int templates(int kind) { return count(QStringLiteral("EnrollData"), QStringLiteral("intType=%1").arg(kind)); }

    QTemporaryDir m_fingers;
    std::unique_ptr<SimulatedFingerprintEngine> engine;
    std::unique_ptr<TEnrollDriver_Biokey> driver;
    FakeEnrollRemote remote;
    FakeDeviceServices deviceServices;
    std::unique_ptr<Tdm_Enroll> enroll;
    QList<int> statuses;
    QList<QPair<bool, int>> results;
    QList<int> found;
    QList<bool> verified;
    QStringList saved;
    QStringList serverTemplates;
    QStringList calls;
    QStringList &logged = deviceServices.logged;
    bool refuseSave = false;
    int nextServerId = 500;
};

TEST_F(FingerTest, EnrolmentTakesThreePressesAndStoresTheTemplateUnderItsOwner)
{
    const int id = enrol(kEmployeeKind, 15, QStringLiteral("anna-right-index"));
    ASSERT_NE(id, 0);
    // Codes 0, 1 and 2 lead up to the end and 4 closes a stored enrolment. In the other tests a
    // failed one ends with 3 and a duplicate finger with 5.
    EXPECT_EQ(statuses, (QList<int>{0, 1, 2, 4}));
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intIdentityID from EnrollData where intType=2 and intEnrollID=?"), {id}).toInt(), 15);
    EXPECT_TRUE(saved.isEmpty()) << "an employee's template stays in the shop";
}

TEST_F(FingerTest, AMemberTemplateIsSavedOnTheServerFirstAndTakesItsId)
{
    EXPECT_EQ(enrol(kMemberKind, 0, QStringLiteral("li")), 500);
    // Id 0 in the request asks the server for a new template; the service then files it locally
    // under the 500 it got back.
    EXPECT_EQ(saved, QStringList{QStringLiteral("0/3/0")});
    const QByteArray stored =
        m_db->scalar(QStringLiteral("select datEnroll from EnrollData where intType=3 and intEnrollID=500")).toByteArray();
    // The server receives the template as base64 text while the shop stores the raw bytes, so one
    // side is encoded before comparing.
    EXPECT_EQ(QString::fromLatin1(stored.toBase64()), serverTemplates.value(0));
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMemberKind, 500), 0) << "waits for the member to be saved";
}

TEST_F(FingerTest, AServerRefusalStoresNothingAndTheEnrolmentFails)
{
    refuseSave = true;
    // The server's exception stays inside the service: it becomes a failed result, status 3 and a
    // log line ending in the server's text, with no local row written.
    EXPECT_EQ(enrol(kMemberKind, 9, QStringLiteral("li")), 0);
    EXPECT_EQ(templates(kMemberKind), 0);
    EXPECT_EQ(statuses.last(), 3);
    EXPECT_EQ(logged, QStringList{QStringLiteral("保存指纹失败：服务器拒绝")});
}

TEST_F(FingerTest, AFingerAlreadyEnrolledIsReportedAndGivesNoNewTemplate)
{
    ASSERT_NE(enrol(kUserKind, 2, QStringLiteral("boss")), 0);
    statuses.clear();
    // The owner differs from the first enrolment, so the refusal rests on the finger alone. The
    // row count of 1 shows that the first template is kept and none added.
    EXPECT_EQ(enrol(kUserKind, 3, QStringLiteral("boss")), 0);
    EXPECT_EQ(statuses.last(), 5);
    EXPECT_EQ(templates(kUserKind), 1);
}

TEST_F(FingerTest, PressesOfDifferentFingersFailTheEnrolment)
{
    results.clear();
    enroll->BeginEnroll(kUserKind, 2);
    engine->Press(QStringLiteral("a"));
    engine->Press(QStringLiteral("b"));
    engine->Press(QStringLiteral("a"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().first);
    EXPECT_EQ(statuses.last(), 3);
    EXPECT_EQ(templates(kUserKind), 0);
}

TEST_F(FingerTest, ASearchFindsTheOwnerOnlyAmongTheKindAskedFor)
{
    ASSERT_NE(enrol(kUserKind, 2, QStringLiteral("boss")), 0);
    // Both fingers belong to owner 2, in different kinds, so a search that ignored the kind would
    // report 2 for the customer where 0, nobody, is expected.
    ASSERT_NE(enrol(kMemberKind, 2, QStringLiteral("customer")), 0);
    enroll->BeginSearch(kUserKind);
    press(QStringLiteral("boss"));
    press(QStringLiteral("customer"));
    press(QStringLiteral("stranger"));
    EXPECT_EQ(found, (QList<int>{2, 0, 0})) << "a member's finger never opens the log-in";
}

TEST_F(FingerTest, ANearFingerTheQuickSearchTakesIsCheckedAgainAndStaysInTheCache)
{
    // The twin is derived from the boss's finger, so a quick match can name the wrong one of the
    // two. Pressing both in turn shows that each still leads to its own owner, 3 and then 2.
    engine->CreateFinger(QStringLiteral("twin"), QStringLiteral("boss"));
    ASSERT_NE(enrol(kUserKind, 2, QStringLiteral("boss")), 0);
    ASSERT_NE(enrol(kUserKind, 3, QStringLiteral("twin")), 0) << "the near finger is not taken for a duplicate";
    enroll->BeginSearch(kUserKind);
    press(QStringLiteral("twin"));
    press(QStringLiteral("boss"));
    EXPECT_EQ(found, (QList<int>{3, 2}));
}

TEST_F(FingerTest, ATemplateWithoutItsOwnerFindsNobodyAndTheNextPressIsSearchedAgain)
{
    ASSERT_NE(enrol(kEmployeeKind, 0, QStringLiteral("new-hire")), 0);
    ASSERT_NE(enrol(kEmployeeKind, 4, QStringLiteral("old-hand")), 0);
    enroll->BeginSearch(kEmployeeKind);
    // Pressed on the engine directly, because press() would wait for a result that is not coming:
    // the template matches, but its owner 0 is no one to report.
    engine->Press(QStringLiteral("new-hire"));
    // The result would come from the search's notify timer.
    ASSERT_TRUE(test::passTimersArmedSoFar());
    EXPECT_TRUE(found.isEmpty());
    press(QStringLiteral("old-hand"));
    EXPECT_EQ(found, QList<int>{4});
}

TEST_F(FingerTest, VerificationComparesWithTheOwnersTemplatesOnEveryPress)
{
    ASSERT_NE(enrol(kUserKind, 2, QStringLiteral("boss")), 0);
    ASSERT_NE(enrol(kUserKind, 3, QStringLiteral("clerk")), 0);
    // Kept for a byte comparison after the presses, since a matching press can improve the
    // template in the driver's memory.
    const QByteArray before = m_db->scalar(QStringLiteral("select datEnroll from EnrollData where intIdentityID=2")).toByteArray();
    enroll->BeginVerify(kUserKind, 2);
    press(QStringLiteral("boss"));
    press(QStringLiteral("clerk"));
    press(QStringLiteral("boss"));
    EXPECT_EQ(verified, (QList<bool>{true, false, true}));
    EXPECT_EQ(m_db->scalar(QStringLiteral("select datEnroll from EnrollData where intIdentityID=2")).toByteArray(), before)
        << "what learning improves during a verification is not stored";

    verified.clear();
    // Owner 7 has no templates, and the answer must still be a delivered false, not silence, or
    // press() would have nothing to wait for.
    enroll->BeginVerify(kUserKind, 7);
    press(QStringLiteral("boss"));
    EXPECT_EQ(verified, QList<bool>{false}) << "an owner without templates matches nothing at the first press";
}

TEST_F(FingerTest, AVerificationThatLearnsHandsTheImprovedTemplateBackUnderItsId)
{
    // A second engine over the same folder with a driver of its own, used without the service, so
    // Init and the events are the test's job.
    SimulatedFingerprintEngine sensor(m_fingers.path());
    TEnrollDriver_Biokey own(sensor);
    own.Init();
    int enrolledId = 0;
    int verifiedId = 0;
    QByteArray stored;
    bool delivered = false;
    // The driver's events as this test answers them; the others do nothing.
    struct Events : IEnrollDriverEvents
    {
        std::function<bool(int &, QByteArray &)> next;
        std::function<void(int &, const QByteArray &)> enrolled;
        std::function<void(int)> verified;
        void DriverStatus(int) override {}
        void DriverEnrolled(int &id, const QByteArray &templ, const QByteArray &, int) override { enrolled(id, templ); }
        bool NextTemplate(int &id, QByteArray &templ) override { return next(id, templ); }
        void TemplateByID(int, QByteArray &) override {}
        void Verified(int id) override { verified(id); }
        void Identified(int) override {}
        void EnrollResult(bool, int) override {}
        void ImageReceived(const QImage &) override {}
    } events;
    // The functions must be filled in before BeginEnroll: the struct calls them unchecked, and an
    // empty std::function throws.
    own.SetEvents(&events);
    // Plays a store holding at most one template: it hands it out once under id 41 and then
    // answers false to end the walk. While stored is still empty, during the enrolment, there is
    // nothing to offer.
    events.next = [&](int &id, QByteArray &templ) {
        if (delivered || stored.isEmpty())
            return false;
        delivered = true;
        id = 41;
        templ = stored;
        return true;
    };
    events.enrolled = [&](int &id, const QByteArray &templ) {
        enrolledId = id;
        // An id of 0 marks a new template, and the id written back is the one it goes by from then
        // on. Another id means an improved version of a template already known.
        if (id == 0) {
            stored = templ;
            id = 41;
        }
    };
    events.verified = [&](int id) { verifiedId = id; };
    own.BeginEnroll();
    for (int i = 0; i < 3; ++i)
        sensor.Press(QStringLiteral("boss"));
    ASSERT_FALSE(stored.isEmpty());
    delivered = false;
    own.BeginVerify();
    // The enrolment left 0 here, since the id is noted before 41 is assigned; with -1 in place,
    // the 41 expected below can come from nothing but the learning during the verification.
    enrolledId = -1;
    sensor.Press(QStringLiteral("boss"));
    EXPECT_EQ(verifiedId, 41);
    EXPECT_EQ(enrolledId, 41);
}

TEST_F(FingerTest, WithoutADriverNothingBeginsButTemplatesCanStillBeDeleted)
{
    FakeEnrollRemote noServer;
    Tdm_Enroll bare(*m_dao, noServer, deviceServices);
    EXPECT_FALSE(bare.HasDriver());
    bare.BeginEnroll(kUserKind, 2);
    bare.BeginSearch(kUserKind);
    // Stored through the DAO, because nothing can be enrolled without a reader. DeleteEnroll is
    // then given the owner, 8, and not a template id.
    m_dao->SaveEnrollData(kEmployeeKind, 0, 8, 0, QByteArray("abcd"), QByteArray(), 0);
    bare.DeleteEnroll(kEmployeeKind, 8);
    EXPECT_EQ(templates(kEmployeeKind), 0);
}

TEST_F(FingerTest, AReaderThatDoesNotStartIsDroppedWithTheSystemsText)
{
    SimulatedFingerprintEngine missing(m_fingers.path() + QStringLiteral("/gone"));
    // Removed after the engine is constructed, so the folder is absent when SetDriver starts the
    // reader, whether or not the constructor created it.
    QDir(m_fingers.path() + QStringLiteral("/gone")).removeRecursively();
    TEnrollDriver_Biokey broken(missing);
    FakeEnrollRemote noServer;
    Tdm_Enroll service(*m_dao, noServer, deviceServices);
    try {
        service.SetDriver(&broken);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u("指纹设备初始化失败"));
    }
    EXPECT_FALSE(service.HasDriver());
}

TEST_F(FingerTest, AnEditorsSessionKeepsWhatWasSavedAndDeletesTheRest)
{
    enroll->BeginEnrollSession(kMemberKind);
    const int kept = enrol(kMemberKind, 0, QStringLiteral("li"));
    const int dropped = enrol(kMemberKind, 0, QStringLiteral("wang"));
    enroll->AddPendingEnroll(kept);
    enroll->AddPendingEnroll(kept);
    enroll->AddPendingEnroll(dropped);
    EXPECT_EQ(enroll->PendingEnrolls(), (QList<int>{kept, dropped})) << "listed once";

    enroll->AssignEnroll(kMemberKind, kept, 31);
    // EndEnrollSession deletes what is still pending, so a template bound to its member has to
    // leave the list first. Here 500 is bound to owner 31 and kept, while 501 is dropped locally
    // and on the server.
    enroll->RemovePendingEnroll(kept);
    enroll->EndEnrollSession();
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMemberKind, kept), 31);
    EXPECT_EQ(templates(kMemberKind), 1);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("bind 3/%1/31").arg(kept), QStringLiteral("drop 3/%1").arg(dropped)}));
}

// The chain's server holds member templates 1, 2 and 3; the shop holds 2 as
// it is, 3 stored differently and 4, which the server no longer has.
TEST_F(FingerTest, SynchronisingLoadsWhatIsMissingOrDifferentAndDeletesWhatTheServerLacks)
{
    CallModule chain;
    Tdm_RemoteSvr &server = *chain.svr;
    const auto b64 = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
    ASSERT_EQ(server.EnrollSave(0, kMemberKind, 71, b64("one-template"), QString()), 1);
    ASSERT_EQ(server.EnrollSave(0, kMemberKind, 72, b64("two-template"), QString()), 2);
    ASSERT_EQ(server.EnrollSave(0, kMemberKind, 73, b64("three-template"), QString()), 3);
    m_dao->SaveEnrollData(kMemberKind, 0, 72, 2, QByteArray("two-template"), QByteArray(), 2);
    m_dao->SaveEnrollData(kMemberKind, 0, 73, 3, QByteArray("old-three"), QByteArray(), 3);
    m_dao->SaveEnrollData(kMemberKind, 0, 74, 4, QByteArray("four"), QByteArray(), 4);
    // Rows of the other two kinds, which the synchronisation of member templates must leave in
    // place.
    m_dao->SaveEnrollData(kUserKind, 0, 2, 0, QByteArray("the boss"), QByteArray(), 0);
    m_dao->SaveEnrollData(kEmployeeKind, 0, 5, 0, QByteArray("a hand"), QByteArray(), 0);
    // Marks template 2, so that a needless reload, which would write the row anew, shows up in the
    // check below.
    m_db->exec(QStringLiteral("update EnrollData set intAccessCount=9 where intEnrollID=2"));

    int count = 0;
    qint64 avg = 0;
    m_dao->GetEnrollIntegrationFeature(kMemberKind, count, avg);
    // Count and average are compared together: a difference in either one is enough to call for a
    // synchronisation.
    EXPECT_TRUE(enroll->IntegrationFeatureDiffers(count + 1, avg)) << "the same average with another count";
    EXPECT_TRUE(enroll->IntegrationFeatureDiffers(count, avg + 1)) << "the same count with another average";
    EXPECT_FALSE(enroll->IntegrationFeatureDiffers(count, avg));

    // Connects the synchronisation to a server module in the same process; the two operations that
    // read are enough for a run.
    FakeEnrollRemote fromServer;
    fromServer.getEnrollCheckWordSet = [&](int type) { return server.GetEnrollCheckWordSet(type); };
    fromServer.enrollLoad = [&](int id) { return server.EnrollLoad(id); };
    EnrollTemplateSync sync(*m_dao, fromServer);
    QStringList shown;
    QList<int> waits;
    sync.ShowInfo = [&](const QString &text) { shown << text; };
    // The waits are noted instead of slept, which keeps the test quick and lets their number and
    // length be checked.
    sync.Wait = [&](int msec) { waits << msec; };
    sync.Run();
    EXPECT_TRUE(sync.StoppedBy().isEmpty()) << sync.StoppedBy().toStdString();

    const auto templateOf = [&](int id) {
        return m_db->scalar(QStringLiteral("select datEnroll from EnrollData where intType=3 and intEnrollID=?"), {id})
            .toByteArray();
    };
    EXPECT_EQ(templates(kMemberKind), 3);
    EXPECT_EQ(templateOf(1), QByteArray("one-template"));
    EXPECT_EQ(templateOf(3), QByteArray("three-template"));
    EXPECT_TRUE(templateOf(4).isEmpty());
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMemberKind, 1), 71);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intAccessCount from EnrollData where intType=3 and intEnrollID=2")).toInt(), 9)
        << "template 2 is left alone";
    EXPECT_EQ(templates(kUserKind), 1);
    EXPECT_EQ(templates(kEmployeeKind), 1);
    // Two templates need loading, 1 because it is missing and 3 because it differs, so the
    // progress counts 0 / 2 and 1 / 2. Template 2 matches and is not counted.
    EXPECT_EQ(shown, (QStringList{u("从服务器下载指纹列表..."), u("删除服务器上没有的本地指纹..."),
                                  u("找出本地没有或与服务器不同的指纹..."), u("从服务器上下载本地没有的指纹 0 / 2"),
                                  u("从服务器上下载本地没有的指纹 1 / 2"), u("已完成指纹数据本地与服务器的同步")}));
    EXPECT_EQ(waits, (QList<int>{2000, 2000, 2000, 2000}));

    // Both sides word the same templates alike, so the next comparison
    // finds nothing to do.
    MemTable words;
    words.addField(QStringLiteral("intEnrollID"), FieldType::Integer);
    words.addField(QStringLiteral("intCheckWord"), FieldType::Integer);
    words.open();
    ASSERT_TRUE(Tvx_XMLTools::LoadFromXmlBytes(server.GetEnrollCheckWordSet(kMemberKind).toUtf8(), words));
    QList<TEnrollCheckWord> serverWords;
    for (words.first(); !words.eof(); words.next())
        serverWords << TEnrollCheckWord{words.asInteger(QStringLiteral("intEnrollID")),
                                        qint32(words.asInteger(QStringLiteral("intCheckWord")))};
    const QList<TEnrollCheckWord> local = m_dao->OpenEnrollCheckWords(kMemberKind);
    ASSERT_EQ(local.size(), serverWords.size());
    for (const TEnrollCheckWord &w : local) {
        // Matched by id, so the two lists may be in different orders. The assertion after it has
        // to come before the check words are compared, as the iterator may be the end.
        const auto same = std::find_if(serverWords.begin(), serverWords.end(),
                                       [&](const TEnrollCheckWord &s) { return s.EnrollID == w.EnrollID; });
        ASSERT_NE(same, serverWords.end());
        EXPECT_EQ(same->CheckWord, w.CheckWord) << w.EnrollID;
    }
}

TEST_F(FingerTest, TheSynchronisationWindowCannotBeClosedWhileItWorks)
{
    // No operation is set, so the server's list of check words comes back as an empty string.
    FakeEnrollRemote chain;
    EnrollTemplateSync sync(*m_dao, chain);
    MessageService::Script script;
    QStringList labels;
    Tfm_SyncEnrollData *window = nullptr;
    // Wait is called while the window is open and modal, which is how the test gets hold of it.
    // Each call tries to close it and is refused with one message, so two waits give two labels
    // and two messages.
    sync.Wait = [&](int) {
        if (!window)
            window = dynamic_cast<Tfm_SyncEnrollData *>(QApplication::activeModalWidget());
        if (window) {
            labels << window->Label_Info->text();
            window->close();
        }
    };
    Tfm_SyncEnrollData::Execute(sync);
    // The pointer is compared with null and not followed, as the window may be gone once Execute
    // has returned.
    ASSERT_NE(window, nullptr);
    // An empty answer leaves nothing to do but the closing text.
    EXPECT_EQ(labels, (QStringList{u("从服务器下载指纹列表..."), u("已完成指纹数据本地与服务器的同步")}));
    EXPECT_EQ(script.texts(), (QStringList{u("本地与服务器指纹数据的同步正在进行，当前不能关闭该对话框"),
                                           u("本地与服务器指纹数据的同步正在进行，当前不能关闭该对话框")}));
}

} // namespace
} // namespace quellix::test
