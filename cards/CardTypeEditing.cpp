/*
 * Edits the current row of the member module's card-type table in place and has that module check
 * and store it. A new type is a row with ID 0 until Save gives it the stored id, and DropUnsaved
 * recognises abandoned rows by that 0. The usual order is StartNew or an existing row, then Apply,
 * Validate and Save; Save does not validate by itself.
 */
#include "CardTypeEditing.h"

#include "core/data/MemTable.h"
#include "members/TDM_Member.h"

namespace quellix {

CardTypeEditing::CardTypeEditing(TDM_Member &member, int ownShopId) : m_member(member), m_shopId(ownShopId) {}

MemTable &CardTypeEditing::Table() { return m_member.dxMD_MemberCardType; }

// A type this shop shares itself gives false, as does an empty table, which is tested before any
// field is read.
bool CardTypeEditing::IsForeignShared() const
{
    const MemTable &t = m_member.dxMD_MemberCardType;
    return !t.isEmpty() && t.asInteger(QStringLiteral("ShopID")) != m_shopId && t.asInteger(QStringLiteral("IsGlobal")) == 1;
}

void CardTypeEditing::StartNew(int saleKind)
{
    // Clears away a new row that was started earlier and never saved, so that two rows with ID 0
    // do not pile up.
    DropUnsaved();
    MemTable &t = Table();
    t.append();
    QString code;
    m_member.GetCardTypeMaxCode(code);
    t.setValue(QStringLiteral("ID"), 0);
    t.setValue(QStringLiteral("Code"), code);
    t.setValue(QStringLiteral("SaleType"), saleKind);
    t.setValue(QStringLiteral("Discount"), 1.0);
    // Only sale kind 2 starts with time values; every other kind starts with a JFRate instead.
    const bool count = saleKind == 2;
    t.setValue(QStringLiteral("JFRate"), count ? 0.0 : 100.0);
    t.setValue(QStringLiteral("TimeMoney"), count ? 100.0 : 0.0);
    t.setValue(QStringLiteral("TimeRate"), count ? 10.0 : 0.0);
    t.setValue(QStringLiteral("AddCentToParentCard"), 0);
    t.setValue(QStringLiteral("intCanFundAgain"), 1);
}

// The edit is left open on purpose of the later steps: Save posts it and DropUnsaved can still
// cancel it.
void CardTypeEditing::Apply(const QVariantMap &values)
{
    MemTable &t = Table();
    if (!t.isEditing())
        t.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.setValue(it.key(), it.value());
}

void CardTypeEditing::SetFlag(const QString &field, bool on)
{
    MemTable &t = Table();
    // Only an edit opened here is posted here. During a running edit the flag stays pending with
    // the other values and is dropped with them on a cancel.
    const bool wasEditing = t.isEditing();
    if (!wasEditing)
        t.edit();
    t.setValue(field, on ? 1 : 0);
    if (!wasEditing)
        t.post();
}

// Code and name are read from the row, so the entered values must be applied first. The empty
// fields are tested before the member module is asked about duplicates, and the first failure ends
// the checks.
std::optional<CardTypeEditing::Failure> CardTypeEditing::Validate(int saleKind, int cardTypeId)
{
    MemTable &t = Table();
    const QString code = t.asString(QStringLiteral("Code")).trimmed();
    const QString name = t.asString(QStringLiteral("Name")).trimmed();
    if (code.isEmpty())
        return Failure{Focus::Code, QStringLiteral("编码不能为空！")};
    if (name.isEmpty())
        return Failure{Focus::Name, QStringLiteral("名称不能为空！")};
    if (saleKind <= 0)
        return Failure{Focus::None, QStringLiteral("消费方式不能为空！")};
    Apply({{QStringLiteral("SaleType"), saleKind}});
    if (!m_member.CheckCardTypeSameCode(cardTypeId, code))
        return Failure{Focus::Code, QStringLiteral("编码已被使用，请重新输入未使用的编码！")};
    if (!m_member.CheckCardTypeSameName(cardTypeId, name))
        return Failure{Focus::Name, name + QStringLiteral(" 已经存在！")};
    return std::nullopt;
}

// The row is posted only after the member module reports success; on failure the edit stays open,
// so the values can be corrected and saved again.
bool CardTypeEditing::Save(int &cardTypeId)
{
    MemTable &t = Table();
    if (!t.isEditing())
        t.edit();
    if (cardTypeId == 0) {
        const int id = m_member.InsertCardType();
        if (id <= 0)
            return false;
        // The id has to replace the 0 before the post, or DropUnsaved would later remove the saved
        // type as an abandoned one. The caller's cardTypeId is set as well, so its next Save
        // updates instead of inserting.
        t.setValue(QStringLiteral("ID"), id);
        t.setValue(QStringLiteral("ShopID"), m_shopId);
        t.post();
        cardTypeId = id;
        return true;
    }
    if (!m_member.UpdateCardType())
        return false;
    t.post();
    return true;
}

void CardTypeEditing::DropUnsaved()
{
    MemTable &t = Table();
    // An open edit of a new row ends with the cancel alone; returning here keeps the removal below
    // from acting on whichever row is current afterwards.
    if (t.isEditing() && t.asInteger(QStringLiteral("ID")) == 0) {
        t.cancel();
        return;
    }
    if (t.isEditing())
        t.cancel();
    // Reached by a new row that was already posted, which has no edit left to cancel. A row with a
    // real id loses at most its open edit.
    if (!t.isEmpty() && t.asInteger(QStringLiteral("ID")) == 0)
        t.remove();
}

} // namespace quellix
