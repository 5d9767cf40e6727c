#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace quellix {

// What the stock windows ask of other folders: the product and customer
// pickers, printing a stock bill, sending an SMS and queueing the stock
// upload. Start-up implements it
// over the item and member windows, the bill printing and the system's SMS
// sender; tests give their own.
class IStockFormServices
{
public:
    virtual ~IStockFormServices() = default;

    // The product list as a multi-select picker; each chosen product goes to
    // `take`, which answers false when it did not take it.
    virtual void PickProducts(const std::function<bool(int productId)> &take, QWidget *parent) = 0;
    // The quick product picker opened by a typed letter; the chosen
    // product, 0 when none.
    virtual int QuickPickProduct(const QString &key, QWidget *parent) = 0;
    // The customer list as a picker; false when nothing was chosen.
    virtual bool PickCustomer(int &id, QString &code, QString &name, QWidget *parent) = 0;
    // A stock bill on its template, previewed or printed.
    virtual void PrintStockBill(const QString &templateName, int billId, bool preview, QWidget *parent) = 0;
    // The system's SMS sender with its editor shown first; it reports the
    // outcome in its own words.
    virtual void SendSMS(const QStringList &numbers, const QString &text, QWidget *parent) = 0;
    virtual QString ShopName() = 0;
    // Queues every product's shop stock for the server (429).
    virtual void QueueAllProductShopStock() = 0;
};

} // namespace quellix
