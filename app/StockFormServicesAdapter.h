#pragma once

#include "stock/ui/IStockFormServices.h"

namespace quellix {

class ProgramModules;

// The stock windows' neighbours as start-up built them: the product and
// customer lists as pickers, the bill printing and the system's SMS sender.
class StockFormServicesAdapter : public IStockFormServices
{
public:
    explicit StockFormServicesAdapter(ProgramModules &modules) : m_modules(modules) {}

    void PickProducts(const std::function<bool(int productId)> &take, QWidget *parent) override;
    int QuickPickProduct(const QString &key, QWidget *parent) override;
    bool PickCustomer(int &id, QString &code, QString &name, QWidget *parent) override;
    void PrintStockBill(const QString &templateName, int billId, bool preview, QWidget *parent) override;
    void SendSMS(const QStringList &numbers, const QString &text, QWidget *parent) override;
    QString ShopName() override;

private:
    ProgramModules &m_modules;
};

} // namespace quellix
