#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quellix {

class MemTable;

// The card-issue frame as the member card dialog hosts it: the card's own
// fields, their checks and the saving of a card with its first deposit live
// with the cards; the dialog only decides whose card it is and in which
// order things are written.
class IMemberCardFrame
{
public:
    virtual ~IMemberCardFrame() = default;

    // The frame's widget, owned by the dialog's widget tree.
    virtual QWidget *Widget() = 0;

    // Card id 0: a new card of the kind (1 money, 2 count, 3 package).
    virtual void LoadCard(int cardId, int saleType, bool weixinPay, bool alipay, int cardTypeId) = 0;
    // False, or raises a check message, when the card cannot be saved yet.
    virtual bool ValidateInput() = 0;
    // The saved card's id (0 or less: refused) and a message to show, if any.
    virtual int SaveCard(QString &message) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // Gives a card number, empty when none is made automatically.
    virtual void SetOnMakeCardNO(std::function<QString()> generator) = 0;

    virtual int CardID() const = 0;
    virtual QString CardNO() const = 0;
    virtual void SetCardNO(const QString &cardNo) = 0;
    virtual int MemberID() const = 0;
    virtual void SetMemberID(int memberId) = 0;
    virtual void SetMemberName(const QString &name) = 0;
    virtual QString PSWSafe() const = 0;
    virtual void SetPSWSafe(const QString &code) = 0;
    // Whether the first deposit of a new card may be typed in.
    virtual void SetCanInputFirstMoney(bool can) = 0;
    // 1 card-issue commission, 2 deposit commission.
    virtual void SetDefGainType(int gainType) = 0;
    // Whether the loaded card is this shop's, whether it is shared with the
    // chain's other shops, and its shop's name.
    virtual bool IsLocalShopCard() const = 0;
    virtual bool IsSharedCard() const = 0;
    virtual QString CardShopName() const = 0;
    // The card record (first field the record number).
    virtual MemTable &CardRecord() = 0;
};

} // namespace quellix
