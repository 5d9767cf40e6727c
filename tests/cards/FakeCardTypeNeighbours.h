/*
 * Stands in for the server and the shop behind the card-type screens. Each server call goes to a
 * hook when the test has set one and otherwise gives an empty result, while the shop's answers are
 * plain fields the test can set or read. SetMappedItemCategory writes the same field that
 * MappedItemCategory returns, so a change made by the code under test can be seen from both sides.
 */
#pragma once

#include "cards/CardTypeServices.h"

#include <functional>

namespace quellix::test {

// The card-type screens' server side and shop for tests: each answer is a
// hook the test sets; an unset hook answers nothing (0, empty).
struct FakeCardTypeNeighbours : ICardTypeServer, ICardTypeShop
{
    std::function<QDomDocument(const QString &verb, const QString &params)> remoteCall;
    // Answers in three ways: the returned number, the reply document and the error text, the last
    // two through references the hook fills.
    std::function<int(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                      QString &errorText)>
        callWaiting;
    std::function<int(int itemId)> uploadItem;
    std::function<void(QStringList &modes, QList<int> &modeIds, int cardTypeId)> fundModes;
    std::function<void(int cardId, int newCardTypeId, bool presentAlone, bool copyTypeAttr)> moneyCardToPackageCard;
    std::function<QStringList()> cardTypeParamList;
    int shopId = 12;
    // A null date until the test sets one.
    QDate businessDate;
    int mappedItemCategory = 0;

    QDomDocument RemoteCall(const QString &verb, const QString &params) override
    {
        // Calling an empty std::function throws std::bad_function_call, hence the test before each
        // hook.
        return remoteCall ? remoteCall(verb, params) : QDomDocument();
    }
    int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                    QString &errorText) override
    {
        // Without a hook reply and errorText keep what the caller put in them.
        return callWaiting ? callWaiting(verb, params, waitText, reply, errorText) : 0;
    }
    int UploadItem(int itemId) override { return uploadItem ? uploadItem(itemId) : 0; }
    void FundModes(QStringList &modes, QList<int> &modeIds, int cardTypeId) override
    {
        if (fundModes)
            fundModes(modes, modeIds, cardTypeId);
    }
    void MoneyCardToPackageCard(int cardId, int newCardTypeId, bool presentAlone, bool copyTypeAttr) override
    {
        if (moneyCardToPackageCard)
            moneyCardToPackageCard(cardId, newCardTypeId, presentAlone, copyTypeAttr);
    }
    QStringList CardTypeParamList() override { return cardTypeParamList ? cardTypeParamList() : QStringList(); }

    int ShopID() override { return shopId; }
    QDate BusinessDate() override { return businessDate; }
    int MappedItemCategory() override { return mappedItemCategory; }
    void SetMappedItemCategory(int categoryId) override { mappedItemCategory = categoryId; }
};

} // namespace quellix::test
