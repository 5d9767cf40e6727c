#pragma once

#include <QString>

namespace quellix {

class TMemberController;

// The points commands of the card list: a card's points set to a new value
// (the difference booked as an edit), cleared, or cleared on every card of
// the shop. Only the shop's own cards and cards other shops share may be
// changed here.
class CardCentEditing
{
public:
    CardCentEditing() = delete;

    // The refusal for a card of another shop that is not shared, else empty.
    static QString ForeignCardRefusal(int shopId, int cardShopId, const QString &cardProperty);
    // Books new − current as a points edit; false when the value did not
    // change or the server booked nothing.
    static bool EditCent(TMemberController &controller, int cardId, const QString &cardNo,
                         const QString &cardTypeName, const QString &memberName, double current, double newValue);
    static QString ConfirmEditText() { return QStringLiteral("确定修改积分吗?"); }
    static QString ConfirmClearText(const QString &cardNo);
    static QString ConfirmClearAllText() { return QStringLiteral("确定清除全部会员卡的积分吗?"); }
    static QString EditedText() { return QStringLiteral("积分修改成功!"); }
    static QString ClearedText() { return QStringLiteral("积分清除成功!"); }
};

} // namespace quellix
