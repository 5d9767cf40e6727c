#pragma once

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class CardStores;
class PickList;
class TDM_Member;
class Tdm_DAO;

// What the card-type screens use of their neighbours, handed in by start-up
// (tests hand in their own): the member data module that keeps the card-type
// table, the local items, the generic remote call and run parameters.
struct CardTypeServices
{
    TDM_Member *member = nullptr;
    Tdm_DAO *dao = nullptr;
    CardStores *stores = nullptr;
    std::function<int()> shopId;
    // The generic remote call: the reply document, refused or not; a
    // transport failure raises.
    std::function<QDomDocument(const QString &verb, const QString &params)> remoteCall;
    std::function<QString(const QString &name, const QString &defaultValue)> getRunParam;
    std::function<void(const QString &name, const QString &value)> setRunParam;
    // Uploads an item the server does not know yet; answers its server id.
    std::function<int(int itemId)> uploadItem;
    // The further deposit modes of a card type (code:name, mode id).
    std::function<void(QStringList &modes, QList<int> &modeIds, int cardTypeId)> fundModes;
    // Converts one money card into a package card of the new type; raises
    // the server's cause.
    std::function<void(int cardId, int newCardTypeId, bool presentAlone, bool copyTypeAttr)> moneyCardToPackageCard;
    // The own shop's active card types as parameter strings (intID, vhrCode,
    // vhrName, intSaleType), the entries of other shops' cards included.
    std::function<QStringList()> cardTypeParamList;
    std::function<void(const QString &text)> log;
    // Sale setting 259: the item category the card-operation mapping dialog
    // starts in, and where it keeps the one chosen last.
    std::function<int()> mappedItemCategory;
    std::function<void(int categoryId)> setMappedItemCategory;
    // The card totals: the business clock, and a generic call waited for
    // behind the processing wait dialog (1 done with the reply, 2 failed
    // with the failure text, 3 ended by the user).
    std::function<QDateTime()> now;
    std::function<QDate()> businessDate;
    std::function<int(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                      QString &errorText)>
        callWaiting;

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
