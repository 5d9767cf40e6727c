#include "ClientAccessFixture.h"
#include "FailWrite.h"
#include "remote/CloudTransfer.h"
#include "core/tools/Exceptions.h"
#include "core/sys/IRunContext.h"
#include "remote/Tdm_OnlineBuy.h"
#include "core/common/IProtectPasswordStore.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/SoapTransport.h"

#include <httplib.h>
#include <QUrl>

#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace quellix;
using namespace quellix::test;

namespace {

// Named apart from test::raisedText, which says "<nothing raised>" and, being
// a template, would be chosen over this one where both meet in one unit.
QString raisedMessage(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.message();
    }
    // Empty stands for nothing raised, so comparing with an empty string is how a test says that a
    // call must succeed.
    return QString();
}

// The wait dialog as the transfers see it: ShowWait blocks until the
// transfer reports, and the progress it heard is kept.
struct FakeWait : ICloudTransferWait
{
    // Guards the outcome, the error and the total, since a transfer may report from another thread
    // while ShowWait blocks.
    std::mutex mutex;
    std::condition_variable changed;
    // 0 until a report comes, then 1 for success or 2 for failure.
    int outcome = 0;
    QString error;
    // -1 tells a transfer that reported no progress from one of 0 bytes.
    qint64 lastTotal = -1;
    QString shownText;

    int BeginWait() override
    {
        std::lock_guard lock(mutex);
        // Cleared for each wait, or the next ShowWait would return at once with the result of the
        // transfer before it.
        outcome = 0;
        return 7;
    }
    int ShowWait(const QString &content, QString &errorText, int, int, bool) override
    {
        shownText = content;
        std::unique_lock lock(mutex);
        // The condition is looked at before sleeping, so a report that came before the dialog was
        // shown is not missed. The 60 seconds keep a lost report from hanging the test run.
        changed.wait_for(lock, std::chrono::seconds(60), [this] { return outcome != 0; });
        errorText = error;
        // 3 means that no report came in time, which differs from both results a transfer can
        // give.
        return outcome == 0 ? 3 : outcome;
    }
    void Finish(bool success, const QString &errorText, int waitNo) override
    {
        std::lock_guard lock(mutex);
        // A report bearing another number than the 7 from BeginWait belongs to some other wait and
        // must not end this one.
        if (waitNo != 7)
            return;
        // Outcome and error are set under one lock before the wake-up, so the waiter cannot see
        // one without the other.
        outcome = success ? 1 : 2;
        error = errorText;
        changed.notify_all();
    }
    void SetProgress(qint64, qint64 total) override
    {
        std::lock_guard lock(mutex);
        lastTotal = total;
    }
};

struct OnlineBuyRun : IRunContext
{
    ClientAccessWorld world;
    std::mutex paramMutex;
    QHash<QString, QString> params;
    QStringList logged;
    // Declared after the world, the lock, the parameters and the log, so it is destroyed before
    // them and they are still there for what it writes until then.
    std::unique_ptr<Tdm_OnlineBuy> module;

    // The shop's protection password as the program keeps it.
    struct KeptPassword : IProtectPasswordStore
    {
        QString password = QStringLiteral("pw-0");
        QString GetOnlineProtectPwd() const override { return password; }
        void SetOnlineProtectPwd(const QString &p) override { password = p; }
    } kept;

