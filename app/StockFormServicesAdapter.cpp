#include "StockFormServicesAdapter.h"

#include "ProgramModules.h"
#include "core/common/TDMSysWeb.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/ui/MemberFormServices.h"
#include "members/ui/TfrmMemberList.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ui/TfrmFastSelItem.h"
#include "stock/TDM_Material.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace quellix {

void StockFormServicesAdapter::PickProducts(const std::function<bool(int productId)> &take, QWidget *parent)
{
    m_modules.pickProducts(take, parent);
}

int StockFormServicesAdapter::QuickPickProduct(const QString &key, QWidget *parent)
{
    return TfrmFastSelItem::Execute(*m_modules.sale, key, true, parent);
}

bool StockFormServicesAdapter::PickCustomer(int &id, QString &code, QString &name, QWidget *parent)
{
    const QString chosen = TfrmMemberList::SelectMember(*m_modules.memberForms, true, parent);
    if (chosen.isEmpty())
        return false;
    id = Tvx_StrTools::GetParamValue(chosen, QStringLiteral("MemberID")).toInt();
    code = Tvx_StrTools::GetParamValue(chosen, QStringLiteral("MemberCode"));
    name = Tvx_StrTools::GetParamValue(chosen, QStringLiteral("MemberName"));
    return true;
}

void StockFormServicesAdapter::PrintStockBill(const QString &templateName, int billId, bool preview, QWidget *parent)
{
    TDMBillPrint *print = m_modules.billPrint.get();
    TDM_Material *material = m_modules.material.get();
    const auto paint = [print, material, templateName, billId](QPrinter *printer) {
        material->OpenBillPrint(billId);
        print->PrintStockBill(templateName, billId, printer);
    };
    if (preview) {
        QPrintPreviewDialog dialog(parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
        dialog.exec();
        return;
    }
    material->OpenBillPrint(billId);
    print->PrintStockBill(templateName, billId, nullptr);
}

void StockFormServicesAdapter::SendSMS(const QStringList &numbers, const QString &text, QWidget *)
{
    double charged = 0;
    QString result;
    m_modules.web->SendSMS(numbers, text, charged, result, true);
}

QString StockFormServicesAdapter::ShopName() { return m_modules.sys->GetShopName(); }

} // namespace quellix
