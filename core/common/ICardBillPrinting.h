#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QPagedPaintDevice;

namespace quellix {

// The card bills of the shop's printing service, as the card screens reach
// it: the screens hand in how each variable of the bill is filled and when
// the document is done, then print onto a device (the printer when none).
class ICardBillPrinting
{
public:
    using ValueRequest = std::function<void(const QString &name, QVariant &value)>;
    using DocumentEnd = std::function<void()>;

    virtual ~ICardBillPrinting() = default;

    virtual void SetSaveMoneyBillEvents(ValueRequest value, DocumentEnd end) = 0;
    virtual void PrintSaveMoneyBill(QPagedPaintDevice *device = nullptr) const = 0;
    virtual void SetWithdrawalEvents(ValueRequest value, DocumentEnd end) = 0;
    virtual void PrintWithdrawalBill(QPagedPaintDevice *device = nullptr) const = 0;
};

} // namespace quellix
