/*
 * Turns a server reply about one card into the two choices of a history view and a table of
 * bookings with a running balance. Load reads accounts, counted items and the first bookings from
 * three record sets. AccountEntries then gives row numbers into the account list, ItemEntries
 * takes such a row and gives account ids, and DetailsAccountID combines both into the id whose
 * bookings are wanted. LoadDetails can later replace the bookings alone. Row numbers hold only
 * until the next Load, which rebuilds the lists.
 */
#include "CardAccountHistory.h"

#include "core/data/Tvx_XMLTools.h"

namespace quellix {

namespace {

// A missing element at either level yields a null element, which the readers below treat as an
// empty record set.
QDomElement historySetUnder(const QDomElement &root, const QString &name)
{
    return root.firstChildElement(name).firstChildElement(QStringLiteral("RecordSet"));
}

// The rows of a record set as value maps, through a table of the given
// fields (cells of other fields are ignored).
template <typename Visit>
void eachHistoryRow(const QDomElement &recordSet, const QList<MemField> &fields, Visit visit)
{
    MemTable t;
    t.setFields(fields);
    t.open();
    if (!recordSet.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(recordSet, t, {}, QString(), true);
    for (t.first(); !t.eof(); t.next())
        visit(t);
}

// Cuts off a time part: 2026-03-05 10:00:00 gives 5 March. Empty or malformed text gives an
// invalid date, which Expired takes as no limit.
QDate historyDate(const QString &text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The table is opened at once so that Details() has its fields before the first Load.
CardAccountHistory::CardAccountHistory()
{
    m_details.setFields(DetailFields());
    m_details.open();
}

MemField CardAccountHistory::Field(const char *name, FieldType type)
{
    MemField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

// decBalance belongs to the fields although LoadDetails computes it; a value in the reply is
// overwritten.
QList<MemField> CardAccountHistory::DetailFields()
{
    return {Field("intID", FieldType::Integer),
            Field("vhrDataType", FieldType::String),
            Field("dtmOPDateTime", FieldType::DateTime),
            Field("vhrShopName", FieldType::String),
            Field("decInMoney", FieldType::Float),
            Field("decOutMoney", FieldType::Float),
            Field("decBalance", FieldType::Float),
            Field("vhrBillCode", FieldType::String)};
}

void CardAccountHistory::Load(const QDomDocument &reply, const QDate &today)
{
    const QDomElement root = reply.documentElement();
    m_today = today;
    m_cardNo = root.attribute(QStringLiteral("CardNo"));
    m_saleType = root.attribute(QStringLiteral("SaleType")).toInt();
    m_accounts.clear();
    m_items.clear();
    // The limit date is read as a string, not as a date field, because historyDate does the
    // parsing.
    eachHistoryRow(historySetUnder(root, QStringLiteral("AccountSet")),
            {Field("intAccountID", FieldType::Integer),
             Field("vhrAccountName", FieldType::String),
             Field("intType", FieldType::Integer),
             Field("intStatus", FieldType::Integer),
             Field("dtmLifeLimitDate", FieldType::String),
             Field("intPackageID", FieldType::Integer)},
            [this](const MemTable &t) {
                m_accounts.append({t.asInteger(QStringLiteral("intAccountID")), t.asString(QStringLiteral("vhrAccountName")),
                                   t.asInteger(QStringLiteral("intType")), t.asInteger(QStringLiteral("intStatus")),
                                   historyDate(t.asString(QStringLiteral("dtmLifeLimitDate"))),
                                   t.asInteger(QStringLiteral("intPackageID"))});
            });
    eachHistoryRow(historySetUnder(root, QStringLiteral("TimeItems")),
            {Field("intAccountID", FieldType::Integer),
             Field("vhrItemName", FieldType::String),
             Field("intStatus", FieldType::Integer),
             Field("intPackageID", FieldType::Integer)},
            [this](const MemTable &t) {
                m_items.append({t.asInteger(QStringLiteral("intAccountID")), t.asString(QStringLiteral("vhrItemName")),
                                t.asInteger(QStringLiteral("intStatus")), t.asInteger(QStringLiteral("intPackageID"))});
            });
    LoadDetails(historySetUnder(root, QStringLiteral("AccountDetails")));
}

QList<CardAccountHistory::Entry> CardAccountHistory::AccountEntries(bool showAll) const
{
    QList<Entry> entries;
    for (int i = 0; i < m_accounts.size(); ++i) {
        const Account &a = m_accounts.at(i);
        // Void wins over expired, so an account that is both gets only the void mark. An account
        // whose limit is today has not expired yet.
        const bool isVoid = a.status == 1;
        if (!showAll && (isVoid || Expired(a)))
            continue;
        const QString text = isVoid ? QStringLiteral("(废)") + a.name
                             : Expired(a) ? QStringLiteral("(过期)") + a.name
                                          : a.name;
        // The value is the index in m_accounts, not the position in the choice: with the second of
        // three accounts hidden, the values are 0 and 2.
        entries.append({text, i});
    }
    return entries;
}

QList<CardAccountHistory::Entry> CardAccountHistory::ItemEntries(int accountRow) const
{
    QList<Entry> entries;
    if (accountRow < 0 || accountRow >= m_accounts.size())
        return entries;
    const Account &a = m_accounts.at(accountRow);
    // These types have no counted items, so the single entry carries the account's own id. Other
    // types list the items of the same package, void ones included.
    if (a.type >= 1 && a.type <= 4)
        return {{QStringLiteral("无"), a.accountId}};
    for (const Item &item : m_items)
        if (item.packageId == a.packageId)
            entries.append({item.status == 1 ? QStringLiteral("(废)") + item.name : item.name, item.accountId});
    return entries;
}

int CardAccountHistory::DetailsAccountID(int accountRow, int itemAccountId) const
{
    if (accountRow < 0 || accountRow >= m_accounts.size())
        return 0;
    const Account &a = m_accounts.at(accountRow);
    if (a.type >= 1 && a.type <= 4)
        return a.accountId;
    // For these types the bookings hang on the chosen item's account. Types outside 1 to 6 and
    // rows out of range give 0.
    if (a.type == 5 || a.type == 6)
        return itemAccountId;
    return 0;
}

void CardAccountHistory::LoadDetails(const QDomElement &recordSet)
{
    m_details.emptyTable();
    if (!recordSet.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(recordSet, m_details, {}, QString(), true);
    double balance = 0;
    for (m_details.first(); !m_details.eof(); m_details.next()) {
        // The balance starts at 0 and follows the row order of the reply: in 100, out 30, in 50
        // gives 100, 70, 120.
        balance += m_details.asFloat(QStringLiteral("decInMoney")) - m_details.asFloat(QStringLiteral("decOutMoney"));
        m_details.edit();
        m_details.setValue(QStringLiteral("decBalance"), balance);
        m_details.post();
    }
    // Leaves the cursor on the last booking, whose decBalance is the final balance.
    m_details.last();
}

} // namespace quellix
