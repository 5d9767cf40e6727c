#pragma once

#include <QString>

class QWidget;

namespace quellix {

class GiftCatalogue;
class IShopUser;
class IWaitingCall;
class MemTable;
class TDM_Member;
class TMemberController;

// The windows the card list opens for a card, from the folders above it.
// Start-up implements it; tests give their own.
class ICardListScreens
{
public:
    virtual ~ICardListScreens() = default;

    // The card dialog for a new card (id 0) of a sale kind, preset with a
    // card type, or for an existing card; the id of the card saved (0 or
    // below when none) with its row copied into `out`.
    virtual int ShowCardDialog(int cardId, int saleType, int cardTypeId, MemTable &out, QWidget *parent) = 0;
    // The card-operation window on one of its pages for a card number.
    virtual void ShowCardManage(int page, const QString &cardNo, QWidget *parent) = 0;
    // The account history of a card; raises when it cannot be loaded.
    virtual void ShowAccountHistory(int cardId, QWidget *parent) = 0;
};

// What the card list and the points screens use of the rest of the program.
// Start-up fills one; tests give their own modules and answers.
struct CardListServices
{
    TDM_Member *member = nullptr;
    TMemberController *controller = nullptr;
    GiftCatalogue *gifts = nullptr; // the gift catalogue (801)
    // The shop and the user's rights (none: every right).
    IShopUser *user = nullptr;
    // The card dialog, the card-operation window and the account history
    // (none: the list only picks a card).
    ICardListScreens *screens = nullptr;
    // For the special-operation history.
    IWaitingCall *remote = nullptr;
};

} // namespace quellix
