/*
 * Connects the card-type screens to the server, the upload queue, the account client, the shop and
 * the sale settings. Each method forwards to one module and keeps nothing, so the referenced
 * modules must outlive this object.
 */
#include "CardTypeNeighbours.h"

#include "CommonRemoteCallAdapter.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"

namespace quellix {

CardTypeNeighbours::CardTypeNeighbours(TDMSys &sys, Tdm_RemoteSvr &remote, CommonRemoteCallAdapter &waitingCall,
                                       Tdm_UploadRecords &uploads, Tdm_AccountMgr &accounts, TDM_Sale &sale)
    : m_sys(sys), m_remote(remote), m_waitingCall(waitingCall), m_uploads(uploads), m_accounts(accounts), m_sale(sale)
{
}

QDomDocument CardTypeNeighbours::RemoteCall(const QString &verb, const QString &params)
{
    // Runs synchronously and returns the reply itself. CallWaiting below goes through the waiting
    // adapter instead and also reports a result code and an error text.
    return m_remote.CommonRemoteCallSync(verb, params, false);
}

int CardTypeNeighbours::CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                                    QString &errorText)
{
    return m_waitingCall.CallWaiting(verb, params, waitText, reply, errorText);
}

int CardTypeNeighbours::UploadItem(int itemId)
{
    return m_uploads.UploadItem(itemId, true);
}

void CardTypeNeighbours::FundModes(QStringList &modes, QList<int> &modeIds, int cardTypeId)
{
    m_accounts.GetCardTypeFundModes(modes, modeIds, cardTypeId);
}

void CardTypeNeighbours::MoneyCardToPackageCard(int cardId, int newCardTypeId, bool presentAlone, bool copyTypeAttr)
{
    // The account client calls a package card an available card; both names mean the same target
    // here.
    m_accounts.MoneyCardToAvailableCard(cardId, newCardTypeId, presentAlone, copyTypeAttr);
}

QStringList CardTypeNeighbours::CardTypeParamList()
{
    return m_remote.GetCardTypeParamList(0);
}

int CardTypeNeighbours::ShopID()
{
    return m_sys.ShopID();
}

QDate CardTypeNeighbours::BusinessDate()
{
    return m_sys.GetBusinessDate();
}

int CardTypeNeighbours::MappedItemCategory()
{
    // Reads the same sale setting that SetMappedItemCategory writes. The two must keep using one
    // key, or a category chosen on the screen would not be the one read back.
    return m_sale.GetNumber(SaleSettings::CardOptMappingItemDefaultItemCate);
}

void CardTypeNeighbours::SetMappedItemCategory(int categoryId)
{
    m_sale.SetNumber(SaleSettings::CardOptMappingItemDefaultItemCate, categoryId);
}

} // namespace quellix
