#pragma once

#include "AccountFixture.h"
#include "MirrorDownload.h"

#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbLock.h"
#include "tests/testmain/TestText.h"

#include <QMutex>

namespace quellix::test {

// Uploads queued by the mirror, from any thread.
class RecordingUploadQueue : public IUploadQueue
{
public:
    void Enqueue(const QString &tag, const QString &, int keyId, int action, bool) override
    {
        QMutexLocker lock(&m_mutex);
        m_entries << QStringLiteral("%1:%2:%3").arg(tag).arg(keyId).arg(action);
    }
    QStringList entries()
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }

private:
    QMutex m_mutex;
    QStringList m_entries;
};

// The card-account client of shop 12 (AccountTest) with the shop's mirror
// beside it: the mirror answers when the remote module is switched to
// semi-offline work, and replays to the same stand-in server.
class MirrorTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        mirror = makeMirror();
        m_remote->svr->SetLocalReduCall(std::shared_ptr<ILocalReduCall>(mirror.get(), [](ILocalReduCall *) {}));
        // A member with a money card, a points account and a credit account,
        // and a package card with a time-item account on item 501 (local 7).
        m = member(u("张三"), 100, 500);
        moneyCard = card(cardType(1, 10), m, 300, 200, 40);
        packageCard = card(cardType(3), m, 50, 50, 0);
        timeItem = account(packageCard, 3, 501, 0, 100, 80, 4);
        svrExec(QStringLiteral("UPDATE SvrCards SET Password='Pw12', SafeKey='K9' WHERE ID=?"), {moneyCard});
        m_db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, bitIsStop) values (7, 'X7', ?, 0)"),
                   {u("洗剪吹")});
        globalKey(7, 501);
    }
    void TearDown() override
    {
        if (m_remote)
            m_remote->svr->SetLocalReduCall(nullptr);
        mirror.reset();
        AccountTest::TearDown();
    }

    std::unique_ptr<Tdm_SvrReduData> makeMirror()
    {
        Tdm_SvrReduData::Context context{.settings = DbSettings{m_file, 5000},
                                         .dbLock = m_lock,
                                         .remote = m_remote->svr.get(),
                                         .uploads = &m_uploadsSeen,
                                         .host = host,
                                         .passwordSalt = QByteArrayLiteral("test-salt")};
        auto result = std::make_unique<Tdm_SvrReduData>(std::move(context));
        result->SetPrompts(&prompts);
        result->SetReplayTimings(fastTimings());
        return result;
    }
    // The replay's waits, short for the tests.
    static Tdm_SvrReduData::ReplayTimings fastTimings()
    {
        Tdm_SvrReduData::ReplayTimings timings;
        timings.startDelayMSec = 0;
        timings.busyPauseMSec = 10;
        timings.idlePauseMSec = 30;
        timings.failedCallPauseMSec = 30;
        timings.errorPauseMSec = 30;
        timings.outageProposeMSec = 300;
        timings.refreshAttempts = 3;
        timings.refreshPauseMSec = 30;
        timings.cancelLockWaitMSec = 20;
        timings.refusedStockPauseMSec = 30;
        timings.fullRetryPauseMSec = 30;
        // A batch whose mark is missing waits as long as the program's own
        // (unknownOwnerWaitMSec): a killed workstation never leaves its
        // batch without a mark, so no test here waits on it but the one
        // that removes a mark itself.
        return timings;
    }

    // The whole mirror from the stand-in, loaded on this thread.
    void fullLoad()
    {
        loadMirror(*mirror, *m_remote->svr);
    }
    void semiOffline(bool on) { m_remote->svr->SetLocalReduStatus(on ? 1 : 0); }

    QVariant local(const QString &sql, const QVariantList &params = {}) { return m_db->scalar(sql, params); }
    static constexpr qint64 moneyAccountOf(qint64 cardId) { return 1000000000 + cardId; }
    static constexpr qint64 pointsAccountOf(qint64 cardId) { return 1200000000 + cardId; }
    double mirrorMoney(qint64 accountId)
    {
        return local(QStringLiteral("select decMoneySurplus from su_member_Account where intID=?"), {accountId}).toDouble();
    }
    int pending() { return count(QStringLiteral("su_LocalReduCallRecords"), QStringLiteral("dtmCompleteTime is null")); }
    QStringList logged()
    {
        QMutexLocker lock(&m_logMutex);
        return m_logged;
    }

    DbLock m_lock;
    RecordingUploadQueue m_uploadsSeen;
    QMutex m_logMutex;
    QStringList m_logged;
    std::atomic<bool> reachable{true};
    // How often the mirror asked: each turn of the replay loop asks once.
    std::atomic<int> reachAsked{0};
    // The fixture's clock, a kept log and the reachability the test sets.
    struct Host : IMirrorContext
    {
        MirrorTest &t;
        explicit Host(MirrorTest &owner) : t(owner) {}
        QDateTime Now() override { return t.m_common.now; }
        void Log(const QString &text, int) override
        {
            QMutexLocker lock(&t.m_logMutex);
            t.m_logged << text;
        }
        bool CanRemoteCall() override
        {
            ++t.reachAsked;
            return t.reachable.load();
        }
    } host{*this};
    // What the mirror shows, answered by the test (nothing and No unset).
    struct Prompts : IMirrorPrompts
    {
        std::function<void(const QString &)> replayNotice;
        std::function<bool(const QString &)> askYesNo;
        std::function<void(const QString &)> showInfo;
        int fullSyncDialogs = 0;
        void ReplayNotice(const QString &text) override
        {
            if (replayNotice)
                replayNotice(text);
        }
        bool AskYesNo(const QString &question) override { return askYesNo && askYesNo(question); }
        void ShowInfo(const QString &text) override
        {
            if (showInfo)
                showInfo(text);
        }
        void ShowFullSyncDialog() override { ++fullSyncDialogs; }
    } prompts;
    std::unique_ptr<Tdm_SvrReduData> mirror;
    qint64 m = 0, moneyCard = 0, packageCard = 0, timeItem = 0;
};

} // namespace quellix::test
