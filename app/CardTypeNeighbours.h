#pragma once

#include "cards/CardTypeServices.h"

namespace quellix {

class CommonRemoteCallAdapter;
class TDMSys;
class TDM_Sale;
class Tdm_AccountMgr;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;

// The card-type screens' server side and shop, as the program has them:
// the remote modules, the upload queue, the card-account client, the
// system's shop and business day, and the sale settings. The cards folder
// reaches none of these folders itself.
class CardTypeNeighbours : public ICardTypeServer, public ICardTypeShop
{
public:
    CardTypeNeighbours(TDMSys &sys, Tdm_RemoteSvr &remote, CommonRemoteCallAdapter &waitingCall, Tdm_UploadRecords &uploads,
                       Tdm_AccountMgr &accounts, TDM_Sale &sale);

    QDomDocument RemoteCall(const QString &verb, const QString &params) override;
    int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                    QString &errorText) override;
    int UploadItem(int itemId) override;
    void FundModes(QStringList &modes, QList<int> &modeIds, int cardTypeId) override;
    void MoneyCardToPackageCard(int cardId, int newCardTypeId, bool presentAlone, bool copyTypeAttr) override;
    QStringList CardTypeParamList() override;

    int ShopID() override;
    QDate BusinessDate() override;
    int MappedItemCategory() override;
    void SetMappedItemCategory(int categoryId) override;

private:
    TDMSys &m_sys;
    Tdm_RemoteSvr &m_remote;
    CommonRemoteCallAdapter &m_waitingCall;
    Tdm_UploadRecords &m_uploads;
    Tdm_AccountMgr &m_accounts;
    TDM_Sale &m_sale;
};

} // namespace quellix
