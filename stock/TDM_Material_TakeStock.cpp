/*
 * Takes a stock-taking bill through its life: it is filled in by an editor, saved, audited into
 * stock bills, and then perhaps voided. An audited or voided bill can no longer be changed or
 * deleted, and both states are read from the id of the person who acted, not from the flag
 * columns. The stock itself is moved by TDM_Material, whose generated bills point back through
 * intTakeStockID. LoadSettings or SetAmountDiffNotValueMode has to run before an audit, as the
 * stored mode decides what happens to lines without a difference. Operations that write several
 * tables do so in one transaction.
 */
#include "TDM_Material_TakeStock.h"

#include "BookingRows.h"
#include "MaterialSettings.h"
#include "TDM_Material.h"
#include "core/sys/DbConnection.h"
#include "core/sys/ProfileSetting.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"

#include <QSet>
#include <QSqlQuery>

namespace quellix {

namespace {

constexpr int kTakeStockTodayOnly = 926;
const QString kTakeStockTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Text in any other form, and an empty value, gives an invalid time instead of an error.
QDateTime takeStockTime(const QVariant &v) { return QDateTime::fromString(v.toString(), kTakeStockTimeFormat); }

// An empty quantity stays empty; a typed one is a number.
QVariant takeStockQuantity(const QVariant &v)
{
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return QVariant();
    return v.toDouble();
}

} // namespace

TDM_Material_TakeStock::TDM_Material_TakeStock(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile,
                                               TDM_Material &material, IStockOperator &op)
    : m_db(db), m_profile(profile), m_material(material), m_op(op)
{
}

QDateTime TDM_Material_TakeStock::now() const { return m_op.Now(); }

void TDM_Material_TakeStock::LoadSettings()
{
    // This mode is held in a member, while the other settings here are read from the profile at
    // each use. A change made elsewhere therefore counts after the next call.
    m_diffMode = ProfileSettings::ReadInt(m_profile, MaterialSettings::AmountDiffNotValueMode);
}

void TDM_Material_TakeStock::SetAmountDiffNotValueMode(int value)
{
    // Stored first, so if the write throws, the member still matches the profile.
    ProfileSettings::WriteInt(m_profile, MaterialSettings::AmountDiffNotValueMode, value);
    m_diffMode = value;
}

bool TDM_Material_TakeStock::BillDateIsReadOnly() const
{
    return ProfileSettings::ReadBool(m_profile, MaterialSettings::MaterialBillDateIsReadOnly);
}

QString TDM_Material_TakeStock::GetNewBillCode()
{
    QString code;
    code = m_op.MakeNewCode(QStringLiteral("Select Max(vhrBillCode) as sMaxCode From Material_TakeStock_Bill"),
                                 QStringLiteral("库房单据号"));
    // Both an empty answer and "-1" stand for no code to be had, and numbering then starts at
    // 000001.
    return code.isEmpty() || code == QLatin1String("-1") ? QStringLiteral("000001") : code;
}

// A column name cannot be bound, so it becomes part of the statement; pass fixed names from the
// code, no input. A bill that does not exist and a null column both read as false.
bool TDM_Material_TakeStock::flagOf(int billId, const char *column)
{
    const QVariant v = m_db.scalar(QStringLiteral("select ") + QLatin1String(column) +
                                       QStringLiteral(" from Material_TakeStock_Bill where intID=?"),
                                   {billId});
    return v.isValid() && v.toInt() > 0;
}

bool TDM_Material_TakeStock::IsAudited(int billId) { return flagOf(billId, "intAuditManID"); }

bool TDM_Material_TakeStock::IsVoided(int billId) { return flagOf(billId, "intBackOutManID"); }

// An unknown id passes, since both tests read false for it.
void TDM_Material_TakeStock::CheckCanEdit(int billId)
{
    if (IsAudited(billId))
        throw Exception(QStringLiteral("单据已审核"));
    if (IsVoided(billId))
        throw Exception(QStringLiteral("单据已作废"));
}

// More than a check: in mode 1 it deletes lines, so it belongs inside the caller's transaction,
// where a later refusal brings them back. Refusals come as exceptions, and the return value is
// true whenever it returns.
bool TDM_Material_TakeStock::CheckEntries(int billId)
{
    // Per line: the line, its product and the counted difference.
    const std::vector<BookingRow> rows = ReadBookingRows(
        m_db,
        QStringLiteral("select intID, intMaterialID, ifnull(decAmountDiff, 0) from Material_TakeStock_BillEntry"
                       " where intBillID=? order by intID"),
        {billId});
    if (rows.empty())
        throw Exception(QStringLiteral("没有库存盘点明细"));
    QSet<int> products;
    for (const BookingRow &row : rows) {
        // A null difference was read as 0 and is treated alike. Mode 1 drops the line, mode 2
        // keeps it, and any other mode refuses the bill.
        if (row.quantity == 0) {
            if (m_diffMode == 1) {
                m_db.exec(QStringLiteral("delete from Material_TakeStock_BillEntry where intID=?"), {row.id});
                continue;
            }
            if (m_diffMode != 2)
                throw Exception(QStringLiteral("差异数量不能为0"));
        }
        // Lines dropped above never reach this test. Product 7 listed once with difference 0 and
        // once with 3 passes in mode 1, but is refused as a duplicate in mode 2.
        if (products.contains(row.ref))
            throw Exception(QStringLiteral("盘点项目不能重复"));
        products.insert(row.ref);
    }
    return true;
}

bool TDM_Material_TakeStock::AuditBill(int billId)
{
    // The generated bills, their booking and the audit mark together: a
    // refusal part-way (a short product) leaves none of it behind.
    DbTransaction tx(m_db);
    CheckEntries(billId);
    // Counted again because mode 1 may just have deleted every line; the test in CheckEntries
    // looked at the lines before that.
    if (m_db.scalar(QStringLiteral("select count(*) from Material_TakeStock_BillEntry where intBillID=?"), {billId}).toInt() == 0)
        throw Exception(QStringLiteral("没有库存盘点明细"));
    // Booking comes before auditing, as the second call works on the bills the first one
    // generates. The stock taking gets its own mark last.
    m_material.BookTakeStock(billId, false);
    m_material.AuditTakeStockBills(billId);
    m_db.exec(QStringLiteral("update Material_TakeStock_Bill set dtmAuditTime=?, intAuditManID=?, vhrAuditMan=?, intIsAudit=1"
                             " where intID=?"),
              {now(), m_op.UserID(), m_op.UserName(), billId});
    tx.commit();
    return true;
}

bool TDM_Material_TakeStock::CheckCanVoid(int billId)
{
    // Voiding needs an audited bill, because a bill without an audit can still be edited or
    // deleted.
    if (!IsAudited(billId))
        throw Exception(QStringLiteral("单据未审核"));
    if (IsVoided(billId))
        throw Exception(QStringLiteral("单据已经作废"));
    // Off unless the profile says otherwise. The bill's own date counts, not the time of the
    // audit, and a date that cannot be read matches no day, so such a bill is refused while the
    // setting is on.
    if (m_profile.GetBool(kTakeStockTodayOnly, false)) {
        const QDate date = takeStockTime(m_db.scalar(QStringLiteral("select dtmBillDate from Material_TakeStock_Bill where intID=?"),
                                              {billId}))
                               .date();
        if (date != now().date())
            throw Exception(QStringLiteral("只能作废当天的单据"));
    }
    return true;
}

bool TDM_Material_TakeStock::VoidBill(int billId)
{
    CheckCanVoid(billId);
    // The ids are collected before anything changes, as revoking works on the same bills. Higher
    // types go first: by the type order of the day summary, a check-out bill (4) is revoked before
    // a check-in bill (3).
    QList<int> bills;
    {
        QSqlQuery q = m_db.query(QStringLiteral("select intID from Material_Bill where intTakeStockID=? order by intBillType desc"),
                                 {billId});
        while (q.next())
            bills.append(q.value(0).toInt());
    }
    DbTransaction tx(m_db);
    // A generated bill voided before is skipped.
    for (int id : std::as_const(bills))
        m_material.RevokeBill(id);
    // IsVoided looks for an id above zero, so a user id of 0 is stored as 1; otherwise the bill
    // would still count as not voided.
    m_db.exec(QStringLiteral("update Material_TakeStock_Bill set dtmBackOutTime=?, intBackOutManID=?, vhrBackOutMan=?, intBackOut=1"
                             " where intID=?"),
              {now(), std::max(1, m_op.UserID()), m_op.UserName(), billId});
    tx.commit();
    return true;
}

int TDM_Material_TakeStock::GotoFirst()
{
    // With no bill, min() gives null, which turns into 0. All the Goto methods answer 0 in this
    // way when there is nothing to go to.
    return m_db.scalar(QStringLiteral("select min(intID) from Material_TakeStock_Bill where intID>0")).toInt();
}

int TDM_Material_TakeStock::GotoPrior(int billId)
{
    return m_db.scalar(QStringLiteral("select max(intID) from Material_TakeStock_Bill where intID<?"), {billId}).toInt();
}

int TDM_Material_TakeStock::GotoNext(int billId)
{
    // Ids compare by size and may have gaps, so after bill 5 comes 8 if 6 and 7 were deleted. From
    // 0 this leads to the first bill.
    return m_db.scalar(QStringLiteral("select min(intID) from Material_TakeStock_Bill where intID>?"), {billId}).toInt();
}

int TDM_Material_TakeStock::GotoLast()
{
    return m_db.scalar(QStringLiteral("select max(intID) from Material_TakeStock_Bill where intID>0")).toInt();
}

int TDM_Material_TakeStock::GotoBillCode(const QString &code)
{
    // Should a code occur twice, the older bill, the one with the lower id, is found.
    return m_db.scalar(QStringLiteral("select intID from Material_TakeStock_Bill where vhrBillCode=? order by intID limit 1"), {code})
        .toInt();
}

// ---- the editor's bill ------------------------------------------------------------

TDM_Material_TakeStock::Bill TDM_Material_TakeStock::NewBill()
{
    // Nothing is stored yet. The code is a proposal taken from the bills saved so far and is not
    // reserved by this call.
    Bill bill;
    bill.code = GetNewBillCode();
    bill.date = now();
    bill.remark = ProfileSettings::ReadText(m_profile, MaterialSettings::BillDefaultRemark);
    return bill;
}

bool TDM_Material_TakeStock::LoadBill(int billId, Bill &bill, QList<Line> &lines)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrBillCode, dtmBillDate, intInventorycheckerID, intOperatorID, vhrRemark,"
                                            " vhrCreateMan, dtmCreateDT, vhrEditMan, dtmEditDT, vhrAuditMan, dtmAuditTime,"
                                            " vhrBackOutMan, dtmBackOutTime, ifnull(intAuditManID, 0), ifnull(intBackOutManID, 0)"
                                            " from Material_TakeStock_Bill where intID=?"),
                             {billId});
    // An unknown bill returns before either output is touched, so the caller keeps what it had.
    // The values below are read by position and have to follow the order of the select.
    if (!q.next())
        return false;
    bill = Bill();
    bill.id = q.value(0).toInt();
    bill.code = q.value(1).toString();
    bill.date = takeStockTime(q.value(2));
    bill.checkerId = q.value(3).toInt();
    bill.operatorId = q.value(4).toInt();
    bill.remark = q.value(5).toString();
    bill.createMan = q.value(6).toString();
    bill.createTime = takeStockTime(q.value(7));
    bill.editMan = q.value(8).toString();
    bill.editTime = takeStockTime(q.value(9));
    bill.auditMan = q.value(10).toString();
    bill.auditTime = takeStockTime(q.value(11));
    bill.backOutMan = q.value(12).toString();
    bill.backOutTime = takeStockTime(q.value(13));
    // The same test as flagOf makes, so the editor and CheckCanEdit agree on the state.
    bill.audited = q.value(14).toInt() > 0;
    bill.voided = q.value(15).toInt() > 0;
    // Lets go of the first statement before the second one is opened.
    q = QSqlQuery();
    lines.clear();
    QSqlQuery l = m_db.query(QStringLiteral("select intID, intMaterialID, vhrMaterialCode, vhrMaterialName, vhrMaterialType, vhrSpec,"
                                            " vhrModel, intUnit, vhrUnitName, decAccountAmt, decTrueAmt, decAmountDiff"
                                            " from Material_TakeStock_BillEntry where intBillID=? order by intID"),
                             {billId});
    while (l.next()) {
        Line line;
        line.id = l.value(0).toInt();
        line.productId = l.value(1).toInt();
        line.code = l.value(2).toString();
        line.name = l.value(3).toString();
        line.type = l.value(4).toString();
        line.spec = l.value(5).toString();
        line.model = l.value(6).toString();
        line.unit = l.value(7).toInt();
        line.unitName = l.value(8).toString();
        // The three quantities go through the helper so that a null in the table reaches the
        // editor as empty and not as 0.
        line.bookAmount = takeStockQuantity(l.value(9));
        line.trueAmount = takeStockQuantity(l.value(10));
        line.difference = takeStockQuantity(l.value(11));
        lines.append(line);
    }
    return true;
}

