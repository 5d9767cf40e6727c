#include "TDataClearing.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>
#include <QStringList>

namespace quellix {

TDataClearing::TDataClearing(DbConnection &db, DbLock &lock, ISaleClearing *sale, IStockClearing *stock)
    : m_db(db),
      m_lock(lock),
      m_sale(sale),
      m_stock(stock)
{
}

QString TDataClearing::ProposedBackupPath(const QString &backupFolder, const QDateTime &businessTime, bool zipped)
{
    QString folder = backupFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Cut_") + businessTime.toString(QStringLiteral("yyyyMMdd_HHmm")) +
           (zipped ? QStringLiteral(".mdbbkz") : QStringLiteral(".mdbbak"));
}

QString TDataClearing::MissingPartsText() const
{
    QStringList missing;
    if (!m_sale || !m_sale->IsProvided())
        missing << QStringLiteral("前台收银数据");
    if (!m_stock || !m_stock->IsProvided())
        missing << QStringLiteral("进 销 存数据");
    if (missing.isEmpty())
        return {};
    return QStringLiteral("%1的截断功能尚未提供，不能截断数据，数据没有任何改变。").arg(missing.join(QStringLiteral("和")));
}

void TDataClearing::status(const QString &text) const
{
    if (OnStatus)
        OnStatus(text);
}

void TDataClearing::saleAt(int position) const
{
    if (OnSaleProgress)
        OnSaleProgress(position, 5);
}

void TDataClearing::materialAt(int position, int maximum) const
{
    if (OnMaterialProgress)
        OnMaterialProgress(position, maximum);
}

void TDataClearing::CutData(const QDateTime &cut)
{
    // Deleting bills by halves would leave payments without bills or stock
    // without its opening balance: the whole cut is one transaction, and the
    // lock keeps the upload and other workers out while it runs.
    // Without the sale module numbering could not go on after the cut, and
    // without the stock module the stock would lose its balances. Start-up
    // refuses to run without them; a graph built without them refuses here.
    if (const QString missing = MissingPartsText(); !missing.isEmpty())
        throw Exception(missing);
    DbLockGuard guard(m_lock, QStringLiteral("CutData"));
    DbTransaction tx(m_db);

    saleAt(0);
    const QString lastSale = m_db.scalar(QStringLiteral("select vhrBillCode from Sale_Bill where dtmFillDate<=?"
                                                        " order by intID desc limit 1"),
                                         {cut}).toString();
    if (!lastSale.isEmpty())
        m_sale->SetBillNumberingBase(lastSale, m_sale->GetLastAddCode(), cut);
    saleAt(1);
    status(QStringLiteral("前台收银 生成单据期初数据!"));

    // Only the payment lines of sale bills: deposit and repayment lines stay.
    m_db.exec(QStringLiteral("delete from Sale_BillPayDetails where intType=1 and intBillID in"
                             " (select intID from Sale_Bill where dtmFillDate<=?)"),
              {cut});
    saleAt(2);
    status(QStringLiteral("前台收银 截断支付数据!"));

    m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleEntryID in"
                             " (select b.intID from Sale_Bill a join Sale_BillEntry b"
                             " on a.intID=b.intBillID where a.dtmFillDate<=?)"),
              {cut});
    saleAt(3);
    status(QStringLiteral("前台收银 截断服务员工数据!"));

    m_db.exec(QStringLiteral("delete from Sale_BillEntry where intBillID in"
                             " (select intID from Sale_Bill where dtmFillDate<=?)"),
              {cut});
    saleAt(4);
    status(QStringLiteral("前台收银 截断明细数据!"));

    m_db.exec(QStringLiteral("delete from Sale_Bill where dtmFillDate<=?"), {cut});
    saleAt(5);
    status(QStringLiteral("前台收银 截断单据数据!"));

    QList<int> products;
    {
        QSqlQuery q = m_db.query(QStringLiteral("select distinct b.intMaterialID from Material_Bill a"
                                                " join Material_BillEntry b on a.intID=b.intBillID"
                                                " where a.dtmBillDate<=? and b.intMaterialID is not null"),
                                 {cut});
        while (q.next())
            products.append(q.value(0).toInt());
    }
    const int maximum = int(products.size()) + 2;
    materialAt(0, maximum);
    int position = 0;
    for (int id : std::as_const(products)) {
        m_stock->SetProductOpeningBalance(id, m_stock->GetProductBalance(id, cut), cut);
        materialAt(++position, maximum);
        status(QStringLiteral("进销存 生成产品期初数据!"));
    }

    const QString lastStock = m_db.scalar(QStringLiteral("select vhrBillCode from Material_Bill where dtmBillDate<=?"
                                                         " order by intID desc limit 1"),
                                          {cut}).toString();
    if (!lastStock.isEmpty())
        m_stock->SetBillAccountStart(lastStock, cut);
    materialAt(++position, maximum);
    status(QStringLiteral("进销存 生成单据期初数据!"));

    m_stock->ClearBillsBefore(cut);
    materialAt(maximum, maximum);
    status(QStringLiteral("进销存 截断数据!"));

    tx.commit();
    status(QStringLiteral("数据截断完成!"));
}

} // namespace quellix
