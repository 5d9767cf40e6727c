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

// What the card list uses in every mode: the member module's card pages,
// the points bookings, and the shop and rights of the user (a command the
// user has no right to is refused; the points of another shop's card are
// not touched). Start-up fills one; tests give their own modules and answers.
struct CardListServices
{
    TDM_Member &member;
    TMemberController &controller;
    IShopUser &user;
};

// What start-up registers the card list's functions with: the list's own
// services, the windows the manage mode (302) opens for a card, the gift
// catalogue (801) and the call the special-operation history (335) makes.
struct CardListFormServices
{
    CardListServices list;
    ICardListScreens &screens;
    GiftCatalogue &gifts;
    IWaitingCall &remote;
};

} // namespace quellix
