/*
 * Gives the card-operation windows and the package-card balance code what they need from the rest
 * of the program, mostly by passing each request straight to the module that owns the answer. Both
 * classes hold only references and keep no state of their own, so the modules behind them must
 * outlive them. A face-to-face payment is the one flow that spans several calls: Pay returns the
 * kept trade's id as text, and LinkTrade or Refund later takes that same text back.
 */
#include "CardOperationNeighbours.h"

#include "CommonRemoteCallAdapter.h"
#include "DaoCommonAdapter.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "payment/wallet/ui/WalletForms.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "shell/desk/TDM_Thread.h"
#include "data_access/Tdm_UploadRecords.h"

#include <QApplication>

namespace quellix {

CardOperationNeighbours::CardOperationNeighbours(TDMSys &sys, DaoCommonAdapter &common, TDM_Thread &thread,
                                                 TDM_Sale &sale, Tdm_AccountMgr &accounts, Tdm_DAO &dao,
                                                 WalletTradeDialogs &wallet)
    : m_sys(sys), m_common(common), m_thread(thread), m_sale(sale), m_accounts(accounts), m_dao(dao), m_wallet(wallet)
{
}

QDateTime CardOperationNeighbours::Now() { return m_sys.GetNow(); }

QDate CardOperationNeighbours::BusinessDate(const QDateTime &moment) { return m_common.GetBusinessDate(moment); }

QString CardOperationNeighbours::RunParam(const QString &name, const QString &defaultValue)
{
    return m_sys.GetRunParameter(name, defaultValue);
}

bool CardOperationNeighbours::ToHalfWidth() { return m_sys.ReadIsToDBCOfReadCard(); }

void CardOperationNeighbours::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    m_thread.AddBackCalcTask(type, data, start, end);
}

void CardOperationNeighbours::QueueBackCalc(int group, const QDate &date) { m_thread.QueueBackCalc(group, date); }

QString CardOperationNeighbours::Pay(int kind, double amount)
{
    // The amount is passed twice, and only a positive id counts as a trade. An id of 17 comes back
    // as "17", while 0 or a negative id gives an empty text, which Refund and LinkTrade then pass
    // over.
    const int id = m_wallet.Charge(kind, amount, amount, false, QApplication::activeWindow());
    return id > 0 ? QString::number(id) : QString();
}

// A card deposit's trade travels as the kept trade's id.
void CardOperationNeighbours::Refund(const QString &trade)
{
    // Text that is empty or not a number converts to 0, so a deposit without a kept trade asks the
    // wallet for nothing.
    if (const int id = trade.toInt(); id > 0)
        m_wallet.GiveBack(id, QApplication::activeWindow());
}

void CardOperationNeighbours::LinkTrade(const QString &trade, int billId)
{
    // Same guard as in Refund: without a positive trade id there is nothing to bind to the bill.
    if (const int id = trade.toInt(); id > 0)
        m_dao.BindTradeToBill(id, 2, billId);
}

ICardOperateGainRules::GainLookUp CardOperationNeighbours::LookUp()
{
    // Filled anew for each look-up: three switches come from the system module and the last from
    // the sale settings.
    GainLookUp look;
    look.distMember = m_sys.GetDistMember();
    look.distCostMember = m_sys.ReadDistCostMember();
    look.hasDefault = m_sys.GetHasDefaultSetting();
    look.turnoverFromOperate = m_sale.GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate);
    return look;
}

int CardOperationNeighbours::UserID() { return m_sys.User().ID().toInt(); }

QString CardOperationNeighbours::UserName() { return m_sys.User().Name(); }

// Points the server took for a gift whose exchange could not be kept here
// go back to the card.
void CardOperationNeighbours::CancelCentDeduct(int detailId, const QString &bookingKey)
{
    m_accounts.DescCentCancel(detailId, bookingKey);
}

QDomDocument CardOperationNeighbours::AccountCateInfoSet(int cardId) { return m_accounts.GetAccountCateInfoSet(cardId); }

QDomDocument CardOperationNeighbours::AccountDetails(int accountId)
{
    // GetAccountDetails hands its answer back through the reply, so the document starts with an
    // empty Result root. If the call leaves it untouched, the window still gets a document with a
    // root element and no rows.
    QDomDocument reply;
    reply.setContent(QStringLiteral("<Result/>"));
    m_accounts.GetAccountDetails(accountId, reply);
    return reply;
}

// This is the shop's business date, unlike AvailableCardNeighbours::Today below, which is the
// calendar day.
QDate CardOperationNeighbours::Today() { return m_sys.GetBusinessDate(); }

QDomDocument AvailableCardNeighbours::RemoteCall(const QString &verb, const QString &params)
{
    // Only the reply goes back to the caller, who must judge the outcome from it. If the call does
    // not fill it, the caller gets a null document.
    QDomDocument reply;
    QString error;
    m_waitingCall.CallWaiting(verb, params, QString(), reply, error);
    return reply;
}

void AvailableCardNeighbours::MoveTimeItems(int cardId, const QStringList &lines)
{
    m_accounts.MoveTimeItems(cardId, lines);
}

int AvailableCardNeighbours::UploadItem(int itemId) { return m_uploads.UploadItem(itemId, true); }

QDate AvailableCardNeighbours::BusinessDate() { return m_sys.GetBusinessDate(); }

// The calendar day of this machine's clock, which can differ from BusinessDate above.
QDate AvailableCardNeighbours::Today() { return QDate::currentDate(); }

} // namespace quellix