    OnlineBuyRun()
    {
        // The context passed is this object while it is still being built; the lock, parameters
        // and log the module may use stand before it and are ready. SN-9 is also the serial
        // setPassword stores under.
        module = std::make_unique<Tdm_OnlineBuy>(ClientAccessIdentity{QStringLiteral("SN-9"), QString(), 2, world.baseUrl()}, *this);
        // Ten milliseconds keep the tests that wait for three attempts short; a test that must not
        // see an attempt raises it.
        module->SetRetryWaitMSec(10);
        // The server serves a serial's backups only with its protection
        // password (or to the shop logged in with it): the shop has one.
        setPassword(kept.password);
        module->SetProtectPasswordStore(&kept);
    }
    // The run parameters and the log under a lock: the retry writes them
    // from its own thread.
    QString GetRunParam(const QString &n, const QString &d) override
    {
        std::lock_guard lock(paramMutex);
        return params.value(n, d);
    }
    void SetRunParam(const QString &n, const QString &v) override
    {
        std::lock_guard lock(paramMutex);
        params.insert(n, v);
    }
    void Log(const QString &t, int) override
    {
        std::lock_guard lock(paramMutex);
        logged << t;
    }
    // A fixed clock, so the time of the last upload can be compared as exact text: 2026-05-06
    // 07:08:09.
    QDateTime GetNow() override { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)); }

    QString param(const QString &name)
    {
        // Taken here too, since a test may read while the retry is writing. A parameter that was
        // not set reads as empty.
        std::lock_guard lock(paramMutex);
        return params.value(name);
    }
    void setPassword(const QString &password)
    {
        // Changes the server's side alone. The client's copy in kept stays as it was, so a test
        // changes both to agree or one to be refused.
        world.server->store().setValue(ClientAccessStore::protectKey(QStringLiteral("SN-9"), "Password"), password);
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = world.dir.filePath(name);
        QFile f(path);
        // Opening for writing truncates, so calling this again under the same name puts a file
        // back to exactly the bytes given.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // The file is closed as f goes out of scope, so its bytes are written out before the
        // caller uses the path.
        return path;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The key the address of a stored file names it by.
    QString keyOf(qint64 uploadId)
    {
        return world.server->store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select vhrKey from CA_CloudFiles where intUploadID=?"));
            q.addBindValue(uploadId);
            q.exec();
            return q.next() ? q.value(0).toString() : QString();
        });
    }
    qint64 onlyUploadId()
    {
        // The list is fetched through the module, so this also shows that the owner's password
        // opens it and that the upload is marked as completed.
        const QDomDocument list = module->GetUploadedFileInfoSet();
        const QString records = list.documentElement().firstChildElement(QStringLiteral("RecordSet")).text();
        EXPECT_TRUE(records.contains(QStringLiteral("上传完成"))) << records.toStdString();
        return world.server->store().withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            // The highest number is the upload's own only while the test has made a single one. An
            // empty table gives a null maximum, which reads as 0 and fails the callers that assert
            // a number above it.
            q.exec(QStringLiteral("select max(intUploadID) from CA_CloudFiles"));
            return q.next() ? q.value(0).toLongLong() : 0;
        });
    }
};

} // namespace

TEST(Tdm_OnlineBuy, ProtectionPasswordIsCheckedWithAOneTimeToken)
{
    OnlineBuyRun r;
    // Replaces the pw-0 the fixture stored, at the server alone; the passwords tried below are
    // passed in by hand.
    r.setPassword(QStringLiteral("pw-1"));
    EXPECT_TRUE(r.module->CheckOnlineProtectPassword(QStringLiteral("pw-1")));
    const QString sent = r.world.server->received(QStringLiteral("CheckOnlineProtectPassword")).last().args.last().second;
    EXPECT_NE(sent, QStringLiteral("pw-1"));   // never in clear
    // The server's own reason follows the operation's prefix, so the user reads what was tried and
    // why it failed.
    EXPECT_EQ(raisedMessage([&] { r.module->CheckOnlineProtectPassword(QStringLiteral("other")); }),
              QStringLiteral("检验在线保护密码失败：在线保护密码不正确"));
}

TEST(Tdm_OnlineBuy, UpdateChangesPasswordAndBindingsAndRefreshShowsThem)
{
    OnlineBuyRun r;
    r.setPassword(QStringLiteral("old"));
    r.kept.password = QStringLiteral("old");
    int refreshed = 0;
    r.module->OnProtectInfo = [&] { ++refreshed; };
    // The arguments are the current password, the new one, the phone and the mail address to bind.
    r.module->UpdateOnlineProtectPassword(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("13800000000"),
                                          QStringLiteral("a@b.c"));
    EXPECT_TRUE(r.module->CheckOnlineProtectPassword(QStringLiteral("new")));
    // The kept password has to follow the change, because the module takes it from there to ask
    // for the bindings, and the server now knows the new one.
    r.kept.password = QStringLiteral("new");
    r.module->GetOnlineProtectInfo();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(r.module->BindMobilePhone(), QStringLiteral("13800000000"));
    EXPECT_EQ(r.module->BindEmail(), QStringLiteral("a@b.c"));
    // Neither send returns anything to compare; they pass by not raising.
    r.module->SendProtectPwdToMobilePhone();
    r.module->SendProtectPwdToEmail();

    // A reply without details empties both.
    r.world.server->script(QStringLiteral("GetOnlineProtectInfo"), ScriptedAnswer::result(QStringLiteral("<R Succeed=\"1\"/>")));
    // The scripted reply succeeds but names no details, so the values read just before must be
    // emptied, not left standing.
    r.module->GetOnlineProtectInfo();
    EXPECT_TRUE(r.module->BindMobilePhone().isEmpty());
    EXPECT_TRUE(r.module->BindEmail().isEmpty());
}

