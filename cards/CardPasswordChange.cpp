/*
 * Carries the password dialog from a typed number to a changed password, with the member layer
 * doing the look-ups, checks and updates. A look-up fills dxMD_MemberCard2, and the row is copied
 * into m_card, the bound card that the state text, the protection code and the change work on.
 * Confirm runs CheckCard itself, so it does not depend on an earlier check. m_provenCardId links
 * Forgot to Confirm: once a code has proved a single card, passwordRight accepts that card without
 * its old password until a different card is found or the change succeeds.
 */
#include "CardPasswordChange.h"

#include "ICardManageContext.h"

#include "members/CardPasswordGuard.h"

#include "core/tools/UPublicKW.h"
#include "members/TDM_Member.h"

namespace quellix {

namespace {

CardPasswordChange::Outcome passwordRefused(const QString &message,
                                            CardPasswordChange::Focus focus = CardPasswordChange::fcNone)
{
    return {false, message, focus};
}

} // namespace

CardPasswordChange::CardPasswordChange(TDM_Member &member, ICardManageContext &context)
    : m_member(member), m_context(context)
{
}

// CheckCard, Confirm and Forgot all normalise through here, so a number typed in full width is
// looked up and compared in the same form.
QString CardPasswordChange::toNumber(const QString &cardNo) const
{
    const QString no = cardNo.trimmed();
    return m_context.ToHalfWidth() ? UPublicKW::FullWidthToHalfWidth(no) : no;
}

QString CardPasswordChange::StateText() const
{
    if (!HasCard())
        return QString();
    // A missing Status reads as 0 and so as enabled. The final trim removes the blank left when
    // there is no reason.
    const bool disabled = m_card.value(QStringLiteral("Status")).toInt() != 0;
    return ((disabled ? QStringLiteral("禁用 ") : QStringLiteral("启用 "))
            + m_card.value(QStringLiteral("StatusReason")).toString())
        .trimmed();
}

// On false, refusal is filled in. Its message stays empty for a plain wrong password, so that each
// caller adds its own wording, and carries the member layer's text when that layer refused by
// exception.
bool CardPasswordChange::passwordRight(const QString &no, const QString &password, Outcome &refusal)
{
    // The test for a positive id matters: with no card bound and none proved both ids are 0 and
    // would match.
    if (cardId() > 0 && cardId() == m_provenCardId)
        return true;
    try {
        // The member layer counts, delays and locks wrong passwords.
        if (m_member.CheckCardPassword(cardId(), password, QStringLiteral("会员卡密码修改")))
            return true;
        refusal = passwordRefused(QString(), fcOldPassword);
    } catch (const ECardPasswordRefused &e) {
        refusal = passwordRefused(e.message(), fcOldPassword);
    }
    return false;
}

CardPasswordChange::Outcome CardPasswordChange::CheckCard(const QString &cardNo, const QString &oldPassword)
{
    const QString no = toNumber(cardNo);
    const int proven = m_provenCardId;
    m_card.clear();
    m_member.LoadCardByCardNO(no, m_member.dxMD_MemberCard2);
    MemTable &cards = m_member.dxMD_MemberCard2;
    if (no.isEmpty() || cards.isEmpty())
        return passwordRefused(QStringLiteral("会员卡号不正确"), fcCardNO);
    cards.first();
    // The row is copied by field name because the table is shared: Forgot loads its look-up into
    // it as well, while the bound card has to stay as it was.
    QVariantMap card;
    for (int i = 0; i < cards.fieldCount(); ++i)
        card.insert(cards.field(i).name, cards.value(i));
    m_card = card;
    // The proof survives only for the same card. With card 42 proved, finding 42 again keeps it,
    // while finding 57 resets it to 0 and the old password is needed again.
    m_provenCardId = cardId() == proven ? proven : 0;
    // Several cards share the number: the password is checked at the change.
    if (cards.rowCount() > 1)
        return {true, QString(), fcNone};
    Outcome refusal;
    if (!passwordRight(no, oldPassword, refusal)) {
        // The card was bound before its password could be checked, so a refusal has to unbind it;
        // otherwise StateText and SetSafeKeyCheck would go on serving a card whose password was
        // wrong.
        m_card.clear();
        if (refusal.message.isEmpty())
            refusal.message = QStringLiteral("会员卡密码输入不正确,请重试.");
        return refusal;
    }
    return {true, QString(), fcNone};
}

// The card and its old password are checked before the new password is looked at, so a wrong old
// password is reported first even when the new one is empty or mistyped.
CardPasswordChange::Outcome CardPasswordChange::Confirm(const QString &cardNo, const QString &oldPassword,
                                                        const QString &newPassword, const QString &confirmation)
{
    const Outcome checked = CheckCard(cardNo, oldPassword);
    if (!checked.ok)
        return checked;
    if (cardNo.trimmed().isEmpty())
        return passwordRefused(QStringLiteral("会员卡卡号不能为空"), fcCardNO);
    if (newPassword.isEmpty())
        return passwordRefused(QStringLiteral("新密码不能为空！"), fcNewPassword);
    if (newPassword != confirmation)
        return passwordRefused(QStringLiteral("新密码两次输入不一致！请重新输入"), fcNewPassword);
    if (m_card.value(QStringLiteral("Status")).toInt() != 0)
        return passwordRefused(QStringLiteral("会员卡已经禁用！"));
    const QString no = toNumber(cardNo);
    if (no.isEmpty())
        return passwordRefused(QStringLiteral("会员卡卡号不能为空！"), fcCardNO);
    // The bound card's number must equal the normalised entry exactly, letter case included.
    if (!HasCard() || m_card.value(QStringLiteral("CardNO")).toString() != no)
        return passwordRefused(QStringLiteral("会员卡卡号不正确！"), fcCardNO);
    Outcome refusal;
    // For a number shared by several cards this is the first password check, as CheckCard accepts
    // those without one. For a single card it repeats the check already passed.
    if (!passwordRight(no, oldPassword, refusal)) {
        if (refusal.message.isEmpty())
            refusal.message = QStringLiteral("会员卡密码输入不正确，请重试！");
        return refusal;
    }
    if (!m_member.UpdateCardPassword(cardId(), newPassword))
        return passwordRefused(QStringLiteral("会员卡密码修改失败，请重试！"));
    // One proof allows one change, so the next needs the old password again. A failed update
    // returns before this line and leaves the proof for another try.
    m_provenCardId = 0;
    return {true, QStringLiteral("会员卡密码修改成功！"), fcCardNO};
}

// An empty number or code is turned away before CheckCardProof is reached, so it is not taken as a
// guess.
CardPasswordChange::Outcome CardPasswordChange::Forgot(const QString &cardNo, const QString &code)
{
    const QString no = toNumber(cardNo);
    if (no.isEmpty())
        return passwordRefused(QStringLiteral("请输入会员卡卡号！"), fcCardNO);
    if (code.isEmpty())
        return passwordRefused(QStringLiteral("识别码不能为空！"));
    m_member.LoadCardByCardNO(no, m_member.dxMD_MemberCard2);
    MemTable &cards = m_member.dxMD_MemberCard2;
    if (cards.isEmpty())
        return passwordRefused(QStringLiteral("会员卡号输入不正确！，请重试"), fcCardNO);
    if (cards.rowCount() == 1) {
        cards.first();
        const int id = cards.value(QStringLiteral("ID")).toInt();
        // A guess at the protection code counts with the card's wrong
        // passwords.
        try {
            // The code comparison is handed over as a function, which leaves it to CheckCardProof
            // whether and when it runs.
            if (!m_member.CheckCardProof(id, QStringLiteral("密码保护识别码"),
                                         [&] { return m_member.CheckCardSafeKey(no, code); }))
                return passwordRefused(QStringLiteral("识别码错误，请重试！"));
        } catch (const ECardPasswordRefused &e) {
            return passwordRefused(e.message());
        }
        // The holder proved the card is his: he sets a new password without
        // the old one, which is never fetched.
        m_card.clear();
        // Binding waits until the code has passed, so a wrong code leaves the earlier bound card
        // and its proof untouched.
        for (int i = 0; i < cards.fieldCount(); ++i)
            m_card.insert(cards.field(i).name, cards.value(i));
        m_provenCardId = id;
    }
    // Several cards share the number: the code cannot tell them apart, so
    // the old password still decides at the change.
    return {true, QStringLiteral("识别码正确，请修改会员卡密码！"), fcNewPassword};
}

// Both answers come from the bound copy, without asking the member layer again.
CardPasswordChange::Outcome CardPasswordChange::SetSafeKeyCheck() const
{
    if (!HasCard())
        return passwordRefused(QStringLiteral("没有找到会员卡信息，请先[查找]出会员卡信息！"));
    if (HasSafeKey())
        return passwordRefused(QStringLiteral("该会员卡已经申请了密码保护！"));
    return {true, QString(), fcNone};
}

CardPasswordChange::Outcome CardPasswordChange::SetSafeKey(const QString &code)
{
    const Outcome check = SetSafeKeyCheck();
    if (!check.ok)
        return check;
    if (!m_member.UpdateCardSafeKey(cardId(), code))
        return passwordRefused(QString());
    // The bound card is a copy, so the stored code is entered here too; without it HasSafeKey
    // would still answer from the old value and a second request would pass the check.
    m_card.insert(QStringLiteral("SafeKey"), code);
    return {true, QString(), fcNone};
}

} // namespace quellix
