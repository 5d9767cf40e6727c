#pragma once

#include "core/sys/BusinessDayRule.h"
#include "sale/ISaleHost.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;

// The merge of open bills into a parent bill: who its children are, which
// open bills may still join it, the empty bills made on the spot and the
// saving of the merge set. Merging is one level deep.
class SaleUnionBills
{
public:
    struct Bill
    {
        int id = 0;
        QString billCode;
        QString addCode;
        QDateTime createTime;
    };
    // The next bill number and additional number the cashier proposes.
    using CodeProvider = std::function<void(QString &billCode, QString &addCode)>;

    // The clock is the host's; an empty bill's fill date is the business
    // day the rule (read when the bill is made) gives the moment.
    SaleUnionBills(DbConnection &db, ISaleHost &host, const BusinessDayRule &dayRule);

    QList<Bill> Children(int parentId);
    // Open, valid bills that are neither merged nor parents, other than the
    // parent, newest first; with `lastDayOnly` only those opened within the
    // last day.
    QList<Bill> Candidates(int parentId, bool lastDayOnly);
    // Saves an empty bill of walk-in kind 1 (woman) or 2 (man) at once and
    // answers it. The proposed number is kept unless another bill took it
    // meanwhile; then the provider is asked again inside the transaction.
    Bill CreateEmptyBill(int guestKind, const QString &billCode, const QString &addCode, const QString &fillMan,
                         int fillManId, const CodeProvider &codes);
    // Writes the merge set in one transaction: bills that joined get the
    // parent (unless they have children of their own), bills that left are
    // released. True when a bill changed. Refused (raises the text) when the
    // parent or a joining bill is settled or voided, or when a bill it
    // changes is being settled or voided (by its claim in the settlement
    // journal, held while the merge is written).
    bool SaveUnionSet(int parentId, const QList<int> &before, const QList<int> &after);
    // Deletes empty bills made in the dialog that the operator gave up.
    void DeleteBills(const QList<int> &ids);

    static QString GuestKindName(int guestKind);

private:
    DbConnection &m_db;
    ISaleHost &m_host;
    const BusinessDayRule &m_dayRule;
};

} // namespace quellix
