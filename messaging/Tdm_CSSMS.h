#pragma once

#include "core/common/ISMSClient.h"
#include "core/data/MemTable.h"
#include "remote/ServerCookieStore.h"
#include "remote/SoapClient.h"

#include <QDateTime>
#include <QDomElement>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quellix {

class ICloudTransferWait;

// The one gateway through which the program sends SMS: it logs the shop in
// to the SMS web service, keeps the account's status (messages left, word
// limit, state, the server's notices), sends one text to any number of
// mobile numbers in requests of at most 100 numbers, keeps the numbers left
// unsubmitted after a failure in a file, and loads the account's day-by-day
// changes. Created once at start-up; the first sender logs in.
class Tdm_CSSMS : public QObject, public ISMSClient
{
    Q_OBJECT

public:
    // What the module reads of the shop's online account; start-up
    // implements it over the common and system modules.
    class IAccount
    {
    public:
        virtual ~IAccount() = default;
        virtual QString BaseUrl() = 0;          // the online-service base address
        virtual QString SerialNumber() = 0;     // this installation's client serial number
        virtual QString ProtectPassword() = 0;  // the online-protection password
        virtual QDateTime Now() = 0;            // the business clock
    };
    // Where the module keeps and shows things.
    struct Context
    {
        QString FailureFolder;                     // where the file of unsent numbers goes
        // The wait dialog of sends of ten numbers or more; without one such a
        // send waits for its worker without showing anything.
        ICloudTransferWait *Wait = nullptr;
    };

    // Name of the SMS log-in key in secrets.ini; the service holds the same key.
    static constexpr const char *LoginKeyName = "SMSLoginKey";
    // The installation's key: the configured one, else a random one made
    // once and kept in secrets.ini (no key written in the program logs in).
    static QString LoginKey();
    // Numbers per request.
    static constexpr int BatchSize = 100;

    Tdm_CSSMS(IAccount &account, Context context, QObject *parent = nullptr);
    ~Tdm_CSSMS() override;
    Tdm_CSSMS(const Tdm_CSSMS &) = delete;
    Tdm_CSSMS &operator=(const Tdm_CSSMS &) = delete;

    // --- Settings start-up fills ------------------------------------------------
    QString ProxyAddress;
    QString ProxyUserName;
    QString ProxyPassword;
    std::atomic<bool> UseProxy{false};
    void SetTailSign(const QString &sign);
    QString TailSign() const;

    // --- Service -------------------------------------------------------------------
    // A client of the SMS service at the base address, with the proxy when
    // one is used. Each call makes its own, so a worker can use it too.
    SoapClient GetSMSOperateIntf() const;
    QString MakeLoginSerial() const;
    void Login();
    bool GetLogined() const { return m_logined.load(); }
    void RefreshAccountStatus() override;
    void ReadAccountStatus(const QDomElement &status);
    void LoadAccountDayChangeDetails();
    MemTable &dmd_AccountDayChangeDetails() { return m_dayChanges; }

    // --- Account ---------------------------------------------------------------------
    int GetAccountStatus() const { return m_accountState.load(); }
    int GetSurplus() const { return m_surplus.load(); }
    int MaxWords() const { return m_maxWords.load(); }
    int MaxWordsOrg() const { return m_maxWordsOrg.load(); }
    QString SvrNotify() const;
    QString SvrWarning() const;
    // Characters a caller may put into one message: the signature and its
    // brackets take their room from the limit.
    int GetContentMaxWords() const;

    // --- Sending ---------------------------------------------------------------------
    // Sends the content to every number of the list, which is trimmed in
    // place (blank entries removed). `params` begins with the "MsgCate=" entry.
    // Raises the failure's text; a send of ten numbers or more runs on a
    // worker behind the wait dialog.
    void SendSMS(const QString &params, QStringList &numbers, const QString &content, int &sendCount,
                 int &descPoints);
    // Blocks until a send that the user stopped waiting for has ended.
    void WaitForWorker();
    // The file the unsent numbers of a failure went to, last ('' before any).
    QString LastFailureFile() const;

    // --- ISMSClient ------------------------------------------------------------------
    bool LoggedIn() override { return GetLogined(); }
    int AccountStatus() override { return GetAccountStatus(); }
    void SendSMS(const QString &categoryParam, const QStringList &mobiles, double &chargedPoints, int &sentCount,
                 const QString &content) override;

signals:
    // On the GUI thread (a worker's report arrives queued): after every
    // status element has been read, and each step of a log-in.
    void AccountStatusChanged();
    void LoginMessage(const QString &text);

private:
    struct SendJob;
    void SendBatches(SendJob &job);
    QString WriteFailureFile(const QStringList &numbers, int from);
    void ReportLoginMessage(const QString &text);
    // A copy of one of the texts a send's worker may write meanwhile.
    QString lockedCopy(const QString &text) const;
    void FireAccountStatusChanged();
    template <class Call>
    auto WithOneRelogin(Call &&call);
    // Every call to the SMS service goes through these two: a call that got
    // no answer raises the program's words for it, never the transport's
    // English text and address.
    QString invoke(const QString &operation, const QList<SoapArg> &args = {}) const;
    bool invokeBool(const QString &operation, const QList<SoapArg> &args = {}) const;

    IAccount &m_account;
    std::shared_ptr<ServerCookieStore> m_cookies = std::make_shared<ServerCookieStore>();
    Context m_context;
    std::atomic<bool> m_logined{false};
    std::atomic<int> m_surplus{0};
    std::atomic<int> m_maxWords{0};
    std::atomic<int> m_maxWordsOrg{0};
    std::atomic<int> m_accountState{0};
    mutable std::mutex m_mutex;   // the texts below, shared with a send's worker
    QString m_svrNotify;
    QString m_svrWarning;
    QString m_tailSign;
    QString m_lastFailureFile;
    std::mutex m_loginMutex;      // one log-in at a time
    MemTable m_dayChanges;
    std::jthread m_worker;   // the running send's; it holds the send's state
};

} // namespace quellix
