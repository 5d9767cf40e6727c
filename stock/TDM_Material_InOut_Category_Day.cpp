/*
 * Keeps one summary row per product and day and hands changed rows to an upload queue. A refresh
 * sets the stored figures of the range to zero, sums the bills again over them and looks up
 * missing server keys, all in one transaction under the shared lock. Both writes set intUpload to
 * 0, and that flag is the link to the upload: PrepareUpload collects such rows before a sweep, and
 * MarkUploaded sets the flag to 1 once a row is queued. StartUpload has to run before anything can
 * be queued, while refreshing works without it. Rows without a server key stay behind until one is
 * found.
 */
#include "TDM_Material_InOut_Category_Day.h"

#include "MaterialReports.h"
#include "MaterialSettings.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/ProfileSetting.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "core/common/ITableUpdateRecords.h"

#include <QSqlQuery>
#include <QStringList>

namespace quellix {

namespace {

// Serves both as the tag of the database lock and as the prefix of the log text.
const QString kRefreshLockTag = QStringLiteral("刷新库存日上下帐明细");
const QString kDayTable = QStringLiteral("Material_InOut_Category_Day");
// The intTableID by which both key look-ups find a product; the upsert and GlobalKeyOfProduct must
// agree on it.
constexpr int kProductKeyTable = 46;

// The pair of columns of each bill type, in type order 1-9.
const char *const kTypeColumns[] = {"BuyIn", "SaleOut", "CheckIn", "CheckOut", "BuyerBackIn",
                                    "CompanyBackOut", "UseOut", "AllotIn", "AllotOut"};

// The order is binding: upsertSql uses this list for its insert columns and writes its select
// expressions in the same sequence, nine pairs of amount and money and then eight sums. A column
// added here needs its expression at the same place there. Refresh takes the list too, to know
// what to set to zero.
QStringList figureColumns()
{
    QStringList columns;
    for (const char *type : kTypeColumns)
        columns << QStringLiteral("dec%1Amount").arg(QLatin1String(type)) << QStringLiteral("dec%1Money").arg(QLatin1String(type));
    columns << QStringLiteral("decSaleOutCost") << QStringLiteral("decSaleOutProfit") << QStringLiteral("decTotalInAmount")
            << QStringLiteral("decTotalInMoney") << QStringLiteral("decTotalOutAmount") << QStringLiteral("decTotalOutMoney")
            << QStringLiteral("decTotalAmount") << QStringLiteral("decTotalMoney");
    return columns;
}

// The figures of every product and day of a range, summed in the database
// from the valid audited lines. Bills whose intBackOut is null are left out
// as the bill lists leave them out. A sale line's cost is what it took from
// its batches, each at its own price per base unit, as the in/out summary
// costs it; a shortage has no cost.
QString upsertSql(const QString &productFilter)
{
    QString sums;
    // SQLite's total() gives 0.0 where sum() would give null, so a type without movement on the
    // day stores a zero.
    for (int type = 1; type <= 9; ++type)
        sums += QStringLiteral(", total(case when x.t=%1 then x.amt end), total(case when x.t=%1 then x.tot end)").arg(type);
    QString updates;
    const QStringList stockColumns{QStringLiteral("intGlobalKeyID"), QStringLiteral("decStock"), QStringLiteral("decCostPrice"),
                                   QStringLiteral("decStockMoney")};
    // On a conflict these columns are overwritten too, intUpload with 0, so a row already uploaded
    // is sent again. The key is replaced by what the key map says now, possibly 0, which
    // fillGlobalKeys then tries to mend.
    for (const QString &c : stockColumns + figureColumns() + QStringList{QStringLiteral("intUpload")})
        updates += (updates.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral("=excluded.") + c;
    // The conflict clause needs a unique index on day and product. The "where 1" keeps SQLite from
    // reading "on conflict" as the condition of the join. Lines other than sales have a null cost,
    // which total() skips: a sale of 100 that cost 60 gives a profit of 40. The last arg call
    // fills %3 to %6 in one pass, so a percent sign inside one piece is not taken for a marker.
    return QStringLiteral(
               "insert into Material_InOut_Category_Day (dtmDate, intMaterialID, intGlobalKeyID, decStock, decCostPrice,"
               " decStockMoney, %1, intUpload)"
               " select x.d, x.m, ifnull((select k.intGlobalKey from Sys_GlobalKeyCorrRecords k where k.intTableID=%2"
               " and k.intLocalKey=x.m limit 1), 0), ifnull(p.decTotalAmount, 0), ifnull(p.decCostPrice, 0),"
               " ifnull(p.decTotalMoney, 0)%3,"
               " total(x.cost), total(case when x.t=2 then x.tot end) - total(x.cost),"
               " total(case when x.t in (1,3,5,8) then x.amt end), total(case when x.t in (1,3,5,8) then x.tot end),"
               " total(case when x.t in (2,4,6,7,9) then x.amt end), total(case when x.t in (2,4,6,7,9) then x.tot end),"
               " total(x.amt), total(x.tot), 0"
               " from (select date(a.dtmBillDate) as d, b.intMaterialID as m, a.intBillType as t, b.decAmount as amt,"
               " b.decTotal as tot, case when a.intBillType=2 then %6 end as cost"
               " from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID"
               " where a.dtmBillDate>=? and a.dtmBillDate<? and a.intBackOut<>1 and a.intIsAudit=1"
               " and b.intMaterialID>0%4) x"
               " left join ProductItem p on p.intID=x.m where 1 group by x.d, x.m"
               " on conflict(dtmDate, intMaterialID) do update set %5")
        .arg(figureColumns().join(QStringLiteral(", ")))
        .arg(kProductKeyTable)
        .arg(sums, productFilter, updates, MaterialReports::OutLineCostSql(QStringLiteral("b")));
}

// " and <column> in (?,?,...)" for a list of ids, bound one by one.
QString inList(const QString &column, const QList<int> &ids, QVariantList &params)
{
    // No ids means no condition, and so every product.
    if (ids.isEmpty())
        return QString();
    QStringList marks;
    QList<int> seen;
    for (int id : ids) {
        // Ids 7, 9, 7 give two marks and the values 7 and 9. The values go to the end of params,
        // so the marks before this condition must already have theirs in the list.
        if (seen.contains(id))
            continue;
        seen.append(id);
        marks << QStringLiteral("?");
        params.append(id);
    }
    return QStringLiteral(" and ") + column + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The same form that SQLite's date() returns, so days compare correctly as text and the upsert
// meets the rows stored earlier.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

TDM_Material_InOut_Category_Day::TDM_Material_InOut_Category_Day(DbSettings settings, DbLock &lock, Host *host)
    : m_settings(std::move(settings)), m_lock(lock), m_host(host)
{
}

// Defined here because the header merely declares ITableUpdateRecords, and the unique_ptr needs
// the full type to delete it.
TDM_Material_InOut_Category_Day::~TDM_Material_InOut_Category_Day() = default;

void TDM_Material_InOut_Category_Day::Refresh(DbConnection &db, const QDate &from, const QDate &to, const QList<int> &products)
{
    if (!from.isValid() || !to.isValid() || from <= QDate(100, 1, 1) || to < from)
        return;
    QList<int> valid;
    for (int id : products)
        if (id > 0)
            valid.append(id);
    // A list such as 0, -3 leaves nothing valid. Going on would pass an empty list, which stands
    // for all products, so the call ends here.
    if (!products.isEmpty() && valid.isEmpty())
        return;
    // The guard is declared before the transaction and so is released after it; the next holder of
    // the lock finds the rows committed or rolled back.
    DbLockGuard guard(m_lock, kRefreshLockTag);
    DbTransaction tx(db);
    // A day whose movements were all voided keeps its row with zeros, so
    // the server hears of the void too.
    QVariantList zeroParams{dayText(from), dayText(to)};
    QString zeros;
    for (const QString &c : figureColumns())
        zeros += c + QStringLiteral("=0, ");
    db.exec(QStringLiteral("update Material_InOut_Category_Day set ") + zeros +
                QStringLiteral("intUpload=0 where dtmDate>=? and dtmDate<=?") + inList(QStringLiteral("intMaterialID"), valid, zeroParams),
            zeroParams);
    // The end is the day after, exclusive, as bill dates carry a time: for 2024-03-01 alone the
    // range runs to before 2024-03-02 and takes in a bill of 17:30. The zeroing above compares
    // plain days and can include the last one directly.
    QVariantList params{dayText(from), dayText(to.addDays(1))};
    // The unary plus keeps SQLite off the product index: a product's lines
    // span its whole history, the days asked for are a few, so the lines
    // are reached from the bills of those days.
    const QString filter = inList(QStringLiteral("+b.intMaterialID"), valid, params);
    db.exec(upsertSql(filter), params);
    // Any product upload this leads to takes place while the lock and the transaction are still
    // held.
    fillGlobalKeys(db, from, to);
    tx.commit();
}

int TDM_Material_InOut_Category_Day::GlobalKeyOfProduct(DbConnection &db, int productId)
{
    const int key = db.scalar(QStringLiteral("select intGlobalKey from Sys_GlobalKeyCorrRecords where intTableID=?"
                                             " and intLocalKey=? limit 1"),
                              {kProductKeyTable, productId})
                        .toInt();
    if (key > 0 || !m_host)
        return key;
    // A failed upload ends here as a log entry. Passed on, it would roll back the figures of the
    // whole refresh for want of a key.
    try {
        return m_host->UploadProductNow(productId);
    } catch (const Exception &e) {
        // The row waits with key 0 and is not uploaded until a key is known.
        m_host->Log(kRefreshLockTag + QLatin1Char(':') + e.message());
        return 0;
    }
}

void TDM_Material_InOut_Category_Day::fillGlobalKeys(DbConnection &db, const QDate &from, const QDate &to)
{
    if (!m_host)
        return;
    // The products are gathered first, since the loop updates the very table they are read from.
    // The range alone selects them, so keyless rows of products outside the refresh are tried as
    // well.
    QList<int> keyless;
    {
        QSqlQuery q = db.query(QStringLiteral("select distinct intMaterialID from Material_InOut_Category_Day"
                                              " where dtmDate>=? and dtmDate<=? and ifnull(intGlobalKeyID, 0)<=0"),
                               {dayText(from), dayText(to)});
        while (q.next())
            keyless.append(q.value(0).toInt());
    }
    for (int product : std::as_const(keyless)) {
        const int key = GlobalKeyOfProduct(db, product);
        // Not limited to the range: a key found now goes to all keyless rows of the product,
        // whatever their day.
        if (key > 0)
            db.exec(QStringLiteral("update Material_InOut_Category_Day set intGlobalKeyID=? where intMaterialID=?"
                                   " and ifnull(intGlobalKeyID, 0)<=0"),
                    {key, product});
    }
}

// ---- upload ------------------------------------------------------------------------

bool TDM_Material_InOut_Category_Day::GetAutoUpload(DbConnection &db) const
{
    TDM_Model_BasicData_SystemProfile profile(db);
    return ProfileSettings::ReadBool(profile, MaterialSettings::InOut_Day_AutoUpLoad);
}

void TDM_Material_InOut_Category_Day::SetAutoUpload(DbConnection &db, bool on)
{
    TDM_Model_BasicData_SystemProfile profile(db);
    ProfileSettings::WriteBool(profile, MaterialSettings::InOut_Day_AutoUpLoad, on);
    if (m_upload)
        m_upload->SetUploadEnabled(on);
}

const QString &TDM_Material_InOut_Category_Day::UploadTable() { return kDayTable; }

void TDM_Material_InOut_Category_Day::StartUpload(std::unique_ptr<ITableUpdateRecords> records)
{
    // The queue is used at once, so records must not be null. The callbacks hold this object,
    // which owns the queue, and take the connection of whichever thread runs them instead of
    // keeping one.
    m_upload = std::move(records);
    m_upload->SetBeforeSweep([this](int) { PrepareUpload(DbConnection::forCurrentThread(m_settings)); });
    m_upload->SetRowQueued([this](int rowId) { MarkUploaded(DbConnection::forCurrentThread(m_settings), rowId); });
    if (m_host)
        m_upload->SetLog([host = m_host](const QString &text) { host->Log(text); });
}

void TDM_Material_InOut_Category_Day::PrepareUpload(DbConnection &db)
{
    struct Row
    {
        int id;
        int product;
        int key;
    };
    QList<Row> rows;
    {
        QSqlQuery q = db.query(QStringLiteral("select intID, intMaterialID, ifnull(intGlobalKeyID, 0) from Material_InOut_Category_Day"
                                              " where intUpload=0 order by intID"));
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    }
    // Read once for the whole sweep. Keys are looked up and stored even while the setting is off.
    const bool on = GetAutoUpload(db);
    QHash<int, int> keys;
    for (Row &row : rows) {
        if (row.key <= 0) {
            // A failure is remembered as 0 as well, so a product with thirty keyless days costs
            // one upload attempt per sweep and not thirty.
            if (!keys.contains(row.product))
                keys.insert(row.product, GlobalKeyOfProduct(db, row.product));
            row.key = keys.value(row.product);
            if (row.key > 0)
                db.exec(QStringLiteral("update Material_InOut_Category_Day set intGlobalKeyID=? where intID=?"), {row.key, row.id});
        }
        // The row keeps intUpload 0 and comes up again at the next sweep.
        if (row.key <= 0)
            continue;
        // The timer follows the setting the settings form may have changed.
        if (m_upload && m_upload->UploadEnabled() != on)
            m_upload->SetUploadEnabledLater(on);
        if (on && m_upload)
            m_upload->MarkChanged(row.id);
    }
}

bool TDM_Material_InOut_Category_Day::MarkUploaded(DbConnection &db, int rowId)
{
    // The call returns the number of rows changed; 0 means that the row has gone in the meantime.
    return db.exec(QStringLiteral("update Material_InOut_Category_Day set intUpload=1 where intID=?"), {rowId}) == 1;
}

} // namespace quellix