TEST(Tdm_OnlineBuy, FailuresCarryTheirOperationsPrefix)
{
    OnlineBuyRun r;
    // Nothing is scripted here: the server itself refuses, since it holds pw-0 and is given
    // another password.
    EXPECT_EQ(raisedMessage([&] { r.module->UpdateOnlineProtectPassword(QStringLiteral("bad"), QStringLiteral("n"), {}, {}); }),
              QStringLiteral("更新在线保护信息失败：当前在线保护密码不正确"));
    // The server answers a send alike for every serial; a refusal it gives
    // is shown with the operation's prefix.
    r.world.server->script(QStringLiteral("SendProtectPwdToMobilePhone"),
                           ScriptedAnswer::result(QStringLiteral("<R Succeed=\"0\" Cause=\"没有绑定手机\"/>")));
    EXPECT_EQ(raisedMessage([&] { r.module->SendProtectPwdToMobilePhone(); }),
              QStringLiteral("发送在线保护密码到绑定手机失败：没有绑定手机"));
    r.world.server->script(QStringLiteral("SendProtectPwdToEmail"),
                           ScriptedAnswer::result(QStringLiteral("<R Succeed=\"0\" Cause=\"没有绑定邮箱\"/>")));
    EXPECT_EQ(raisedMessage([&] { r.module->SendProtectPwdToEmail(); }),
              QStringLiteral("发送在线保护密码到绑定邮箱失败：没有绑定邮箱"));
    // The reply's Succeed is neither 1 nor 0. That has to count as a failure and not as a send
    // that worked; the text after the prefix is left open.
    r.world.server->script(QStringLiteral("SendProtectPwdToEmail"), ScriptedAnswer::result(QStringLiteral("<R Succeed=\"yes\"/>")));
    EXPECT_TRUE(raisedMessage([&] { r.module->SendProtectPwdToEmail(); }).startsWith(QStringLiteral("发送在线保护密码到绑定邮箱失败：")));
}

TEST(Tdm_OnlineBuy, UploadThenDownloadGivesTheSameBytes)
{
    OnlineBuyRun r;
    const QByteArray bytes(200000, 'q');
    // With the flags true, true, false the file has been sent when the call returns, and no dialog
    // is needed: none is set yet.
    r.module->UploadFileToCloud(r.writeFile(QStringLiteral("a.mdbbkz"), bytes), true, true, false);
    // The upload leaves its time in the run parameters, taken from the context's fixed clock.
    EXPECT_EQ(r.param(QStringLiteral("BKUploadToCloudLastTime")), QStringLiteral("2026-05-06 07:08:09"));
    const qint64 id = r.onlyUploadId();
    // Stops here if nothing was stored, since the download below needs a real number.
    ASSERT_GT(id, 0);

    FakeWait wait;
    r.module->SetWaitUi(&wait);
    const QString target = r.world.dir.filePath(QStringLiteral("back.mdbbkz"));
    r.module->DownloadFileFromCloud(id, target);
    EXPECT_EQ(OnlineBuyRun::readFile(target), bytes);
    EXPECT_EQ(wait.shownText, QStringLiteral("正在从‘云端’下载文件"));
    // The total heard is the whole file, 200000 bytes, and not the size of its last piece.
    EXPECT_EQ(wait.lastTotal, bytes.size());
}

