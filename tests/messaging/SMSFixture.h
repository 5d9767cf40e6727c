#pragma once

#include "core/sys/Secrets.h"
#include "messaging/Tdm_CSSMS.h"
#include "remote/ICloudTransferWait.h"
#include "remote/SoapTransport.h"
#include "server/SMSServiceStore.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace quellix::test {

// The wait dialog as a send of ten numbers or more sees it: it waits for the
// worker's report (or answers "ended by the user" at once) and keeps what it
// was told.
class FakeSendWait : public ICloudTransferWait
{
public:
    bool endByUser = false;
    int shown = 0;
    int delaySec = -1;
    QString content;

    int BeginWait() override
    {
        m_finished = false;
        return 7;
    }
    int ShowWait(const QString &text, QString &errorText, int delay, int, bool) override
    {
        ++shown;
        delaySec = delay;
        content = text;
        if (endByUser)
            return 3;
        if (!QTest::qWaitFor([this] { return m_finished.load(); }, 60000))
            return 3;
        std::lock_guard lock(m_mutex);
        errorText = m_error;
        return m_ok ? 1 : 2;
    }
    void Finish(bool success, const QString &errorText, int waitNo) override
    {
        std::lock_guard lock(m_mutex);
        m_ok = success;
        m_error = errorText;
        m_waitNo = waitNo;
        m_finished = true;
    }
    void SetProgress(qint64 position, qint64 total) override
    {
        std::lock_guard lock(m_mutex);
        m_progress.append({position, total});
    }
    QList<QPair<qint64, qint64>> progress() const
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    int waitNo() const
    {
        std::lock_guard lock(m_mutex);
        return m_waitNo;
    }

private:
    mutable std::mutex m_mutex;
    std::atomic<bool> m_finished{false};
    bool m_ok = false;
    QString m_error;
    int m_waitNo = 0;
    QList<QPair<qint64, qint64>> m_progress;
};

// A stand-in server with the SMS service and a client over it, the failure
// file going to a folder of the test's own.
class SMSClientTest : public ::testing::Test, public Tdm_CSSMS::IAccount
{
protected:
    // The shop's account: the stand-in service, a fixed serial, the
    // protection password and the clock the test sets.
    QString BaseUrl() override { return server->baseUrl() + QStringLiteral("/Halvorine"); }
    QString SerialNumber() override { return QStringLiteral("SN-0001"); }
    QString ProtectPassword() override { return protectPassword; }
    QDateTime Now() override { return now; }

    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = m_dir.filePath(QStringLiteral("server"));
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        o.keepAliveTimeoutSec = 1;
        server = std::make_unique<StandInServer>(o);
        ASSERT_TRUE(server->start()) << server->startError().toStdString();
        QDir().mkpath(folder());
        // The operator made the server's SMS key (--make-sms-key), and the
        // shop entered it.
        Secrets().setValue(QLatin1String(Tdm_CSSMS::LoginKeyName), SMSServiceStore::makeLoginKey(server->store()));
        // The operator gave the shop's serial to its chain, and the shop is
        // logged in with it from this machine.
        ShopSession::addAccount(server->store(), QStringLiteral("shop1"), QStringLiteral("pw"));
        ShopSession::assignSerial(server->store(), QStringLiteral("SN-0001"), QStringLiteral("shop1"));
        const QString session = ShopSession::newId();
        server->store().openSession(session, QStringLiteral("shop1"));
        const SoapCall login{QStringLiteral("WSBasic"), QStringLiteral("Login3"),
                             {{QStringLiteral("sContext"), QStringLiteral("UKeySerialNumber=SN-0001")}}, server.get(),
                             QString(), QStringLiteral("127.0.0.1")};
        ShopSession::noteSerial(login, QStringLiteral("shop1"), session);
        sms = makeClient();
    }
    void TearDown() override
    {
        if (sms)
            sms->WaitForWorker();
        sms.reset();
        SoapTransport::releaseForCurrentThread();
        server.reset();
    }

    std::unique_ptr<Tdm_CSSMS> makeClient()
    {
        Tdm_CSSMS::Context c;
        c.FailureFolder = folder();
        c.Wait = &wait;
        return std::make_unique<Tdm_CSSMS>(*this, c);
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("home")); }
    QStringList failureFiles() const
    {
        return QDir(folder()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }
    static QStringList numbers(int count)
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        return list;
    }
    QList<ReceivedRequest> sends() const { return server->received(QStringLiteral("SendSMS_2")); }
    void setStore(const QString &key, const QString &value) { server->store().setValue(key, value); }

    QTemporaryDir m_dir;
    std::unique_ptr<StandInServer> server;
    FakeSendWait wait;
    QString protectPassword;
    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(9, 30, 15));
    std::unique_ptr<Tdm_CSSMS> sms;
};

} // namespace quellix::test
