/*
 * Lets the stock windows and the stock modules reach the rest of the program through interfaces.
 * One adapter opens the product and member lists as pickers, prints stock bills and sends
 * messages; the other supplies the user, the clock and new codes, and hands a booking's follow-up
 * work to the upload queue or the shell's workers. Neither holds more than references, so the
 * modules must outlive both. Printing spans two modules: the stock module opens the bill's data
 * first, then the print module paints from it.
 */
#include "StockFormServicesAdapter.h"
#include "MemberModules.h"

#include "ItemModules.h"
#include "StockModules.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/TDMSysGui.h"
#include "data_access/Tdm_UploadRecords.h"
#include "shell/TfrmInputPSW.h"
#include "shell/desk/TDM_Thread.h"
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
    m_items.PickProducts(take, parent);
}

int StockFormServicesAdapter::QuickPickProduct(const QString &key, QWidget *parent)
{
    return TfrmFastSelItem::Execute(m_sale, key, true, parent);
}

bool StockFormServicesAdapter::PickCustomer(int &id, QString &code, QString &name, QWidget *parent)
{
    // The list returns its choice as one text of named parameters, and an empty text means nothing
    // was chosen. In that case the method leaves before the three outputs are touched, so the
    // caller keeps its old customer. An id that is no number comes out as 0.
    const QString chosen = TfrmMemberList::SelectMember(*m_members.forms(), true, parent);
    if (chosen.isEmpty())
        return false;
    id = Tvx_StrTools::GetParamValue(chosen, QStringLiteral("MemberID")).toInt();
    code = Tvx_StrTools::GetParamValue(chosen, QStringLiteral("MemberCode"));
    name = Tvx_StrTools::GetParamValue(chosen, QStringLiteral("MemberName"));
    return true;
}

void StockFormServicesAdapter::PrintStockBill(const QString &templateName, int billId, bool preview, QWidget *parent)
{
    TDMBillPrint *print = &m_print;
    TDM_Material *material = &m_stock.material();
    // A preview can ask for painting more than once, for example after a change of page setup, so
    // each paint opens the bill's data afresh. The template name and bill number are captured by
    // value.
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
    // Without a preview there is no paint request and no printer to hand over, so the data is
    // opened here once and the printer argument is null.
    material->OpenBillPrint(billId);
    print->PrintStockBill(templateName, billId, nullptr);
}

void StockFormServicesAdapter::SendSMS(const QStringList &numbers, const QString &text, QWidget *)
{
    double charged = 0;
    QString result;
    m_web.SendSMS(numbers, text, charged, result, true);
}

QString StockFormServicesAdapter::ShopName() { return m_sys.GetShopName(); }

void StockFormServicesAdapter::QueueAllProductShopStock()
{
    m_uploads.QueueAllProductShopStock();
}

// ---- the stock modules' neighbours ----------------------------------------------------

QDateTime StockModuleLinks::Now()
{
    return m_sys.GetNow();
}

int StockModuleLinks::UserID()
{
    // The user's ID is converted to a number here; one that is not numeric gives 0.
    return m_sys.User().ID().toInt();
}

QString StockModuleLinks::UserName()
{
    return m_sys.User().Name();
}

QString StockModuleLinks::ShopName()
{
    return m_sys.GetShopName();
}

int StockModuleLinks::StationID()
{
    return m_common.GetCurrentStationID();
}

QString StockModuleLinks::MakeNewCode(const QString &maxCodeSql, const QString &kind)
{
    return m_sys.MakeNewCode(maxCodeSql, kind);
}

void StockModuleLinks::QueueProductShopStock(int productId)
{
    m_uploads.QueueProductShopStock(productId);
}

// The queue's kinds are numbered one higher than the caller's, so kind 0 is queued as 1. The date
// becomes a span from its midnight to the next: 31 March runs from 00:00 on 31 March to 00:00 on 1
// April.
void StockModuleLinks::QueueBackCalc(int kind, const QDate &date)
{
    // The shell's workers reach the queue once the back-calculation exists.
    m_thread.AddBackCalcTask(kind + 1, 0, QDateTime(date, QTime(0, 0)), QDateTime(date.addDays(1), QTime(0, 0)));
}

void StockModuleLinks::RunInOutCategoryDayJob(const QList<int> &products, const QDate &day)
{
    // Each audit's refresh of the day's movement rows runs on the workers'
    // pool, on the one summary module of the run.
    m_thread.RunInOutCategoryDayJob(products, day);
}

void StockModuleLinks::WaitShow(const QString &text)
{
    TDMSysGui::ShowWaitFormText(text);
}

void StockModuleLinks::WaitClose()
{
    TDMSysGui::CloseWaitForm();
}

void StockModuleLinks::Progress(const QString &step, int done, int total)
{
    TDMSysGui::ShowWaitProgress(step, done, total);
}

void StockModuleLinks::ShowMessage(const QString &text)
{
    MessageService::information(text, MessageService::hintCaption());
}

bool StockModuleLinks::OnlyBackOutToday()
{
    return m_sys.GetIsOnlyBackOutTodayBill();
}

bool StockModuleLinks::ConfirmVoid(QWidget *parent)
{
    TDMSys *s = &m_sys;
    // The password check goes in as a callback, which turns the dialog's numeric user id into the
    // text that CheckUserPassword takes.
    return TfrmInputPSW::Execute(
        m_shell, 1, 0,
        [s](int id, const QString &password) { return s->CheckUserPassword(QString::number(id), password); }, 0,
        QStringLiteral("管理员密码"), QStringLiteral("作废店内收支单据"), parent);
}

int StockModuleLinks::FindBill(TDM_Expense &expense, QWidget *parent, bool &startNew)
{
    return ExpenseForms::ChooseBill(expense, parent, startNew);
}

int StockModuleLinks::UploadProductNow(int productId)
{
    return m_uploads.UploadItem(productId, true);
}

void StockModuleLinks::Log(const QString &text)
{
    m_sys.WriteLog(text);
}

} // namespace quellix
