// Payment lines of card deposits and member-credit repayments, repayment
// bills and their codes, and the revoke of a deposit bill. Every row written
// or removed here goes to the upload queue once it is committed.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QUuid>

#include <vector>

namespace quellix {

namespace {

// Deposit lines and repayment lines share the table Sale_BillPayDetails, told apart there by
// intType 2 and 3. In the queue the tag does that job, so a line must be queued under the tag of
// its own kind.
const QString kFundPayTag = QStringLiteral("savemoneybill_paydetails");
const QString kFundBillTag = QStringLiteral("savemoneybill");
const QString kRepayBillTag = QStringLiteral("member_creditaccountbackmoneyrecords");
const QString kRepayPayTag = QStringLiteral("membercreditbackmoney_paydetails");

// The POS operation id is kept only on a single payment in this mode; lines of a mixed payment
// don't store one.
constexpr int kBankCard = 6;
// In a mixed deposit only the line of this mode names the credit consumption. RevokeDepositBill
// looks for that mode to find the consumption it has to cancel.
constexpr int kMemberCredit = 10;

struct PayEntry
{
    int mode = 0;
    double amount = 0;
};

// The pay modes a mixed payment text may hold, in the order they are tried.
QList<int> fundModes()
{
    QList<int> modes{1, 5, 6, 8, 10};
    for (int m = 21; m <= 30; ++m)
        modes << m;
    return modes;
}

// Modes 5 and 10, which a deposit may use, are absent here, so a mixed repayment naming either is
// refused as unknown.
QList<int> repayModes()
{
    QList<int> modes{1, 6, 8};
    for (int m = 21; m <= 30; ++m)
        modes << m;
    return modes;
}

// The entries of a mixed payment text after its leading total. An entry
// that names no known pay mode, or no readable amount, refuses the whole
// payment: written as a line without mode and amount it would lose money.
std::vector<PayEntry> readMixedPayModes(const QString &payModes, const QList<int> &modes)
{
    // A text with a total of 100, then 60 under mode 1 and 40 under mode 6, gives the entries {1,
    // 60} and {6, 40}. The total is taken off unread; the amounts come from the entries alone.
    std::vector<PayEntry> entries;
    QString rest = payModes;
    QString entry;
    Tvx_StrTools::TakeHeadByChar(rest, QLatin1Char(';'), entry, true);
    while (!rest.isEmpty()) {
        Tvx_StrTools::TakeHeadByChar(rest, QLatin1Char(';'), entry, true);
        // Blank pieces, as a doubled separator leaves, are skipped rather than refused.
        if (entry.trimmed().isEmpty())
            continue;
        bool found = false;
        // The first mode that has a value decides the entry. If its amount can't be read, the
        // search stops without setting found, so the entry is refused below instead of being tried
        // under another mode.
        for (int mode : modes) {
            const QString value = Tvx_StrTools::GetParamValue(entry, QStringLiteral("PayMode_%1").arg(mode));
            if (value.isEmpty())
                continue;
            bool ok = false;
            const double amount = value.trimmed().toDouble(&ok);
            if (ok) {
                entries.push_back(PayEntry{mode, amount});
                found = true;
            }
            break;
        }
        if (!found)
            throw Exception(QString::fromUtf8("混合支付中有无法识别的支付方式(%1)").arg(entry));
    }
    return entries;
}

} // namespace

int Tdm_DAO::AddFundPayDetails(int billId, int payMode, double money, int extraId, int creditDetailId,
                               const QString &payModes, int posOperateId)
{
    const bool mixed = payMode == MixedPayMode;
    // The text is read before the transaction opens, so a refused entry throws with nothing
    // written.
    const std::vector<PayEntry> entries = mixed ? readMixedPayModes(payModes, fundModes()) : std::vector<PayEntry>{};
    QList<int> lines;
    RunInOwnTrans([&] {
        const QDateTime now = m_common->GetNow();
        // A single payment writes one line with the given mode and money and doesn't look at
        // payModes. The return in this branch leaves only the lambda, so the line is still
        // committed and queued.
        if (!mixed) {
            execWith(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID, "
                                    "intPosOperateID, intCardDetailID, dtmPayTime, vhrGUID) values (2, :intBillID, "
                                    ":intPayMode, :decPayMoney, :intExtraID, :intPosOperateID, :intCardDetailID, "
                                    ":dtmPayTime, :vhrGUID)"),
                     {{QStringLiteral("intBillID"), billId},
                      {QStringLiteral("intPayMode"), payMode},
                      {QStringLiteral("decPayMoney"), money},
                      {QStringLiteral("intExtraID"), extraId},
                      {QStringLiteral("intPosOperateID"),
                       payMode == kBankCard && posOperateId > 0 ? QVariant(posOperateId) : QVariant()},
                      {QStringLiteral("intCardDetailID"), creditDetailId > 0 ? QVariant(creditDetailId) : QVariant()},
                      {QStringLiteral("dtmPayTime"), now},
                      {QStringLiteral("vhrGUID"), Tvx_StrTools::NewGuidHexStr()}});
            lines << int(m_db->lastInsertId());
            return;
        }
        for (const PayEntry &e : entries) {
            execWith(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID, "
                                    "intCardDetailID, dtmPayTime) values (2, :intBillID, :intPayMode, :decPayMoney, "
                                    ":intExtraID, :intCardDetailID, :dtmPayTime)"),
                     {{QStringLiteral("intBillID"), billId},
                      {QStringLiteral("intPayMode"), e.mode},
                      {QStringLiteral("decPayMoney"), e.amount},
                      {QStringLiteral("intExtraID"), extraId},
                      {QStringLiteral("intCardDetailID"),
                       e.mode == kMemberCredit && creditDetailId > 0 ? QVariant(creditDetailId) : QVariant()},
                      {QStringLiteral("dtmPayTime"), now}});
            // The key must be taken before the next insert replaces it, as each line is queued on
            // its own.
            lines << int(m_db->lastInsertId());
        }
    });
    // Queued after the commit: the queue writes on a connection of its own.
    for (int line : lines)
        UploadQueue().Enqueue(kFundPayTag, QString(), line, 1, false);
    return lines.isEmpty() ? 0 : lines.last();
}

