#pragma once

#include "ClientAccessIdentity.h"
#include "core/sys/DbSettings.h"
#include "core/data/MemTable.h"
#include "SoapClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quellix {

// The client's one exchange per run with the makers' client-access service:
// the server's time for the business clock, the cloud-storage quota for the
// cloud backup, and the messages published since the newest one received,
// which the desk offers in a fading pop-up. The exchange runs on a thread of
// its own; the messages reach the GUI thread's table when it ends.
class TDM_ClientAccess : public QObject
{
    Q_OBJECT

public:
    // The state the log-in's server-time rule reads.
    enum ExchangeState { Running = 0, ServerTimeReceived = 1, NoServerTime = 2 };

    // `db` is where ClientAccess lives; each step opens its own connection.
    TDM_ClientAccess(DbSettings db, ClientAccessIdentity identity, QObject *parent = nullptr);
    ~TDM_ClientAccess() override;
    TDM_ClientAccess(const TDM_ClientAccess &) = delete;
    TDM_ClientAccess &operator=(const TDM_ClientAccess &) = delete;

    // The version's third part and the main window's caption sent along.
    int VersionRelease = 0;
    QString MainFormCaption;

    // Reads the time stamp and starts the exchange on its thread, once.
    void Start();
    // The exchange itself (the thread runs it; tests call it directly).
    void RequestClientBasicInfo();
    // Reads a reply into `messages`; raises when the reply is not a
    // document with a Result root. Answers whether messages were read.
    bool ParseClientBasicInfo(MemTable &messages, const QString &reply);
    QDateTime LoadMsgTimeStamp();
    void SaveMsgTimeStamp(const QDateTime &stamp);
    // GUI thread, when the exchange's thread ended: takes its messages and
    // logs its failure.
    void ReportError();

    int MessageCount() const;
    MemTable &dxMD_ClientBasicInfo() { return m_messages; }
    static void DefineMessageFields(MemTable &table);

    bool Done() const { return m_done; }
    ExchangeState State() const { return m_state; }
    QString ErrorText() const;
    std::optional<QDateTime> ServerTime() const;
    int CloudStorageMaxFiles() const { return m_maxFiles; }
    int CloudStorageUseFiles() const { return m_useFiles; }
    bool CanAccessOnlineSvr() const { return m_canAccess; }
    QDateTime MsgTimeStamp() const;
    // Blocks until the exchange's thread ended (tests, shutdown).
    void WaitForExchange();

signals:
    // Direct signals start-up connects before Start.
    void ServerTimeArrived(const QDateTime &serverTime);   // the exchange's thread
    void LogWritten(const QString &text);                  // GUI thread

private:
    QString requestArgs() const;

    DbSettings m_db;
    ClientAccessIdentity m_identity;
    SoapClient HTTPRIO1;
    MemTable m_messages;

    mutable std::mutex m_mutex;
    QString m_errorText;
    std::optional<QDateTime> m_serverTime;
    QDateTime m_msgTimeStamp;
    QList<QVariantList> m_receivedRows;   // handed from the thread to the GUI table
    bool m_hasReceivedRows = false;
    std::atomic<bool> m_done{false};
    std::atomic<ExchangeState> m_state{Running};
    std::atomic<int> m_maxFiles{0};
    std::atomic<int> m_useFiles{0};
    std::atomic<bool> m_canAccess{false};
    bool m_started = false;
    std::jthread m_thread;
};

} // namespace quellix
