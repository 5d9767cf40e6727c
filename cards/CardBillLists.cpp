/*
 * Lists a card's local deposit bills and withdrawals and writes a deposit bill afterwards. Both
 * loaders run a query and hand it to fillBillRows, which rebuilds the caller's table from a field
 * list, so the field lists decide which columns are copied, labelled and shown. AddBill takes
 * another path: it checks the dialog's values, works out the number of times for cards sold by
 * count, obtains a bill code and leaves the writing to the member object. Refusals come back as
 * text.
 */
#include "CardBillLists.h"

#include "MemberCardManage.h"

#include "core/data/MemTable.h"
#include "core/tools/Exceptions.h"
#include "core/sys/DbConnection.h"
#include "members/TDM_Member.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>


namespace quellix {

namespace {

// A field without a label is hidden: it is there for the code, such as an id, and not for the
// user. All fields are read-only.
MemField billListField(const char *name, FieldType type, const char *label = nullptr)
{
    MemField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.readOnly = true;
    if (label)
        f.displayLabel = QString::fromUtf8(label);
    else
        f.visible = false;
    return f;
}

// Copies the query's rows into the table by the table's field names; a
// field the query lacks stays null.
int fillBillRows(QSqlQuery &q, MemTable &rows, const QList<MemField> &fields,
             const std::function<void(MemTable &)> &more = {})
{
    // The table is closed and given its fields anew, so whatever rows and layout the caller's
    // table had are replaced.
    rows.close();
    rows.setFields(fields);
    rows.open();
    while (q.next()) {
        rows.append();
        for (const MemField &f : fields) {
            // Columns are matched by name, so the order in the query does not matter and its extra
            // columns are ignored.
            const int column = q.record().indexOf(f.name);
            if (column >= 0 && !q.value(column).isNull())
                rows.setValue(f.name, q.value(column));
        }
        // Runs between append and post, while the query still stands on the same row, so the
        // callback can read the query and set fields of the new row. It also overrides values
        // copied above.
        if (more)
            more(rows);
        rows.post();
    }
    rows.first();
    return rows.rowCount();
}

} // namespace

CardBillLists::CardBillLists(DbConnection &db, TDM_Member &member, std::function<QString(int)> payModeName)
    : m_db(db), m_member(member), m_payModeName(std::move(payModeName))
{
}

QList<MemField> CardBillLists::SaveMoneyBillFields()
{
    return {billListField("intID", FieldType::Integer),
            billListField("intMemberCardID", FieldType::Integer),
            billListField("vhrCode", FieldType::WideString, "单据号"),
            billListField("vhrMemberCardNO", FieldType::WideString, "卡号"),
            billListField("vhrMemberCardType", FieldType::WideString, "卡类型"),
            billListField("vhrMemberName", FieldType::WideString, "姓名"),
            billListField("decFUNDMoney", FieldType::Float, "存款实收"),
            billListField("decAccountMoney", FieldType::Float, "充值金额"),
            billListField("intTime", FieldType::Integer, "充值次数"),
            billListField("decAccountSurplus", FieldType::Float, "余额"),
            billListField("intTimeSurplus", FieldType::Integer, "剩余次数"),
            billListField("vhrCreateMan", FieldType::WideString, "制单人"),
            billListField("dtmCreateTime", FieldType::DateTime, "制单时间"),
            billListField("vhrPayModeName", FieldType::WideString, "结算方式"),
            billListField("intPayMode", FieldType::Integer)};
}

QList<MemField> CardBillLists::WithdrawalFields()
{
    QList<MemField> f{billListField("intID", FieldType::Integer),
                      billListField("intCardID", FieldType::Integer),
                      billListField("vhrBillCode", FieldType::WideString, "单据号"),
                      billListField("vhrCardNO", FieldType::WideString, "卡号"),
                      billListField("vhrCardType", FieldType::WideString, "卡类型"),
                      billListField("vhrMemberName", FieldType::WideString, "姓名"),
                      billListField("decMoney", FieldType::Float, "取款金额"),
                      billListField("decAccountSurplus", FieldType::Float, "余额"),
                      billListField("intTimeSurplus", FieldType::Integer, "剩余次数"),
                      billListField("vhrCreateMan", FieldType::WideString, "制单人"),
                      billListField("dtmTime", FieldType::DateTime, "制单时间"),
                      billListField("decFundSurplus", FieldType::Float)};
    // Index 8 is intTimeSurplus, which keeps its label but is hidden. The position is fixed, so a
    // field inserted before it would shift the hiding to another column.
    f[8].visible = false;
    return f;
}

int CardBillLists::LoadSaveMoneyBills(int cardId, MemTable &rows)
{
    // One pay line gives the bill its mode; several make it a mixed bill.
    // The bill's own pay-mode column is not kept up: the lines decide.
    QSqlQuery q = m_db.query(
        QStringLiteral("select b.*, (select case when count(*) > 1 then 10000 else max(p.intPayMode) end"
                       " from Sale_BillPayDetails p where p.intType=2 and p.intBillID=b.intID) as intLinePayMode"
                       " from SaveMoneyBill b where b.intMemberCardID=? order by b.vhrCode"),
        {cardId});
    // The subquery gives 10000 for two or more pay lines, even of the same mode, the mode itself
    // for one line, and null for none. The callback may capture the query by reference because it
    // runs only inside this call.
    return fillBillRows(q, rows, SaveMoneyBillFields(), [this, &q](MemTable &t) {
        const QVariant mode = q.value(QStringLiteral("intLinePayMode"));
        // Replaces the value just copied from the bill's own column; without pay lines the field
        // becomes null and the name stays unset.
        t.setValue(QStringLiteral("intPayMode"), mode.isNull() ? QVariant() : QVariant(mode.toInt()));
        if (!mode.isNull() && m_payModeName)
            t.setValue(QStringLiteral("vhrPayModeName"), m_payModeName(mode.toInt()));
    });
}

int CardBillLists::LoadWithdrawals(int cardId, MemTable &rows)
{
    QSqlQuery q = m_db.query(QStringLiteral("select * from Card_WithdrawalRecords where intCardID=? order by intID"),
                             {cardId});
    return fillBillRows(q, rows, WithdrawalFields());
}

QString CardBillLists::PrintRefusal(int printMode, bool hasBill, bool deposits)
{
    // The print setting is checked first, so with mode 0 the user is sent to the settings even
    // when there is no bill.
    if (printMode == 0)
        return QStringLiteral("请在系统运行参数中设置");
    if (!hasBill)
        return deposits ? QStringLiteral("没有充值账单数据") : QStringLiteral("没有取款账单数据");
    return QString();
}

bool CardBillLists::AddBill(const AddedBill &bill, QString &message)
{
    message.clear();
    if (bill.cardId <= 0 || bill.memberId <= 0) {
        message = QStringLiteral("没有会员卡信息");
        return false;
    }
    // The time is refused both when it was never given and when it was given but is invalid.
    if (!bill.billTime || !bill.billTime->isValid()) {
        message = QStringLiteral("单据时间不正确，请输入");
        return false;
    }
    // Stays 0 for sale types other than 2, as only those cards are counted in times.
    int times = 0;
    if (bill.saleType == 2) {
        // The counting reports bad values by an exception; here it becomes the message and a plain
        // false. This happens before a bill code is requested, so a refused bill does not ask for
        // one.
        try {
            times = MemberCardManage::CountCardTimes(bill.paid, bill.timeRate, bill.timeMoney);
        } catch (const Exception &e) {
            message = e.message();
            return false;
        }
    }
    QString code;
    m_member.NewSaveMoneyBillCode(code);
    // Upper case, in the braces that QUuid puts around its text.
    const QString guid = QUuid::createUuid().toString().toUpper();
    TDM_Member::DepositCard card;
    card.ID = bill.cardId;
    card.MemberID = bill.memberId;
    card.CardNO = bill.cardNo;
    card.CardTypeName = bill.cardTypeName;
    card.MemberName = bill.memberName;
    card.SaleType = bill.saleType;
    int billId = 0;
    // On failure the message is left as this call set it; the success text is written only after
    // it returned true.
    if (!m_member.AddToSaveMoneyBill(card, guid, code, *bill.billTime, bill.accountDetailId, bill.credited, bill.paid,
                                     bill.accountSurplus, bill.fundSurplus, times, bill.timeSurplus, bill.payMode, 0,
                                     billId, message))
        return false;
    message = QStringLiteral("操作成功");
    return true;
}

} // namespace quellix
