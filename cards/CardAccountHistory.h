#pragma once

#include "core/data/MemTable.h"

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>

namespace quellix {

// The account history of one card as the server gives it: the card's
// accounts and packages, the counted items of each package, and the
// bookings of the account chosen with a running balance. What the history
// window lists in its two choices follows the rules here.
class CardAccountHistory
{
public:
    // One entry of a choice: its text and what it stands for (the account
    // row for the account choice, the account id for the item choice).
    struct Entry
    {
        QString text;
        int value = 0;
    };

    CardAccountHistory();

    // The reply of card_getaccountcateinfoset; `today` decides what has
    // expired. The first details come from the same reply.
    void Load(const QDomDocument &reply, const QDate &today);
    QString CardNo() const { return m_cardNo; }
    int SaleType() const { return m_saleType; }
    bool IsPackageCard() const { return m_saleType == 3; }

    // The accounts and packages offered; void and expired ones only when
    // `showAll`.
    QList<Entry> AccountEntries(bool showAll) const;
    // The counted items of the account row (a single "无" for types 1-4).
    QList<Entry> ItemEntries(int accountRow) const;
    // The account id whose bookings are shown for the account row and the
    // chosen item's account id.
    int DetailsAccountID(int accountRow, int itemAccountId) const;

    // Replaces the bookings with a reply's record set and computes the
    // running balance (decBalance) from the first row down.
    void LoadDetails(const QDomElement &recordSet);
    MemTable &Details() { return m_details; }
    static QList<MemField> DetailFields();
    // A field of the card screens' own record sets.
    static MemField Field(const char *name, FieldType type);

private:
    struct Account
    {
        int accountId = 0;
        QString name;
        int type = 0;
        int status = 0;
        QDate limit;
        int packageId = 0;
    };
    struct Item
    {
        int accountId = 0;
        QString name;
        int status = 0;
        int packageId = 0;
    };
    bool Expired(const Account &a) const { return a.limit.isValid() && a.limit < m_today; }

    QString m_cardNo;
    int m_saleType = 0;
    QDate m_today;
    QList<Account> m_accounts;
    QList<Item> m_items;
    MemTable m_details;
};

} // namespace quellix
