// Pay-mode and card-kind pick lists.
#include "Tdm_DAO.h"

#include "core/data/MemTable.h"

namespace quellix {

namespace {

// Pay modes (intPayMode) of the lists; 10000 stands for a mixed payment.
enum : int {
    pmCash = 1,
    pmStoredValueCard = 2,
    pmPointsDeduction = 3,
    pmCountedCard = 4,
    pmCoupon = 5,
    pmBankCard = 6,
    // The query for open payment lines in the pay spread writes this 7 out literally to leave
    // counted settlement aside, so the two must change together.
    pmCountSettle = 7,
    pmFree = 8,
    pmMemberCredit = 10,
    pmCardPresent = 11,
    // This mode and the next have no fixed entry in the lists. They appear through rows of the
    // extra pay-mode table, and the constants serve to recognise those rows for the name suffix.
    pmAlipay = 22,
    pmWeChatPay = 23,
    pmMixed = 10000,
};

// Accepts flags stored as bool or as number: null counts as off, and a nonzero number such as 1 or
// -1 as on.
bool flagOn(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toInt() != 0;
}

} // namespace

// Adds the modes that are both shown and enabled for the purpose named by purposeField. It appends
// at the list's current end, so the place of the call decides where these entries stand.
void Tdm_DAO::appendExtraPayModes(PickList &list, const QString &purposeField, bool alipayWhole, bool weChatWhole)
{
    const MemTable &modes = m_common->PayModeExtra();
    if (!modes.isActive())
        return;
    const int fMode = modes.fieldIndex(QStringLiteral("intPayMode"));
    const int fName = modes.fieldIndex(QStringLiteral("vhrName"));
    const int fShow = modes.fieldIndex(QStringLiteral("bitShow"));
    const int fPurpose = modes.fieldIndex(purposeField);
    // A missing column leaves the list with its fixed entries instead of failing.
    if (fMode < 0 || fName < 0 || fShow < 0 || fPurpose < 0)
        return;
    // Rows in the table's own order (by intIndex), read without moving its
    // cursor: a grid may be bound to it.
    for (int row = 0; row < modes.rowCount(); ++row) {
        if (!flagOn(modes.valueAt(row, fShow)) || !flagOn(modes.valueAt(row, fPurpose)))
            continue;
        const int mode = modes.valueAt(row, fMode).toInt();
        QString name = modes.valueAt(row, fName).toString();
        // "(全单)": the whole bill is paid in real time through the server.
        if ((mode == pmAlipay && alipayWhole) || (mode == pmWeChatPay && weChatWhole))
            name += QString::fromUtf8("(全单)");
        list.append(name, mode);
    }
}

// Appends without clearing the list first, as the other list methods here do.
void Tdm_DAO::GetSalePayModeList(PickList &list, bool withCountSettle, bool newStyle, bool alipayWhole,
                                 bool weChatWhole)
{
    list.append(QString::fromUtf8("现金"), pmCash);
    list.append(QString::fromUtf8("会员储值卡"), pmStoredValueCard);
    // The style changes the caption alone; the code stays 7, so stored payments match under either
    // name.
    if (withCountSettle)
        list.append(newStyle ? QString::fromUtf8("卡内指定") : QString::fromUtf8("计次结算"), pmCountSettle);
    list.append(QString::fromUtf8("积分冲减"), pmPointsDeduction);
    list.append(QString::fromUtf8("次卡"), pmCountedCard);
    list.append(QString::fromUtf8("优惠券"), pmCoupon);
    list.append(QString::fromUtf8("银行卡"), pmBankCard);
    list.append(QString::fromUtf8("免单"), pmFree);
    list.append(QString::fromUtf8("会员挂帐"), pmMemberCredit);
    if (newStyle)
        list.append(QString::fromUtf8("卡内赠送"), pmCardPresent);
    appendExtraPayModes(list, QStringLiteral("bitCanSale"), alipayWhole, weChatWhole);
}

void Tdm_DAO::GetFundPayModeList(int purpose, PickList &list, bool alipayWhole, bool weChatWhole)
{
    list.append(QString::fromUtf8("现金"), pmCash);
    list.append(QString::fromUtf8("银行卡"), pmBankCard);
    list.append(QString::fromUtf8("会员挂帐"), pmMemberCredit);
    list.append(QString::fromUtf8("免单"), pmFree);
    list.append(QString::fromUtf8("优惠券"), pmCoupon);
    appendExtraPayModes(list, QStringLiteral("bitCanFund"), alipayWhole, weChatWhole);
    // Purpose 2 gets no mixed entry; for other purposes it comes last, after the extra modes.
    if (purpose != 2)
        list.append(QString::fromUtf8("[混合方式]"), pmMixed);
}

// Narrower than the funding list: neither coupon nor member credit is offered, and the mixed entry
// is always there.
void Tdm_DAO::GetRepayPayModeList(PickList &list, bool alipayWhole, bool weChatWhole)
{
    list.append(QString::fromUtf8("现金"), pmCash);
    list.append(QString::fromUtf8("银行卡"), pmBankCard);
    list.append(QString::fromUtf8("免单"), pmFree);
    appendExtraPayModes(list, QStringLiteral("bitCanBack"), alipayWhole, weChatWhole);
    list.append(QString::fromUtf8("[混合结算]"), pmMixed);
}

void Tdm_DAO::GetCardKindList(PickList &list)
{
    // These numbers are card kinds, not pay modes: the counted card is 2 here but 4 as a pay mode.
    list.append(QString::fromUtf8("金额卡"), 1);
    list.append(QString::fromUtf8("次卡"), 2);
    list.append(QString::fromUtf8("套餐卡"), 3);
}

} // namespace quellix
