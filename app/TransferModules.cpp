/*
 * Runs the stock transfers between shops. TransferRemoteCall turns a remote call into a reply
 * document or a TransferNoAnswer, and TransferModules builds the bills, requests and prices on
 * that one call object and registers their windows. The windows come back to TransferModules for
 * the product picker and the bills for printing, through raw pointers, so it has to outlive their
 * use of it.
 */
#include "TransferModules.h"

#include "StockModules.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/sys/TDMSys.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/Tfm_SelectItemTool.h"
#include "shell/TdmSystemWin.h"
#include "stock/ui/IStockFormServices.h"
#include "stock/MaterialBillDocument.h"
#include "stock/TDM_Material.h"
#include "stock/transfers/AllotSettings.h"
#include "stock/transfers/MaterialAllotStock.h"
#include "stock/transfers/TransferBills.h"
#include "stock/transfers/TransferPrices.h"
#include "stock/transfers/TransferRequests.h"
#include "stock/transfers/ui/TransferForms.h"

#include <QTimer>

#include <memory>

namespace quellix {

QDomDocument TransferRemoteCall::Call(const QString &verb, const QString &params, const TransferWait &wait)
{
    // The direct way is taken when the screen wants no dialog or none was given. A failure is
    // rethrown as TransferNoAnswer, so callers meet the same exception type on both ways.
    if (!wait.dialog || !m_wait) {
        try {
            return m_remote.CommonRemoteCallSync(verb, params, false);
        } catch (const Exception &e) {
            throw TransferNoAnswer(e.message());
        }
    }
    // The reply outlives this call when the user ended the wait first.
    auto received = std::make_shared<QString>();
    Tfm_DisposeWaitDlg *dialog = m_wait;
    // The number is drawn before the call starts, because the reply handler needs it. A reply that
    // arrives after the user gave up still carries its own wait's number, not that of a later one.
    const int waitNo = dialog->BeginWait();
    const QDomDocument local = m_remote.CommonRemoteCall(
        verb, params, [dialog, waitNo, received](bool succeeded, const QString &failure, const QString &text) {
            *received = text;
            // An empty reply counts as a failure even if the call succeeded, and then gets the
            // general text; a failed call passes on its own text.
            dialog->Finish(succeeded && !text.isEmpty(), succeeded ? QStringLiteral("远程调用失败") : failure, waitNo);
        });
    if (!local.isNull()) {
        // Answered here while semi-offline: there is nothing to wait for.
        dialog->Finish(true, QString(), waitNo);
        QString ignored;
        // The wait was already begun, so it is still shown to bring it to its end. Its outcome was
        // set just before, and the error text is of no interest.
        dialog->ShowWait(wait.text, ignored, wait.visibleAfterSec, 0, true);
        return local;
    }
    QString errorText;
    switch (dialog->ShowWait(wait.text, errorText, wait.visibleAfterSec, 0, true)) {
    case TimedWaitDialog::Succeeded:
        try {
            // The text was stored before Finish was called, so it is complete here. A reply that
            // cannot be parsed is treated like a lost one.
            return Tvx_XMLTools::ParseXml(*received);
        } catch (const Exception &e) {
            throw TransferNoAnswer(e.message());
        }
    // Ending the wait does not recall the request: the server may still carry it out, so the
    // result is unknown rather than refused.
    case TimedWaitDialog::EndedByUser:
        throw TransferNoAnswer(wait.endedText);
    default:
        throw TransferNoAnswer(errorText);
    }
}

TransferModules::TransferModules(TDMSys &sys, Tdm_DAO &dao, Tdm_RemoteSvr &remote, Tfm_DisposeWaitDlg &wait,
                                 StockModules &stock, TDM_Sale &sale, TdmSystemWin &systemWin)
    : m_stockModules(stock), m_sale(sale)
{
    TDMSys *s = &sys;
    // The call and the stock adapter come first, as the objects below are built on references to
    // them. The clock is passed as a function, so the time is read when it is needed and not fixed
    // here.
    m_call = std::make_unique<TransferRemoteCall>(remote, &wait);
    m_stock = std::make_unique<MaterialAllotStock>(stock.material());
    m_settings = std::make_unique<AllotSettings>(stock.material());
    m_bills = std::make_unique<TransferBills>(s->ADOConnSQL(), dao, *m_call, *m_stock, [s] { return s->GetNow(); });
    m_requests = std::make_unique<TransferRequests>(s->ADOConnSQL(), dao, *m_call, *m_stock, [s] { return s->GetNow(); });
    m_prices = std::make_unique<TransferPrices>(s->ADOConnSQL(), dao, *m_call);
    TransferServices services;
    services.bills = m_bills.get();
    services.requests = m_requests.get();
    services.prices = m_prices.get();
    services.settings = m_settings.get();
    services.productFinder = this;
    m_bills->SetPrinter(this);
    TransferForms::Register(systemWin, services);
    // A transfer whose answer was lost, or that a crash cut short, is
    // settled once the event loop runs and the server can be asked.
    m_lifetime = std::make_unique<QObject>();
    // The timer is tied to m_lifetime, so a repair that has not yet run is dropped once that
    // object is gone. With no pending transfer no timer is started.
    if (m_bills->PendingCount() > 0)
        QTimer::singleShot(0, m_lifetime.get(), [bills = m_bills.get()] { bills->Reconcile(); });
}

TransferModules::~TransferModules() = default;

// Finds the stock bill by its direction and code and prints it without a preview. If several bills
// match, the first is printed; if none does, an exception tells the caller.
// StockModules::RegisterForms must have run before, since the form services are empty until then.
void TransferModules::PrintAllotBill(bool allotIn, const QString &code)
{
    const int type = allotIn ? TDM_Material::AllotIn : TDM_Material::AllotOut;
    QList<int> bills;
    m_stockModules.material().FindBillsByOPKey(type, code, bills);
    if (bills.isEmpty())
        throw Exception(QStringLiteral("没有找到要打印的单据!"));
    // Printed straight to the printer, as a stock bill's print command does.
    m_stockModules.formServices().PrintStockBill(MaterialBillDocument::TemplateNameOf(type, 0), bills.first(), false, nullptr);
}

int TransferModules::FindProduct(QWidget *parent, QChar letter)
{
    // The cashier's picker, over the products (item kind 2).
    Tfm_SelectItemTool finder(parent);
    finder.SetSource(&m_sale);
    return finder.Execute(letter, 2, true);
}

} // namespace quellix