void Tdm_DAO::GetNewCreditRepayBillCode(QString &code)
{
    // The highest code is found by comparing text, which matches the order of the numbers only
    // while all codes have the same width: "000010" sorts above "000009", but a bare "9" would
    // sort above both.
    code = nextCode(QStringLiteral("select max(vhrBillCode) as vhrBillCode from Member_CreditAccountBackMoneyRecords"), {},
                    6, QStringLiteral("000001"));
}

// Writes a repayment in three steps that depend on each other: the bill gives its key to the
// lines, and the account detail, from the server or booked locally, gives the id they all carry.
// Returns the bill's key.
int Tdm_DAO::AddCreditRepayBill(int memberId, const QString &billCode, const QDateTime &billDate, double money,
                                int payMode, int creditDetailId, int posOperateId, const QString &payModes)
{
    const bool mixed = payMode == MixedPayMode;
    const std::vector<PayEntry> entries = mixed ? readMixedPayModes(payModes, repayModes()) : std::vector<PayEntry>{};
    int billId = 0;
    QList<int> lines;
    // The bill, the deposit on the credit account and the lines stand or
    // fall together: a bill without its lines would show a repayment that
    // pays nothing.
    RunInOwnTrans([&] {
        const QDateTime now = m_common->GetNow();
        // The insert names no amount; what was repaid stands on the payment lines.
        execWith(QStringLiteral("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode, dtmBillDate, uGUID, "
                                "dtmCreateTime, intCreateManID, intInStati, intStationID) values (:vhrBillCode, "
                                ":dtmBillDate, :uGUID, :dtmCreateTime, :intCreateManID, 1, :intStationID)"),
                 {{QStringLiteral("vhrBillCode"), billCode},
                  {QStringLiteral("dtmBillDate"), billDate},
                  {QStringLiteral("uGUID"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper()},
                  {QStringLiteral("dtmCreateTime"), now},
                  {QStringLiteral("intCreateManID"), m_common->GetCurrentOptPersID()},
                  {QStringLiteral("intStationID"), m_common->GetCurrentStationID()}});
        billId = int(m_db->lastInsertId());
        // A positive creditDetailId means the server has booked the repayment, and depositing
        // locally as well would count it twice. Each line stores the detail in intExtraID, so it
        // has to be settled before the first line is written.
        int detailId = creditDetailId;
        if (detailId < 1) {
            // The server booked no detail of its own: the repayment goes on
            // the member's local credit account.
            detailId = AccountDeposit(GetMemberCreditAccountId(memberId), 0, money, money, billCode);
        }
        const QString insert = QStringLiteral(
            "insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, dtmPayTime, intCardID, "
            "intExtraID, intPosOperateID) values (3, :intBillID, :intPayMode, :decPayMoney, :dtmPayTime, :intCardID, "
            ":intExtraID, :intPosOperateID)");
        // Used for the single line and for each mixed entry. The intCardID column takes the
        // member's id on these lines, and an empty pos is stored as null.
        auto addLine = [&](int mode, double amount, const QVariant &pos) {
            execWith(insert, {{QStringLiteral("intBillID"), billId},
                              {QStringLiteral("intPayMode"), mode},
                              {QStringLiteral("decPayMoney"), amount},
                              {QStringLiteral("dtmPayTime"), now},
                              {QStringLiteral("intCardID"), memberId},
                              {QStringLiteral("intExtraID"), detailId},
                              {QStringLiteral("intPosOperateID"), pos}});
            lines << int(m_db->lastInsertId());
        };
        if (!mixed)
            addLine(payMode, money, payMode == kBankCard && posOperateId > 0 ? QVariant(posOperateId) : QVariant());
        else
            for (const PayEntry &e : entries)
                addLine(e.mode, e.amount, QVariant());
    });
    // The queueing waits until the transaction is done, so a rolled-back repayment queues nothing.
    // The bill goes in ahead of its lines.
    UploadQueue().Enqueue(kRepayBillTag, QString(), billId, 1, false);
    for (int line : lines)
        UploadQueue().Enqueue(kRepayPayTag, QString(), line, 1, false);
    return billId;
}

// Works in a fixed order: collect the account details, let the handler cancel them, then move the
// bill to the revoke table and queue the removals. The checks that can refuse the revoke stand
// before the handler, because a cancel on the server isn't undone by the local rollback.
void Tdm_DAO::RevokeDepositBill(int billId, const CancelDetailsHandler &onCancelDetails)
{
    // Without a handler the bill would vanish here while its money stayed on the account.
    if (!onCancelDetails)
        throw Exception(QStringLiteral("RevokeDepositBill: no handler for the account details"));
    int saleType = 0;
    QString guid;
    {
        DaoCursor c = openWith(QStringLiteral("select intSaleType, uGUID from SaveMoneyBill where intID=:intBillID"),
                               {{QStringLiteral("intBillID"), billId}});
        if (!c.next())
            throw Exception(QString::fromUtf8("操作的存款单不存在"));
        saleType = c.value(0).toInt();
        // Read now because the bill row is gone by the time the queue entries need it.
        guid = c.value(1).toString();
    }
    // Positive numbers are account details to take back, negative ones credit consumptions. A line
    // of mode 10 with credit detail 55 and extra id 900 adds -55 and then 900.
    QList<int> details;
    {
        DaoCursor c = openWith(QStringLiteral("select intPayMode, intCardDetailID, intExtraID from Sale_BillPayDetails "
                                              "where (intType=2) and (intBillID=:intBillID) order by intExtraID desc"),
                               {{QStringLiteral("intBillID"), billId}});
        // Every line's detail: a deposit paid two ways names its one detail
        // on each line, and the cancel takes each detail once.
        while (c.next()) {
            // A deposit paid on credit: its credit consumption is cancelled
            // too, marked by the sign.
            if (c.value(0).toInt() == kMemberCredit && c.value(1).toInt() > 0)
                details << -c.value(1).toInt();
            // A line with an extra id of 0 or null adds nothing; a negative one stops the revoke
            // below, before the handler has run.
            if (c.value(2).toInt() > 0)
                details << c.value(2).toInt();
            // Booked while the shop worked offline and not yet replayed: the
            // server has nothing to give back yet, and the replay may be
            // sending it right now.
            if (c.value(2).toInt() < 0)
                throw Exception(QString::fromUtf8("该存款单的充值尚未在服务器上记账，请待离线记账回放完成后再作废"));
        }
    }
    // Bills of this sale type have further account details in a table of their own, which are
    // added to those from the lines. Only for this type is an empty list refused; for other types
    // the handler is called even when there is nothing to cancel.
    if (saleType == 3) {
        DaoCursor c = openWith(QStringLiteral("select intDetailID from Card_AccountOperateResultDetails where "
                                              "(intBillID=:intBillID) and (intType=1) order by intDetailID desc"),
                               {{QStringLiteral("intBillID"), billId}});
        while (c.next())
            if (c.value(0).toInt() > 0)
                details << c.value(0).toInt();
        c.close();
        if (details.isEmpty())
            throw Exception(QString::fromUtf8("该存款单可能是由较旧版本产生的不能被作废"));
    }
    // The server first: when it refuses, nothing here has changed.
    onCancelDetails(details);

    // Copied column by column: the revoke table has two columns more.
    QStringList columns;
    {
        // Takes the columns both tables have, so a column added to just one of them doesn't break
        // the copy, but one missing from the revoke table isn't carried over. The names are
        // quoted, with inner quotes doubled, because they become part of the SQL text.
        QSqlQuery q = m_db->query(QStringLiteral("select name from pragma_table_info('SaveMoneyBill') where name in "
                                                 "(select name from pragma_table_info('SaveMoneyBill_Backout'))"));
        while (q.next())
            columns << QLatin1Char('"') + q.value(0).toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    const QString columnList = columns.join(QStringLiteral(", "));
    QList<int> lines;
    RunInOwnTrans([&] {
        // One list fills both places, so each value lands in the column of the same name whatever
        // order the two tables use. The copy must come before the delete below, which removes its
        // source.
        execWith(QStringLiteral("insert into SaveMoneyBill_Backout (%1) select %1 from SaveMoneyBill where intID=:intBillID")
                     .arg(columnList),
                 {{QStringLiteral("intBillID"), billId}});
        // Finds the copied row by intID, so it relies on that column being among those copied. It
        // fills the revoke time and person, which the original bill doesn't have.
        execWith(QStringLiteral("update SaveMoneyBill_Backout set dtmDeposeTime=:dtmDeposeTime, "
                                "intDeposePersID=:intDeposePersID where intID=:intBillID"),
                 {{QStringLiteral("dtmDeposeTime"), m_common->GetNow()},
                  {QStringLiteral("intDeposePersID"), m_common->GetCurrentOptPersID()},
                  {QStringLiteral("intBillID"), billId}});
        {
            // The line keys are gathered before the delete, as afterwards nothing would tell which
            // lines to queue.
            DaoCursor c = openWith(QStringLiteral("select intID from Sale_BillPayDetails where (intType=2) and "
                                                  "(intBillID=:intBillID) order by intID"),
                                   {{QStringLiteral("intBillID"), billId}});
            while (c.next())
                lines << c.value(0).toInt();
        }
        execWith(QStringLiteral("delete from Sale_BillPayDetails where (intType=2) and (intBillID=:intBillID)"),
                 {{QStringLiteral("intBillID"), billId}});
        execWith(QStringLiteral("delete from SaveMoneyBill where intID=:intBillID"), {{QStringLiteral("intBillID"), billId}});
        // Inside the transaction, so the history names a revoke only if the bill was really
        // removed.
        AddBillRevokeRecord(2, billId);
    });
    // Action 2 marks a removal, where the adding methods pass 1. Each entry carries the bill's
    // uGUID, since the local rows can no longer be looked up. The lines go ahead of their bill,
    // the reverse of adding a repayment.
    for (int line : lines)
        UploadQueue().Enqueue(kFundPayTag, guid, line, 2, false);
    UploadQueue().Enqueue(kFundBillTag, guid, billId, 2, false);
}

// Opens no transaction of its own; the caller supplies one. RevokeDepositBill passes kind 2 with
// the id the deposit bill had.
void Tdm_DAO::AddBillRevokeRecord(int kind, int billId)
{
    DaoStatement &s = Statement(QStringLiteral("Insert into sys_BillRevokeHistory(intCate,intBillID,dtmRevokeTime,intSYSUserID) "
                                               "values(@intCate,@intBillID,@dtmRevokeTime,@intSYSUserID)"));
    // The names are given without the @ they have in the SQL text.
    SetParam(s, QStringLiteral("intCate"), kind);
    SetParam(s, QStringLiteral("intBillID"), billId);
    SetParam(s, QStringLiteral("dtmRevokeTime"), m_common->GetNow());
    SetParam(s, QStringLiteral("intSYSUserID"), m_common->GetCurrentOptPersID());
    s.exec();
}

} // namespace quellix
