#pragma once

#include <QDomElement>
#include <QSqlDatabase>

namespace quellix {

// What the account history of a card reads of the card ledger: its accounts
// and packages as one list (types 1-4 accounts: money, points, present
// money, extra money; 5 a bought package, 6 the time items bought one by
// one), the time items of each, and the bookings of one of them with their
// money in and out. The money and points accounts have no row of their own
// in the ledger, so they are addressed by a negative id made of the card
// and the category.
class CardHistoryData
{
public:
    CardHistoryData() = delete;

    // Appends the AccountSet record set; answers the account id the first
    // row is read by.
    static qint64 appendAccountSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId);
    static void appendTimeItems(const QSqlDatabase &db, QDomElement parent, qint64 cardId);
    // The bookings of one account id as AccountSet gives them, oldest first.
    static void appendDetails(const QSqlDatabase &db, QDomElement parent, qint64 accountId);
    // The id the history reads the money (1) or points (5) account of a card by.
    static qint64 cardAccountId(qint64 cardId, int cate) { return -(cardId * 10 + cate); }
};

} // namespace quellix