QList<TDM_Material_TakeStock::Employee> TDM_Material_TakeStock::Employees() { return m_material.Employees(); }

// The bill is also an output: it receives the code and date if they were missing, the new id, and
// who saved it and when. An id above zero updates that bill, any other inserts a new one.
int TDM_Material_TakeStock::SaveBill(Bill &bill, const QList<Line> &lines)
{
    if (bill.id > 0)
        CheckCanEdit(bill.id);
    // A stock taking that counted nothing would be audited into nothing.
    bool counted = false;
    for (const Line &line : lines) {
        // Rows without a product are skipped here and again when writing, so an empty last row in
        // the editor does no harm. An empty count reads as 0 and passes the test for negatives.
        if (line.productId <= 0)
            continue;
        counted = true;
        if (line.trueAmount.toDouble() < 0)
            throw Exception(QStringLiteral("%1%2 数量不能为负数！").arg(line.code, line.name));
    }
    if (!counted)
        throw Exception(QStringLiteral("盘点单中没有产品，不能保存！"));
    if (bill.code.isEmpty())
        bill.code = GetNewBillCode();
    if (!bill.date.isValid())
        bill.date = now();
    // An unknown or unset employee leaves both values untouched, and they are then stored as null.
    const auto employee = [this](int id, QVariant &code, QVariant &name) {
        QSqlQuery q = m_db.query(QStringLiteral("select vhrCode, vhrName from Employee where intID=?"), {id});
        if (q.next()) {
            code = q.value(0);
            name = q.value(1);
        }
    };
    QVariant checkerCode, checkerName, operatorCode, operatorName;
    employee(bill.checkerId, checkerCode, checkerName);
    employee(bill.operatorId, operatorCode, operatorName);
    const int user = m_op.UserID();
    const QString userName = m_op.UserName();
    // Taken once, so the stored row and the bill handed back carry the same time.
    const QDateTime at = now();
    DbTransaction tx(m_db);
    // The first eleven placeholders of both statements, in this order. Each branch appends user,
    // name and time, and the update also the id for its condition. Year and month come from the
    // bill date, not from today.
    const QVariantList common{bill.code, bill.date, bill.date.date().year(), bill.date.date().month(),
                              bill.checkerId > 0 ? QVariant(bill.checkerId) : QVariant(), checkerCode, checkerName,
                              bill.operatorId > 0 ? QVariant(bill.operatorId) : QVariant(), operatorCode, operatorName, bill.remark};
    if (bill.id > 0) {
        QVariantList params = common;
        params << user << userName << at << bill.id;
        m_db.exec(QStringLiteral("update Material_TakeStock_Bill set vhrBillCode=?, dtmBillDate=?, intAccountYear=?, intAccountPeriod=?,"
                                 " intInventorycheckerID=?, vhrInventorycheckerCode=?, vhrInventorycheckerName=?, intOperatorID=?,"
                                 " vhrOperatorCode=?, vhrOperatorName=?, vhrRemark=?, intEditManID=?, vhrEditMan=?, dtmEditDT=?"
                                 " where intID=?"),
                  params);
        bill.editMan = userName;
        bill.editTime = at;
    } else {
        QVariantList params = common;
        params << user << userName << at;
        m_db.exec(QStringLiteral("insert into Material_TakeStock_Bill (vhrBillCode, dtmBillDate, intAccountYear, intAccountPeriod,"
                                 " intInventorycheckerID, vhrInventorycheckerCode, vhrInventorycheckerName, intOperatorID,"
                                 " vhrOperatorCode, vhrOperatorName, vhrRemark, intCreateManID, vhrCreateMan, dtmCreateDT,"
                                 " intIsAudit, intBackOut) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                  params);
        // Read right after the insert, because the inserted lines below would change the last id.
        bill.id = int(m_db.lastInsertId());
        if (bill.id <= 0)
            throw Exception(QStringLiteral("保存失败"));
        bill.createMan = userName;
        bill.createTime = at;
    }
    // The lines are written again as the editor holds them.
    m_db.exec(QStringLiteral("delete from Material_TakeStock_BillEntry where intBillID=?"), {bill.id});
    for (const Line &line : lines) {
        if (line.productId <= 0)
            continue;
        // The difference is stored as the line holds it and is not worked out again. The audit
        // later judges the line by this value, so an editor that changes a quantity has to go
        // through SetTrueAmount.
        m_db.exec(QStringLiteral("insert into Material_TakeStock_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                 " vhrMaterialType, vhrSpec, vhrModel, intUnit, vhrUnitName, decAccountAmt, decTrueAmt, decAmountDiff)"
                                 " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {bill.id, line.productId, line.code, line.name, line.type, line.spec, line.model, line.unit, line.unitName,
                   line.bookAmount, line.trueAmount, line.difference});
    }
    tx.commit();
    return bill.id;
}

void TDM_Material_TakeStock::DeleteBill(int billId)
{
    // Tested before the transaction starts, so a refusal changes nothing. After it the generated
    // stock bills go first, then the lines, and the bill last.
    CheckCanEdit(billId);
    DbTransaction tx(m_db);
    m_material.DeleteTakeStockBills(billId);
    m_db.exec(QStringLiteral("delete from Material_TakeStock_BillEntry where intBillID=?"), {billId});
    m_db.exec(QStringLiteral("delete from Material_TakeStock_Bill where intID=?"), {billId});
    tx.commit();
}

bool TDM_Material_TakeStock::FillLine(Line &line, int productId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select a.intID, a.vhrCode, a.vhrName, b.vhrName, a.vhrSpec, a.vhrModel, a.intUnit,"
                                            " c.vhrName, ifnull(a.decTotalAmount, 0) from ProductItem a"
                                            " left join BaseData b on a.intProItemType=b.intID left join BaseData c on a.intUnit=c.intID"
                                            " where a.intID=? and a.intDataType=1"),
                             {productId});
    // Products whose intDataType is not 1 are refused like unknown ones, and the line then keeps
    // its former content.
    if (!q.next())
        return false;
    line.productId = q.value(0).toInt();
    line.code = q.value(1).toString();
    line.name = q.value(2).toString();
    line.type = q.value(3).toString();
    line.spec = q.value(4).toString();
    line.model = q.value(5).toString();
    line.unit = q.value(6).toInt();
    line.unitName = q.value(7).toString();
    // The stock as the product's stored total has it at this moment. It is copied into the line
    // and does not follow later movements.
    line.bookAmount = q.value(8).toDouble();
    // A quantity already typed is kept and compared with the new book amount, so this has to
    // follow the line above. With 8 counted, a change from a product with 10 on the books to one
    // with 5 turns the difference from -2 into 3.
    SetTrueAmount(line, line.trueAmount);
    return true;
}

// Counted minus booked: 8 against 10 gives -2, a shortage. An empty count gives an empty
// difference, which is saved as null and which CheckEntries reads as 0. An empty book amount
// counts as 0.
void TDM_Material_TakeStock::SetTrueAmount(Line &line, const QVariant &counted)
{
    line.trueAmount = takeStockQuantity(counted);
    line.difference = line.trueAmount.isValid() ? QVariant(line.trueAmount.toDouble() - line.bookAmount.toDouble()) : QVariant();
}

QString TDM_Material_TakeStock::FindSql()
{
    // Ends without a condition or an order, so either can be appended. Voided and unaudited bills
    // are included.
    return QStringLiteral("select intID, vhrBillCode, dtmBillDate, intAccountYear, intAccountPeriod, vhrInventorycheckerName,"
                          " vhrOperatorName, vhrCreateMan, dtmCreateDT, vhrEditMan, dtmEditDT, dtmAuditTime, vhrAuditMan,"
                          " dtmBackOutTime, vhrBackOutMan, vhrRemark from Material_TakeStock_Bill");
}

} // namespace quellix
