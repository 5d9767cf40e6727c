#pragma once

#include "core/data/MemTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class DbConnection;
class ICloudTransferWait;
class Tdm_CSSMS;

// The SMS window's record of its mass sends (SMS_SendHistory) and the send
// itself: one call of the SMS client with the whole list, whose outcome,
// failed or not, is written to the history with the numbers it was meant
// for, and a summary of how many numbers were reached.
class SMSSendHistory
{
public:
    explicit SMSSendHistory(DbConnection &db);
    SMSSendHistory(const SMSSendHistory &) = delete;
    SMSSendHistory &operator=(const SMSSendHistory &) = delete;

    // Numbers as one comma text: an entry holding a blank, a comma or a
    // double quote is quoted with inner quotes doubled.
    static QString CommaText(const QStringList &numbers);
    static QStringList FromCommaText(const QString &text);
    // The current numbers followed by every collected one not among them
    // yet (exact comparison), in the order they came.
    static QStringList MergeNumbers(const QStringList &current, const QStringList &collected);
    // The same on a worker behind the wait dialog (after 2 seconds, with a
    // stop button, progress every 1000 numbers); raises the failure or
    // "操作已被人为中断", the caller's list staying as it was. Without a
    // wait dialog it merges here.
    static QStringList MergeNumbersWaiting(const QStringList &current, const QStringList &collected,
                                           ICloudTransferWait *wait);

    // Newest first: nID, dSendTime, sContent, DestSet (as text), nToCount.
    void Open(MemTable &history);
    int Append(const QDateTime &at, const QString &content, const QStringList &numbers);
    void Clear();

    // A line of the operation log; error lines carry "<错误>".
    using Log = std::function<void(const QString &text)>;
    // Sends the content to a copy of the numbers with "MsgCate=1", logs a
    // failure without sending again, appends the history row whatever the
    // outcome and answers the summary line; `rowId` is the new row.
    QString SendAndLog(Tdm_CSSMS &sms, const QStringList &numbers, const QString &content, const QDateTime &now,
                       const Log &log, int *rowId = nullptr);
    static QString Summary(int listCount, int sent, int units);

private:
    DbConnection &m_db;
};

} // namespace quellix
