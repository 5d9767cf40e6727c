#pragma once

#include "stock/transfers/IAllotBillPrinter.h"
#include "stock/transfers/ITransferCall.h"
#include "stock/transfers/ui/IProductShortCodeFinder.h"

#include <QObject>

#include <memory>

namespace quellix {

class AllotSettings;
class MaterialAllotStock;
class StockModules;
class TDMSys;
class TDM_Sale;
class Tdm_DAO;
class TdmSystemWin;
class Tdm_RemoteSvr;
class Tfm_DisposeWaitDlg;
class TransferBills;
class TransferPrices;
class TransferRequests;

// The transfer calls of a run made by the remote module: behind the
// processing wait dialog when the screen waits for them, else at once; a
// refusal comes back as the reply document, a lost answer as TransferNoAnswer.
class TransferRemoteCall : public ITransferCall
{
public:
    TransferRemoteCall(Tdm_RemoteSvr &remote, Tfm_DisposeWaitDlg *wait) : m_remote(remote), m_wait(wait) {}
    QDomDocument Call(const QString &verb, const QString &params, const TransferWait &wait) override;

private:
    Tdm_RemoteSvr &m_remote;
    Tfm_DisposeWaitDlg *m_wait;
};

// The transfers between shops of a run, over the stock, data-access and
// remote modules start-up built before them; the transfer windows are
// declared under their function numbers here, and what a lost answer left
// open is settled once the program has started.
class TransferModules : public IProductShortCodeFinder, public IAllotBillPrinter
{
public:
    TransferModules(TDMSys &sys, Tdm_DAO &dao, Tdm_RemoteSvr &remote, Tfm_DisposeWaitDlg &wait, StockModules &stock,
                    TDM_Sale &sale, TdmSystemWin &systemWin);
    ~TransferModules() override;
    TransferModules(const TransferModules &) = delete;
    TransferModules &operator=(const TransferModules &) = delete;

    TransferBills &bills() { return *m_bills; }

    // --- IProductShortCodeFinder: the cashier's short-code picker over products ---
    int FindProduct(QWidget *parent, QChar letter) override;
    // --- IAllotBillPrinter: the transfer's stock bill on its stock-bill template ---
    void PrintAllotBill(bool allotIn, const QString &code) override;

private:
    StockModules &m_stockModules;
    TDM_Sale &m_sale;
    // The start-up repair runs only while the modules live.
    std::unique_ptr<QObject> m_lifetime;
    std::unique_ptr<TransferRemoteCall> m_call;
    std::unique_ptr<MaterialAllotStock> m_stock;
    std::unique_ptr<AllotSettings> m_settings;
    std::unique_ptr<TransferBills> m_bills;
    std::unique_ptr<TransferRequests> m_requests;
    std::unique_ptr<TransferPrices> m_prices;
};

} // namespace quellix
