#pragma once

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

namespace quellix {

class CardStores;
class IRunContext;
class PickList;
class TDM_Member;
class Tdm_DAO;

// The chain server's side of the card types as the card-type screens reach
// it: the generic call, the items and deposit modes it must know, and the
// conversion of money cards. Start-up implements it over the remote modules.
class ICardTypeServer
{
public:
    virtual ~ICardTypeServer() = default;

    // The generic remote call: the reply document, refused or not; a
    // transport failure raises.
    virtual QDomDocument RemoteCall(const QString &verb, const QString &params) = 0;
    // A generic call waited for behind the processing wait dialog (1 done
    // with the reply, 2 failed with the failure text, 3 ended by the user).
    virtual int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                            QString &errorText) = 0;
    // Uploads an item the server does not know yet; answers its server id.
    virtual int UploadItem(int itemId) = 0;
    // The further deposit modes of a card type (code:name, mode id).
    virtual void FundModes(QStringList &modes, QList<int> &modeIds, int cardTypeId) = 0;
    // Converts one money card into a package card of the new type; raises
    // the server's cause.
    virtual void MoneyCardToPackageCard(int cardId, int newCardTypeId, bool presentAlone, bool copyTypeAttr) = 0;
    // The own shop's active card types as parameter strings (intID, vhrCode,
    // vhrName, intSaleType), the entries of other shops' cards included.
    virtual QStringList CardTypeParamList() = 0;
};

// The shop the card-type screens work for: its id, its business day and
// sale setting 259 (the item category the card-operation mapping dialog
// starts in, and where it keeps the one chosen last).
class ICardTypeShop
{
public:
    virtual ~ICardTypeShop() = default;

    virtual int ShopID() = 0;
    virtual QDate BusinessDate() = 0;
    virtual int MappedItemCategory() = 0;
    virtual void SetMappedItemCategory(int categoryId) = 0;
};

// What the card-type screens use of their neighbours, handed in by start-up
// (tests hand in their own): the member data module that keeps the card-type
// table, the card stores, the server's card-type side, the shop, and the run
// parameters, log and business clock.
struct CardTypeServices
{
    TDM_Member &member;
    Tdm_DAO &dao;
    CardStores &stores;
    ICardTypeServer &server;
    ICardTypeShop &shop;
    IRunContext &context;

    // Run parameter EnableACNewStyle, read at each use.
    bool NewStyle() const;
    // A request document as the card-type verbs take it: the declaration
    // names GB2312, the text stays Unicode (the call encodes it).
    static QDomDocument NewGb2312Document(const QString &root);
    static QString Gb2312Text(const QDomDocument &doc);
    // The generic call whose refusal raises failurePrefix + the cause.
    QDomDocument Call(const QString &verb, const QString &params, const QString &failurePrefix = QString()) const;
};

} // namespace quellix