// A backup named with characters GBK lacks is listed under the name it had.
TEST(Tdm_OnlineBuy, ABackupNamedOutsideGbkKeepsItsName)
{
    OnlineBuyRun r;
    // Both odd characters lie outside the basic plane and take two QString units each, so a
    // conversion that works unit by unit would break them too.
    const QString name = QStringLiteral("店😀备份𠀀.mdbbkz");
    r.module->UploadFileToCloud(r.writeFile(name, QByteArray(100, 'q')), true, true, false);
    ASSERT_GT(r.onlyUploadId(), 0);
    // Read from the server's table first: this shows that the name arrived whole, the list below
    // that it also comes back whole.
    const QString stored = r.world.server->store().withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select vhrSourFileName from CA_CloudFiles"));
        return q.next() ? q.value(0).toString() : QString();
    });
    EXPECT_EQ(stored, name);
    // An indent of -1 adds no white space, so the name is searched in the text as it was sent.
    const QString records = r.module->GetUploadedFileInfoSet().toString(-1);
    EXPECT_TRUE(records.contains(name)) << records.toStdString();
}

TEST(Tdm_OnlineBuy, ADownloadCutHalfWayLeavesTheOldFile)
{
    OnlineBuyRun r;
    r.module->UploadFileToCloud(r.writeFile(QStringLiteral("a.mdbbkz"), QByteArray(300000, 'n')), true, true, false);
    const qint64 id = r.onlyUploadId();
    // The target exists beforehand under contents of its own, which makes a partly replaced file
    // visible.
    const QString target = r.writeFile(QStringLiteral("old.mdbbkz"), "old contents");
    FakeWait wait;
    r.module->SetWaitUi(&wait);

    // The server stops after 150000 of the 300000 bytes, so the transfer begins well and fails
    // midway.
    r.world.server->store().setValue(ClientAccessStore::cutDownloadKey(), QStringLiteral("150000"));
    EXPECT_TRUE(raisedMessage([&] { r.module->DownloadFileFromCloud(id, target); }).startsWith(QStringLiteral("下载文件时出错：")));
    EXPECT_EQ(OnlineBuyRun::readFile(target), QByteArray("old contents"));

    // A size announced other than what arrives fails the same way.
    r.world.server->store().setValue(ClientAccessStore::cutDownloadKey(), QString());
    // The address is the file's real one, so 300000 bytes arrive in full against an announced
    // 1000, and the size comparison alone can fail the download.
    r.world.server->script(QStringLiteral("RequestDownloadFileFromBaiduCloudStorage"),
                           ScriptedAnswer::result(ClientAccessStore::result(
                               true, {}, {{QStringLiteral("URL"), r.world.server->baseUrl() + QStringLiteral("/CloudStorage/") + r.keyOf(id)},
                                          {QStringLiteral("FileSize"), QStringLiteral("1000")}})));
    EXPECT_EQ(raisedMessage([&] { r.module->DownloadFileFromCloud(id, target); }),
              QStringLiteral("下载文件时出错：下载的文件尺寸与服务端通知的不一致"));
    EXPECT_EQ(OnlineBuyRun::readFile(target), QByteArray("old contents"));
}

