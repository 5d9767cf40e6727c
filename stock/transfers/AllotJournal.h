#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;

// The transfer steps that crossed the server and are not settled here yet
// (table Material_AllotJournal). A step writes its row in the transaction
// that books its stock bill and drops it in the one that settles it, so
// after a crash or a lost answer the row says what is left to repair.
class AllotJournal
{
public:
    enum Kind { CommitOut = 1, CancelOut = 2, ConfirmIn = 3, ConfirmWarehouseIn = 4, RequestToBill = 5 };

    struct Entry
    {
        int id = 0;
        int kind = 0;
        QString opKey;          // the code the local stock bill is filed under
        int serverId = 0;       // the server's bill, request or warehouse transfer
        int relateShopId = 0;   // the other shop of a committed bill
        QDate billDate;
        QString lastError;
    };

    AllotJournal(DbConnection &db, std::function<QDateTime()> now) : m_db(db), m_now(std::move(now)) {}

    int Add(int kind, const QString &opKey, int serverId, int relateShopId, const QDate &billDate);
    void Remove(int id);
    void NoteError(int id, const QString &text);
    QList<Entry> Pending();
    int PendingCount();

private:
    DbConnection &m_db;
    std::function<QDateTime()> m_now;
};

} // namespace quellix
