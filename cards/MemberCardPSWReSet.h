#pragma once

#include <QString>

#include <functional>

namespace quellix {

class ICardManageContext;
class TDM_Member;

// The rules of the card-password reset: the holder is identified by the
// member's mobile number or identity-card number, then sets a new password
// of six digits. Failed identifications count as wrong entries of the card.
class MemberCardPSWReSet
{
public:
    MemberCardPSWReSet(TDM_Member &member, ICardManageContext &context);

    // "验  证": the checks of the dialog, then VerifyOwner. True when the
    // holder is identified; the message to show either way.
    bool Verify(const QString &cardNo, const QString &mobile, const QString &idCardNo, QString &message);
    bool VerifyOwner(const QString &cardNo, const QString &mobile, const QString &idCardNo, QString &message);
    // "设置新密码": 1 set, 0 refused by the checks (message), -1 the service
    // refused ("设置失败,请重试!").
    int SetNewPassword(const QString &password, const QString &confirmation, QString &message);
    int IdentifiedCardID() const { return m_cardId; }
    // Whether a typed character may go into a password edit.
    static bool AcceptsPasswordChar(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    static constexpr int PasswordMaxLength = 10;

private:
    TDM_Member &m_member;
    ICardManageContext &m_context;
    int m_cardId = 0;
};

} // namespace quellix
