/*
 * Sets up the stock module and carries its settings, bill numbering, accounting months and
 * bill-type rules. The constructor prepares the statements of the first-in first-out steps and
 * then runs UpgradeStockData, so other calls come after that step. Settings getters go through
 * cached() to readMaterialSetting, which picks the reader by the setting's coding, and the setters
 * write straight to the profile store. Time, user, shop name and new codes come from the stock
 * operator, while the wait screen is optional.
 */
#include "TDM_Material.h"

#include "MaterialSettings.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "data_access/DaoStatement.h"

#include <QSqlQuery>

namespace quellix {

namespace M = MaterialSettings;

namespace {

const QString kStockBillCodeKind = QStringLiteral("库房单据号");

// The rows read once at start-up, in the order they are read.
const ProfileSetting *const kLoadedMaterialSettings[] = {
    &M::IsMaterialOutOfZero, &M::SaleOutPrintFMTNO, &M::BuyInPrintFMTN, &M::UsePrintFMTNO, &M::BuyerBackPrintFMTNO,
    &M::BuyInPriceFromCost, &M::OutAmountFromStock, &M::AmtAlertSMSTel, &M::IsUpdateProductStock,
    &M::MaterialBillIntellisense, &M::BillDefaultRemark, &M::MaterialUsePriceCalcMode,
    &M::MaterialBillDateIsReadOnly, &M::CanAllotConfirmChangePrice, &M::AfterAllotCompletedPrint,
    &M::ClearShopAllotPriceAfterAPC,
};

// The boolean codings share one reader, which is given the setting itself and so its coding. A
// coding that is neither boolean nor Int is read as text.
QVariant readMaterialSetting(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s)
{
    switch (s.coding) {
    case ProfileCoding::Bool10:
    case ProfileCoding::BoolBlankOn:
    case ProfileCoding::BoolMinus1: return ProfileSettings::ReadBool(store, s);
    case ProfileCoding::Int: return ProfileSettings::ReadInt(store, s);
    default: return ProfileSettings::ReadText(store, s);
    }
}

} // namespace

TDM_Material::TDM_Material(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, IStockOperator &op,
                           IStockFollowUps *followUps, IStockWaitScreen *screen)
    : m_db(db), m_profile(profile), m_op(op), m_followUps(followUps), m_screen(screen),
      m_openBatches(std::make_unique<DaoStatement>(
          db, QStringLiteral("select b.intID, b.decStock from Material_BillEntry b join Material_Bill a on a.intID=b.intBillID"
                             " where b.intMaterialID=@product and b.decStock>0 and a.intIsAudit=1"
                             " and (a.intBackOut is null or a.intBackOut=0) order by a.intID, b.intID"))),
      m_setLineStock(std::make_unique<DaoStatement>(db, QStringLiteral("update Material_BillEntry set decStock=@stock where intID=@line"))),
      m_appendLink(std::make_unique<DaoStatement>(
          db, QStringLiteral("insert into Material_ProductOutEntry (intProductID, intBillEntryID, intOutBillEntryID, decOutAmount,"
                             " dtmOutTime) values (@product, @outLine, @inLine, @amount, @time)")))
{
    // First-in first-out is the only cost method; old databases are
    // converted to it once, before anything books.
    m_costMode = 0;
    UpgradeStockData();
}

// Defined here because the header only declares DaoStatement, and unique_ptr needs the full type
// to delete it.
TDM_Material::~TDM_Material() = default;

QDateTime TDM_Material::now() const { return m_op.Now(); }
int TDM_Material::userId() const { return m_op.UserID(); }
QString TDM_Material::userName() const { return m_op.UserName(); }

// Does nothing without a screen, as do waitClose and progress, so callers need no test of their
// own.
void TDM_Material::waitShow()
{
    if (m_screen)
        m_screen->WaitShow(QStringLiteral("正在转换库存数据，请稍候..."));
}

void TDM_Material::waitClose()
{
    if (m_screen)
        m_screen->WaitClose();
}

// With a total of 1000, step 10 is passed on (0 to 1 per cent) and step 11 is not. The first and
// last steps are passed on whatever the total, and up to 100 steps none is left out. Testing total
// > 100 first also keeps a total of 0 away from the division, and 100LL keeps the product from
// overflowing int.
void TDM_Material::progress(const QString &step, int done, int total)
{
    if (!m_screen)
        return;
    // Told at each whole per cent only: a million lines must not cost a
    // million repaints.
    if (total > 100 && done > 0 && done != total && done * 100LL / total == (done - 1) * 100LL / total)
        return;
    m_screen->Progress(step, done, total);
}

// ---- settings -------------------------------------------------------------------

void TDM_Material::LoadSettings()
{
    // A store that cannot be read fails the start, not the first booking.
    for (const ProfileSetting *s : kLoadedMaterialSettings)
        readMaterialSetting(m_profile, *s);
}

QVariant TDM_Material::cached(const ProfileSetting &s) const
{
    // The settings form writes these rows itself, so a copy kept here would
    // miss its changes until the next start: the row is read at each use.
    return readMaterialSetting(m_profile, s);
}

// The conversion is QVariant's own, so the getter should match the setting's coding; GetNumber on
// a text that is no number gives 0.
bool TDM_Material::GetFlag(const ProfileSetting &s) const { return cached(s).toBool(); }
int TDM_Material::GetNumber(const ProfileSetting &s) const { return cached(s).toInt(); }
QString TDM_Material::GetText(const ProfileSetting &s) const { return cached(s).toString(); }

// No copy has to be refreshed after a write, since the getters go back to the store.
void TDM_Material::SetFlag(const ProfileSetting &s, bool on)
{
    ProfileSettings::WriteBool(m_profile, s, on);
}

void TDM_Material::SetNumber(const ProfileSetting &s, int value)
{
    ProfileSettings::WriteInt(m_profile, s, value);
}

void TDM_Material::SetText(const ProfileSetting &s, const QString &text)
{
    ProfileSettings::WriteText(m_profile, s, text);
}

bool TDM_Material::GetIsMaterialOutOfZero() const { return GetFlag(M::IsMaterialOutOfZero); }
void TDM_Material::SetIsMaterialOutOfZero(bool on) { SetFlag(M::IsMaterialOutOfZero, on); }
QString TDM_Material::GetAmtAlertSMSTel() const { return GetText(M::AmtAlertSMSTel); }
void TDM_Material::SetAmtAlertSMSTel(const QString &tel) { SetText(M::AmtAlertSMSTel, tel); }
bool TDM_Material::GetIsUpdateProductStock() const { return GetFlag(M::IsUpdateProductStock); }
void TDM_Material::SetIsUpdateProductStock(bool on) { SetFlag(M::IsUpdateProductStock, on); }
QString TDM_Material::GetBillDefaultRemark() const { return GetText(M::BillDefaultRemark); }
void TDM_Material::SetBillDefaultRemark(const QString &remark) { SetText(M::BillDefaultRemark, remark); }
void TDM_Material::SetMaterialBillDateIsReadOnly(bool on) { SetFlag(M::MaterialBillDateIsReadOnly, on); }
void TDM_Material::SetCanAllotConfirmChangePrice(bool on) { SetFlag(M::CanAllotConfirmChangePrice, on); }
void TDM_Material::SetAfterAllotCompletedPrint(bool on) { SetFlag(M::AfterAllotCompletedPrint, on); }
void TDM_Material::SetClearShopAllotPriceAfterAPC(bool on) { SetFlag(M::ClearShopAllotPriceAfterAPC, on); }

// ---- numbering and accounting months ----------------------------------------------

QString TDM_Material::GetCodeSourceSql()
{
    // After a clearing that left no stock bill, numbering goes on from the
    // code the clearing recorded.
    const QString begin = m_db.scalar(QStringLiteral("select max(vhrBeginBillCode) from Material_BillAccount")).toString();
    // Both conditions are needed: as soon as one stock bill exists, Material_Bill supplies the
    // maximum again, even if a clearing has recorded a code.
    if (!begin.isEmpty() && m_db.scalar(QStringLiteral("select exists(select 1 from Material_Bill)")).toInt() == 0)
        return QStringLiteral("select max(vhrBeginBillCode) as sMaxCode from Material_BillAccount");
    return QStringLiteral("select max(vhrBillCode) as sMaxCode from Material_Bill");
}

QString TDM_Material::GetNewBillCode()
{
    QString code;
    code = m_op.MakeNewCode(GetCodeSourceSql(), kStockBillCodeKind);
    // Covers the case where no code could be made, so a bill does not start with an empty one.
    return code.isEmpty() ? QStringLiteral("000001") : code;
}

// Takes the oldest row by id, whereas GetCodeSourceSql uses the largest code of all rows. True
// means only that a row exists; a time text in another format still leaves beginTime invalid.
bool TDM_Material::GetBillAccountStart(QDateTime &beginTime, QString &beginCode)
{
    QSqlQuery q = m_db.query(QStringLiteral("select dtmBeginTime, vhrBeginBillCode from Material_BillAccount order by intID limit 1"));
    beginTime = QDateTime();
    beginCode.clear();
    if (!q.next())
        return false;
    beginTime = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    beginCode = q.value(1).toString();
    return true;
}

// Neither an unmarked table nor one with two marked months counts as set.
bool TDM_Material::IsThisAccountMonthSet()
{
    return m_db.scalar(QStringLiteral("select count(*) from Material_AccountMonth where intIsThis=1")).toInt() == 1;
}

// Fills the rest of a year after lastPeriod: 9 adds months 10 to 12, 0 adds the whole year, and 12
// moves on to all twelve months of the next year. It does not look for existing rows, so the
// caller must pass the last period already stored.
void TDM_Material::AddAccountMonths(int year, int lastPeriod)
{
    int first = lastPeriod + 1;
    if (lastPeriod >= 12) {
        first = 1;
        ++year;
    }
    for (int p = first; p <= 12; ++p)
        m_db.exec(QStringLiteral("insert into Material_AccountMonth (intAccountYear, intAccountPeriod, dtmBeginDate,"
                                 " intIsPost, intIsThis) values (?, ?, ?, 0, 0)"),
                  {year, p, QDate(year, p, 1)});
}

// With rows present, the months after the last one are added and the mark moves to the first of
// them, whatever today's date is: a last row of 2024/12 adds 2025/1 to 2025/12 and marks 2025/1.
// Calling it again adds another year, as it does not check for an existing mark itself;
// IsThisAccountMonthSet answers that.
bool TDM_Material::EnsureAccountMonths()
{
    // The months and the current mark change together.
    DbTransaction tx(m_db);
    QSqlQuery last = m_db.query(QStringLiteral("select intID, intAccountYear, intAccountPeriod from Material_AccountMonth"
                                               " order by intID desc limit 1"));
    if (last.next()) {
        const int lastId = last.value(0).toInt();
        const int year = last.value(1).toInt();
        const int period = last.value(2).toInt();
        // Releases the select before rows are inserted into the table it reads; its values are
        // already copied.
        last = QSqlQuery();
        AddAccountMonths(year, period);
        // Finds the first added month by its id, which relies on new rows getting larger ids than
        // lastId.
        const QVariant next = m_db.scalar(QStringLiteral("select intID from Material_AccountMonth where intID>?"
                                                         " order by intID limit 1"),
                                          {lastId});
        if (next.isValid()) {
            // Clearing all marks first leaves exactly one, as IsThisAccountMonthSet demands.
            m_db.exec(QStringLiteral("update Material_AccountMonth set intIsThis=0"));
            m_db.exec(QStringLiteral("update Material_AccountMonth set intIsThis=1 where intID=?"), {next});
        }
    } else {
        last = QSqlQuery();
        const QDate today = now().date();
        // An empty table gets the whole current year, so in May all twelve months are added and
        // period 5 is marked. The date comes from the operator's clock.
        AddAccountMonths(today.year(), 0);
        const QVariantList key{today.year(), today.month()};
        if (m_db.scalar(QStringLiteral("select count(*) from Material_AccountMonth where intAccountYear=? and intAccountPeriod=?"),
                        key).toInt() == 1)
            m_db.exec(QStringLiteral("update Material_AccountMonth set intIsThis=1 where intAccountYear=? and intAccountPeriod=?"),
                      key);
    }
    tx.commit();
    return true;
}

// ---- print title --------------------------------------------------------------------

int TDM_Material::GetBillTypeSign(int billType) { return IsInType(billType) ? 1 : -1; }

// Together with IsOutType this splits types 1 to 9 without overlap: 1, 3, 5 and 8 bring stock in,
// the others take it out. For any other number both are false, so one is not simply the opposite
// of the other. A new type has to be added to one of them.
bool TDM_Material::IsInType(int billType)
{
    return billType == BuyIn || billType == TakeStockIn || billType == CustomerBackIn || billType == AllotIn;
}

bool TDM_Material::IsOutType(int billType)
{
    return billType == SaleOut || billType == TakeStockOut || billType == SupplierBackOut || billType == UseOut ||
           billType == AllotOut;
}

QString TDM_Material::BillTypeName(int billType)
{
    // In the order of BillType, shifted by one: UseOut is 7 and reads names[6]. A new type needs
    // its name here and a higher upper bound in the check below.
    static const char *const names[] = {"(采购入库单)", "(销售出库单)", "(盘点入库单)", "(盘点出库单)", "(顾客退货入库单)",
                                        "(退货供应商出库单)", "(领用出库单)", "(调拨入库单)", "(调拨出库单)"};
    if (billType < 1 || billType > 9)
        return {};
    return QString::fromUtf8(names[billType - 1]);
}

// For an unknown type the title is the shop name alone.
QString TDM_Material::GetBillTitle(int billType)
{
    return m_op.ShopName() + BillTypeName(billType);
}

} // namespace quellix
