#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace quellix {

class ICardManageContext;
class TDM_Member;

// The rules of the card-password dialog opened from a card-password prompt:
// the card is found by its number and old password, then the holder sets a
// new password. A forgotten password is never fetched: a right protection
// code lets the holder set a new one without the old. Wrong passwords and
// codes count as wrong entries of the card.
class CardPasswordChange
{
public:
    enum Focus { fcNone = 0, fcCardNO, fcOldPassword, fcNewPassword };
    struct Outcome
    {
        bool ok = false;
        QString message;
        Focus focus = fcNone;
    };

    CardPasswordChange(TDM_Member &member, ICardManageContext &context);

    // "检查": the card of the number, with its old password when the number
    // is one card's; accepted binds the card, else none is bound.
    Outcome CheckCard(const QString &cardNo, const QString &oldPassword);
    // "确定(&O)": the checks, then the change; ok with "会员卡密码修改成功！".
    Outcome Confirm(const QString &cardNo, const QString &oldPassword, const QString &newPassword,
                    const QString &confirmation);
    // "忘记密码" after the code was typed.
    Outcome Forgot(const QString &cardNo, const QString &code);
    // "设置会员卡密码保护": whether the bound card may get a code, then the code.
    Outcome SetSafeKeyCheck() const;
    Outcome SetSafeKey(const QString &code);

    bool HasCard() const { return cardId() > 0; }
    int cardId() const { return m_card.value(QStringLiteral("ID")).toInt(); }
    bool HasSafeKey() const { return !m_card.value(QStringLiteral("SafeKey")).toString().isEmpty(); }
    // "启用" / "禁用" and the status reason; empty without a card.
    QString StateText() const;

private:
    QString toNumber(const QString &cardNo) const;
    bool passwordRight(const QString &no, const QString &password, Outcome &refusal);

    TDM_Member &m_member;
    ICardManageContext &m_context;
    QVariantMap m_card;
    // The card whose holder proved it with the protection code.
    int m_provenCardId = 0;
};

} // namespace quellix
