#pragma once

#include <QDomDocument>
#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class GiftCatalogue;
class MemTable;
class TDM_Member;
class TMemberController;

// What the card list and the points screens use of the rest of the program.
// Start-up fills one; tests give their own modules and answers.
struct CardListServices
{
    TDM_Member *member = nullptr;
    TMemberController *controller = nullptr;
    GiftCatalogue *gifts = nullptr; // the gift catalogue (801)
    std::function<int()> ShopID;
    // The user's right on a function number (0 none).
    std::function<int(int functionId)> Purview;
    // The card dialog for a new card (id 0) of a sale kind, preset with a
    // card type, or for an existing card; the id of the card saved (0 or
    // below when none) with its row copied into `out`.
    std::function<int(int cardId, int saleType, int cardTypeId, MemTable &out, QWidget *parent)> ShowCardDialog;
    // The card-operation window on one of its pages for a card number.
    std::function<void(int page, const QString &cardNo, QWidget *parent)> ShowCardManage;
    // The account history of a card; raises when it cannot be loaded.
    std::function<void(int cardId, QWidget *parent)> ShowAccountHistory;
    // The generic call behind the wait dialog, for the special-operation
    // history: 1 done (reply filled), 2 failed (errorText filled), 3 ended
    // by the user.
    std::function<int(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                      QString &errorText)>
        CallWaiting;
};

} // namespace quellix
