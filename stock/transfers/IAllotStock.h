#pragma once

#include <QList>
#include <QString>

namespace quellix {

// One product of a transfer as it enters or leaves this shop's stock.
struct AllotStockLine
{
    int lineId = 0;
    int productId = 0;        // the local product
    QString productName;
    QString cateName;
    QString unit;
    double amount = 0;
    double price = 0;
    double money = 0;
    double unitChangeRate = 1;
};

// The stock bills a transfer books in this shop: an allot-in or allot-out
// bill filed under the transfer's code, and the voiding of every valid one
// of a code. The stock module implements it (MaterialAllotStock); the
// transfers call it on the same connection as their journal, so a booking
// and its journal row stand or fall together.
class IAllotStock
{
public:
    virtual ~IAllotStock() = default;

    // True when a bill was written and audited; raises the stock check's text.
    virtual bool BookAllotIn(const QString &code, const QString &annex, bool print, const QList<AllotStockLine> &lines,
                             const QString &remark) = 0;
    virtual bool BookAllotOut(const QString &code, const QString &annex, bool print, const QList<AllotStockLine> &lines,
                              const QString &remark) = 0;
    // True when every valid bill of the code was voided; false when there
    // was none or one could not be voided.
    virtual bool RevokeAllotIn(const QString &code) = 0;
    virtual bool RevokeAllotOut(const QString &code) = 0;
    // Voids one allot-in bill only (a confirmation taking back its own
    // booking); false when it is not a valid allot-in bill.
    virtual bool RevokeAllotInBill(int billId) = 0;
    // Files the valid allot-out bills of one code under another.
    virtual void RekeyAllotOut(const QString &fromCode, const QString &toCode) = 0;
};

} // namespace quellix