TEST(Tdm_OnlineBuy, StorageAddressesMustBeHttpsOrTheConfiguredStandIn)
{
    OnlineBuyRun r;
    const QString file = r.writeFile(QStringLiteral("a.mdbbkz"), "x");
    for (const QString &url : {QStringLiteral("http://example.com/put"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("http://127.0.0.1:1/put")}) {
        r.world.server->script(QStringLiteral("RequestUploadFileToBaiduCloudStorage"),
                               ScriptedAnswer::result(ClientAccessStore::result(true, {}, {{QStringLiteral("URL"), url}, {QStringLiteral("UploadID"), QStringLiteral("1")}})));
        // An upload without the dialog raises the refusal as it is. The same refusal behind the
        // dialog carries a further prefix, as a later test shows.
        EXPECT_EQ(raisedMessage([&] { r.module->UploadFileToCloud(file, true, true, false); }),
                  QStringLiteral("云端存储地址不可用：") + url);
    }
    // The check hands back the parsed address. The host is taken because example.com is allowed
    // and a host below an allowed one counts with it.
    EXPECT_EQ(CloudTransfer::CheckUrl(QStringLiteral("https://store.example.com/a"), r.world.baseUrl(),
                                      {QStringLiteral("example.com")})
                  .host(),
              QStringLiteral("store.example.com"));
    // Storage on a host the shop neither configured nor allows is refused,
    // https or not.
    r.world.server->script(QStringLiteral("RequestUploadFileToBaiduCloudStorage"),
                           ScriptedAnswer::result(ClientAccessStore::result(
                               true, {}, {{QStringLiteral("URL"), QStringLiteral("https://store.example.com/put")},
                                          {QStringLiteral("UploadID"), QStringLiteral("1")}})));
    // Here the host goes through the module, which was given no allowed hosts, so the address
    // accepted above is turned down.
    EXPECT_EQ(raisedMessage([&] { r.module->UploadFileToCloud(file, true, true, false); }),
              QStringLiteral("云端存储地址不可用：https://store.example.com/put"));
}

TEST(CloudTransfer, HttpsToTheServiceOrAnAllowedHostPlainHttpOnlyToTheStandInOnThisMachine)
{
    // An allowed name covers itself and the hosts below it, matched at a dot: store.makers.example
    // is taken, notmakers.example is not, although it ends in the same letters.
    const QStringList allowed{QStringLiteral("makers.example")};
    const struct
    {
        const char *url, *base;
        bool taken;
    } cases[] = {
        {"https://store.example.com/a", "http://service.example.com", false},
        {"https://service.example.com/a", "http://service.example.com", true},
        {"https://store.makers.example/a", "http://service.example.com", true},
        {"https://makers.example/a", "http://service.example.com", true},
        {"https://notmakers.example/a", "http://service.example.com", false},
        {"http://service.example.com/a", "http://service.example.com", false},
        {"http://service.example.com:8080/a", "http://service.example.com:8080/x", false},
        {"http://127.0.0.1:8731/put", "http://127.0.0.1:8731/Halvorine", true},
        {"http://localhost:8731/put", "http://localhost:8731", true},
        {"http://127.0.0.1:8732/put", "http://127.0.0.1:8731", false},
    };
    // Plain http passes for a loopback host on the configured port: 8731 against 8731 is taken,
    // 8732 is not, and the paths may differ. The service's own host is refused over http even when
    // host and port agree.
    for (const auto &c : cases) {
        const QString url = QString::fromLatin1(c.url);
        // A taken address raises nothing and compares with the empty text; a refused one is quoted
        // in full in the message.
        EXPECT_EQ(raisedMessage([&] { CloudTransfer::CheckUrl(url, QString::fromLatin1(c.base), allowed); }),
                  c.taken ? QString() : QStringLiteral("云端存储地址不可用：") + url)
            << c.url;
    }
}

TEST(Tdm_OnlineBuy, FilesOverOneGibibyteAreRefused)
{
    OnlineBuyRun r;
    const QString exact = r.writeFile(QStringLiteral("exact.mdbbkz"), QByteArray());
    // Growing an empty file sets its size without writing a gibibyte of data. The limit itself is
    // still accepted, one byte more is not.
    QFile(exact).resize(Tdm_OnlineBuy::MaxUploadBytes);
    const QString over = r.writeFile(QStringLiteral("over.mdbbkz"), QByteArray());
    QFile(over).resize(Tdm_OnlineBuy::MaxUploadBytes + 1);
    EXPECT_EQ(raisedMessage([&] { r.module->UploadFileToCloud(over, true, false, true); }), QStringLiteral("上传的文件尺寸不能大于1G"));
    // The size is checked before the path is remembered, so a refused file leaves nothing for a
    // later retry to pick up.
    EXPECT_TRUE(r.param(QStringLiteral("BKUploadToCloud_AsynPath")).isEmpty());
    // Ten minutes to wait puts the attempt far beyond the test, so the count is read before any
    // try and the gibibyte is not sent.
    r.module->SetRetryWaitMSec(600000);
    r.module->UploadFileToCloud(exact, true, false, true);
    EXPECT_EQ(r.param(QStringLiteral("BKUploadToCloud_AsynPath")), exact);
    // 0 stands for remembered and not yet tried. Failed tries count up from it, and -1 marks a
    // file that was sent.
    EXPECT_EQ(r.param(QStringLiteral("BKUploadToCloud_AsynCount")), QStringLiteral("0"));
}

TEST(Tdm_OnlineBuy, BackgroundRetryGivesUpAfterThreeAttemptsInAll)
{
    OnlineBuyRun r;
    const QString file = r.writeFile(QStringLiteral("later.mdbbkz"), "later");
    // The refusal has to hold for all the attempts and not just the first, or a later one would
    // succeed and the count would not reach 3.
    r.world.server->script(QStringLiteral("RequestUploadFileToBaiduCloudStorage"),
                           ScriptedAnswer::result(ClientAccessStore::result(false, QStringLiteral("满了")), 0));
    // With the flags true, false, true the call remembers the file and leaves the sending to the
    // background, so the refusal is not raised here but shows in the log.
    r.module->UploadFileToCloud(file, true, false, true);
    r.module->WaitForTasks();
    EXPECT_EQ(r.param(QStringLiteral("BKUploadToCloud_AsynCount")), QStringLiteral("3"));
    // Three requests in all: the first attempt is one of the three, not an extra before three
    // retries.
    EXPECT_EQ(r.world.server->receivedCount(QStringLiteral("RequestUploadFileToBaiduCloudStorage")), 3);
    EXPECT_TRUE(r.logged.contains(QStringLiteral("异步上传备份到云端失败：满了")));

    // The next start does not try it again.
    r.module->StartRetryAsyncUpload();
    // Waited for even though nothing should run, so an unwanted attempt would have reached the
    // server before the count is read.
    r.module->WaitForTasks();
    EXPECT_EQ(r.world.server->receivedCount(QStringLiteral("RequestUploadFileToBaiduCloudStorage")), 3);
}

TEST(Tdm_OnlineBuy, BackgroundRetrySendsARememberedFile)
{
    OnlineBuyRun r;
    const QString file = r.writeFile(QStringLiteral("later.mdbbkz"), "later bytes");
    r.module->UploadFileToCloud(file, true, false, true);
    // The call before this returns without having sent the file; what the task writes is settled
    // only after the wait.
    r.module->WaitForTasks();
    EXPECT_EQ(r.param(QStringLiteral("BKUploadToCloud_AsynCount")), QStringLiteral("-1"));
    EXPECT_TRUE(r.logged.contains(QStringLiteral("异步上传备份数据到云端，备份文件：") + file));
    // Read from the server's own data directory, so the stored bytes are compared without trusting
    // the download.
    EXPECT_EQ(OnlineBuyRun::readFile(ClientAccessStore::cloudFile(r.world.dataDir(), r.onlyUploadId())), QByteArray("later bytes"));
}

TEST(Tdm_OnlineBuy, AnUploadBehindTheWaitDialogReportsThroughIt)
{
    OnlineBuyRun r;
    FakeWait wait;
    r.module->SetWaitUi(&wait);
    // With the flags true, false, false the sending goes through the dialog: the call blocks in
    // ShowWait until Finish reports.
    r.module->UploadFileToCloud(r.writeFile(QStringLiteral("now.mdbbkz"), QByteArray(70000, 'w')), true, false, false);
    EXPECT_EQ(wait.shownText, QStringLiteral("正在上传文件到‘云端’"));
    EXPECT_EQ(wait.lastTotal, 70000);
    // The dialog ends as soon as the result is reported, so the task behind it may still be
    // finishing; wait for it before looking at the stored file.
    r.module->WaitForTasks();
    EXPECT_EQ(OnlineBuyRun::readFile(ClientAccessStore::cloudFile(r.world.dataDir(), r.onlyUploadId())), QByteArray(70000, 'w'));

    r.world.server->script(QStringLiteral("RequestUploadFileToBaiduCloudStorage"),
                           ScriptedAnswer::result(ClientAccessStore::result(
                               true, {}, {{QStringLiteral("URL"), QStringLiteral("http://example.com/x")}, {QStringLiteral("UploadID"), QStringLiteral("9")}})));
    // The error travels as text through Finish and ShowWait and is raised again with the upload's
    // prefix, so both parts appear.
    EXPECT_EQ(raisedMessage([&] { r.module->UploadFileToCloud(r.writeFile(QStringLiteral("b.mdbbkz"), "b"), true, false, false); }),
              QStringLiteral("上传文件是出错：云端存储地址不可用：http://example.com/x"));
}

namespace {

// The shop's protection password as the program keeps it.
struct StoredPassword : IProtectPasswordStore
{
    // Starts empty, so a test fills it in before handing it to the module.
    QString password;
    QString GetOnlineProtectPwd() const override { return password; }
    void SetOnlineProtectPwd(const QString &p) override { password = p; }
};

int httpStatus(const QString &method, const QString &url)
{
    const QUrl u(url);
    // A bare HTTP client, with no serial and no password: it shows what the address alone gives to
    // whoever asks. The port is taken from the address, so it has to name one.
    httplib::Client client(u.host().toStdString(), u.port());
    const auto res = method == QLatin1String("PUT") ? client.Put(u.path().toStdString().c_str(), "stolen", "application/octet-stream")
                                                    : client.Get(u.path().toStdString().c_str());
    // 0 means that no answer came, which cannot be confused with a status such as the 404 expected
    // below.
    return res ? res->status : 0;
}

} // namespace

TEST(Tdm_OnlineBuy, BackupsAndBoundDetailsAreTheOwnersAlone)
{
    OnlineBuyRun r;
    // The server's password becomes pw while the client still holds pw-0, which is what makes the
    // first upload below fail.
    r.setPassword(QStringLiteral("pw"));
    r.world.server->store().setValue(ClientAccessStore::protectKey(QStringLiteral("SN-9"), "Phone"), QStringLiteral("139"));
    // Without the protection password nothing is stored or listed.
    EXPECT_EQ(raisedMessage([&] { r.module->UploadFileToCloud(r.writeFile(QStringLiteral("a.mdbbkz"), "abc"), true, true, false); }),
              QStringLiteral("在线保护密码不正确"));
    StoredPassword stored;
    stored.password = QStringLiteral("pw");
    // The module now reads its password from this store, and the same kind of upload goes through.
    r.module->SetProtectPasswordStore(&stored);
    const QByteArray bytes(5000, 'z');
    r.module->UploadFileToCloud(r.writeFile(QStringLiteral("b.mdbbkz"), bytes), true, true, false);
    const qint64 id = r.onlyUploadId();
    const QString key = r.keyOf(id);
    // The key is what names the file in its storage address, so it is long, and it differs from
    // the running number.
    EXPECT_EQ(key.size(), 32);

    // A stranger knowing the serial: no list, no bound phone, no file by number.
    SoapClient stranger;
    stranger.setUrl(r.world.baseUrl() + QStringLiteral("/WebService_ClientAccess.asmx"));
    // The three arguments a call by serial takes, with the last one empty where a password would
    // have gone.
    const QList<SoapArg> serialOnly{SoapArg::text(QStringLiteral("sSerialNumber"), QStringLiteral("SN-9")),
                                    SoapArg::integer(QStringLiteral("nUKeyCategory"), 2), SoapArg::text(QStringLiteral("sArgs"), QString())};
    const QString list = stranger.Invoke(QStringLiteral("BaiduCloudStorageGetClientUploadFileInfoSet"), serialOnly);
    EXPECT_FALSE(list.contains(QStringLiteral("b.mdbbkz"))) << list.toStdString();
    EXPECT_FALSE(stranger.Invoke(QStringLiteral("GetOnlineProtectInfo"), serialOnly).contains(QStringLiteral("139")));
    QString download;
    // The file's number is packed into the argument string, so the stranger asks for exactly the
    // owner's file and still lacks the password.
    Tvx_StrTools::SetParamValue(download, QStringLiteral("UploadID"), QString::number(id));
    // No storage path in the reply means that no address was given out.
    EXPECT_FALSE(stranger
                     .Invoke(QStringLiteral("RequestDownloadFileFromBaiduCloudStorage"),
                             {serialOnly[0], serialOnly[1], SoapArg::text(QStringLiteral("sArgs"), download)})
                     .contains(QStringLiteral("CloudStorage")));
    // Asked for by number instead of by key, the file is answered as not found, even though the
    // number is right.
    EXPECT_EQ(httpStatus(QStringLiteral("GET"), r.world.baseUrl() + QStringLiteral("/CloudStorage/%1").arg(id)), 404);
    // A finished upload takes no more bytes, whoever sends them.
    EXPECT_EQ(httpStatus(QStringLiteral("PUT"), r.world.baseUrl() + QStringLiteral("/CloudStorage/") + key), 404);

    // The owner lists, sees its bound phone and fetches its file.
    r.module->GetOnlineProtectInfo();
    // The same questions from the owner's module are answered, so the refusals above come from the
    // missing password and not from missing data.
    EXPECT_EQ(r.module->BindMobilePhone(), QStringLiteral("139"));
    const QString target = r.world.dir.filePath(QStringLiteral("back.mdbbkz"));
    r.module->DownloadFileFromCloud(id, target);
    EXPECT_EQ(OnlineBuyRun::readFile(target), bytes);
}

// A download that meets a full disk or a disk error at any write, sync or
// rename of the file keeps the old file, leaves nothing beside it and says
// why; none passes as downloaded.
TEST(Tdm_OnlineBuy, ADownloadOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    QUELLIX_UNDER_FAILWRITE();
    OnlineBuyRun r;
    const QByteArray bytes(200000, 'd');
    r.module->UploadFileToCloud(r.writeFile(QStringLiteral("a.mdbbkz"), bytes), true, true, false);
    const qint64 id = r.onlyUploadId();
    const QString target = r.world.dir.filePath(QStringLiteral("back.mdbbkz"));
    // The wildcards on both sides also match a temporary file named after the target, so its
    // writes are counted and failed too.
    const QString pattern = r.world.dir.path() + QStringLiteral("/*back.mdbbkz*");
    long positions = 0;
    {
        // A first run fails nothing and counts the calls on matching files, which gives the
        // positions to break later. The inner block ends this scope before the failing ones begin.
        failwrite::Scope count(pattern);
        count.arm();
        r.module->DownloadFileFromCloud(id, target);
        positions = count.count();
    }
    ASSERT_EQ(OnlineBuyRun::readFile(target), bytes);
    // Fewer than three calls would mean that the pattern misses part of the work, and the loops
    // below would prove little.
    ASSERT_GE(positions, 3);
    const auto beside = [&] {
        // Hidden files are listed as well, so a leftover whose name begins with a dot is seen.
        return QDir(r.world.dir.path()).entryList({QStringLiteral("*back.mdbbkz*")}, QDir::Files | QDir::Hidden);
    };
    struct Failure
    {
        const char *error;
        bool shortWrite;
        // A full disk reads alike whether the write failed outright or was cut short; a disk error
        // has words of its own.
        const char *says;
    } failures[] = {{"ENOSPC", false, "磁盘空间不足"}, {"ENOSPC", true, "磁盘空间不足"}, {"EIO", false, "磁盘读写错误"}};
    for (const Failure &f : failures) {
        // Each position is failed once for each kind: with 5 positions that makes 15 downloads.
        for (long n = 1; n <= positions; ++n) {
            // Names the kind and the position in any failure below, which the loops would
            // otherwise hide.
            SCOPED_TRACE(std::string(f.error) + (f.shortWrite ? " short" : "") + " at call " + std::to_string(n));
            // Put back every round, since a round whose failure never came leaves the new
            // contents. It is written before the scope is armed, so this write is neither counted
            // nor failed.
            r.writeFile(QStringLiteral("back.mdbbkz"), "old contents");
            failwrite::Scope scope(pattern);
            scope.nth(n).error(QLatin1String(f.error)).shortWrite(f.shortWrite).arm();
            const QString told = raisedMessage([&] { r.module->DownloadFileFromCloud(id, target); });
            // The file is written as its pieces arrive, so a loaded machine
            // may take it in fewer writes than the counting run: a call that
            // never came leaves a whole download (the first always comes).
            if (!scope.failed() && n > 1) {
                EXPECT_TRUE(told.isEmpty()) << told.toStdString();
                EXPECT_EQ(OnlineBuyRun::readFile(target), bytes);
                EXPECT_EQ(beside(), QStringList{QStringLiteral("back.mdbbkz")});
                continue;
            }
            EXPECT_TRUE(told.contains(QString::fromUtf8(f.says))) << told.toStdString();
            // The old contents must be whole after a failure at any position, the last ones
            // included, so the target may not be touched before the new file is complete.
            EXPECT_EQ(OnlineBuyRun::readFile(target), QByteArray("old contents"));
            EXPECT_EQ(beside(), QStringList{QStringLiteral("back.mdbbkz")});
        }
    }
}
