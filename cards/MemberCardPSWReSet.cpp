/*
 * Resets a card password in two steps that share m_cardId. Verification finds the card by number,
 * compares the holder's mobile or identity number, and keeps the card's ID only on a match;
 * SetNewPassword then checks the input and writes to that ID. Verify adds prompts for missing
 * input before VerifyOwner does the matching.
 */
#include "MemberCardPSWReSet.h"

#include "ICardManageContext.h"

#include "members/CardPasswordGuard.h"

#include "core/tools/UPublicKW.h"
#include "members/TDM_Member.h"

namespace quellix {

MemberCardPSWReSet::MemberCardPSWReSet(TDM_Member &member, ICardManageContext &context)
    : m_member(member), m_context(context)
{
}

bool MemberCardPSWReSet::Verify(const QString &cardNo, const QString &mobile, const QString &idCardNo, QString &message)
{
    m_cardId = 0;
    if (cardNo.trimmed().isEmpty()) {
        message = QStringLiteral("请输入会员卡号!");
        return false;
    }
    if (mobile.isEmpty() && idCardNo.isEmpty()) {
        message = QStringLiteral("请输入会员正确的【移动电话】或者【身份证号】!");
        return false;
    }
    if (!VerifyOwner(cardNo, mobile, idCardNo, message))
        return false;
    message = QStringLiteral("验证成功，请设置新密码!");
    return true;
}

bool MemberCardPSWReSet::VerifyOwner(const QString &cardNo, const QString &mobile, const QString &idCardNo,
                                     QString &message)
{
    // Cleared before the checks, so a failed attempt cannot leave an earlier verified card open to
    // SetNewPassword.
    m_cardId = 0;
    message.clear();
    QString no = cardNo.trimmed();
    if (no.isEmpty()) {
        message = QStringLiteral("没有卡号");
        return false;
    }
    if (m_context.ToHalfWidth())
        no = UPublicKW::FullWidthToHalfWidth(no);
    m_member.LoadCardForPSWReSet(no);
    MemTable &card = m_member.dxMD_MemberCard2;
    if (card.isEmpty()) {
        message = QStringLiteral("没有找到该卡的相关信息");
        return false;
    }
    card.first();
    const int id = card.asInteger(QStringLiteral("ID"));
    const auto holder = [&] {
        // Empty input is excluded first, otherwise a blank mobile would equal a blank stored one
        // and count as proof.
        const bool byMobile = !mobile.isEmpty() && mobile == card.asString(QStringLiteral("MobilePhone"));
        return byMobile || (!idCardNo.isEmpty() && idCardNo == card.asString(QStringLiteral("CardID")));
    };
    // A mismatch comes back as false, while a refused attempt throws and its own text becomes the
    // message.
    try {
        // A guess at the holder's data is a guess at the card's password.
        if (!m_member.CheckCardProof(id, QStringLiteral("持卡人身份"), holder)) {
            message = QStringLiteral("验证失败");
            return false;
        }
    } catch (const ECardPasswordRefused &e) {
        message = e.message();
        return false;
    }
    m_cardId = id;
    return m_cardId > 0;
}

// Returns 1 when the password is stored, 0 when the input is refused or no card is verified, and
// -1 when the update fails.
int MemberCardPSWReSet::SetNewPassword(const QString &password, const QString &confirmation, QString &message)
{
    if (password.isEmpty()) {
        message = QStringLiteral("请输入新密码!");
        return 0;
    }
    // Length and characters both count: 12345 fails on size, and six characters fail if
    // AcceptsPasswordChar refuses one.
    bool digits = password.size() == 6;
    for (const QChar c : password)
        digits = digits && AcceptsPasswordChar(c);
    if (!digits) {
        message = QStringLiteral("请输入6位数字的新密码!");
        return 0;
    }
    if (confirmation.isEmpty()) {
        message = QStringLiteral("请再次重复输入新密码!");
        return 0;
    }
    if (password != confirmation) {
        message = QStringLiteral("两次输入的密码不一致，请重新输入!");
        return 0;
    }
    if (m_cardId <= 0) {
        message.clear();
        return 0;
    }
    if (m_member.UpdateCardPassword(m_cardId, password)) {
        message = QStringLiteral("恭喜你!新密码设置成功了!");
        return 1;
    }
    message = QStringLiteral("设置失败,请重试!");
    return -1;
}

} // namespace quellix
