#include "TDataClearing.h"

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"

#include <QEventLoop>
#include <QObject>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>

#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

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

void TDataClearing::ForBillBatches(DbConnection &db, const QString &billIds, const QDateTime &cut,
                                   const std::function<void(qint64 after, qint64 upTo)> &batch)
{
    // Each step names a run of the bills' keys, so a delete walks its index
    // over that run only and no step grows with the whole history.
    const QString next = QStringLiteral("select max(intID) from (") + billIds
                         + QStringLiteral(" and intID>? order by intID limit %1)").arg(kBatchBills);
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const QVariant upTo = db.scalar(next, {cut, after});
        if (upTo.isNull())
            return;
        batch(after, upTo.toLongLong());
        after = upTo.toLongLong();
    }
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

    // The cut runs on a thread of its own over a connection of that thread,
    // in one transaction, while this thread's events turn: the window paints
    // and shows the progress. What only the modules can read on this
    // thread's connection (the last additional number, each product's
    // balance) is read here, while the cut's transaction holds every other
    // writer out, the balances one product per turn of the loop.
    const QString addCode = m_sale->GetLastAddCode();
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool balancesRead = false;
        bool abandoned = false;
        QList<IStockClearing::Balance> balances;
    };
    Shared shared;
    QObject here;
    QEventLoop loop;
    std::exception_ptr failure;
    std::exception_ptr readFailure;
    const auto post = [&here](std::function<void()> f) { QMetaObject::invokeMethod(&here, std::move(f), Qt::QueuedConnection); };
    // Asked by the cut with the products to balance; answers on this thread.
    std::function<void(QList<int>, int)> readBalance = [&](QList<int> products, int at) {
        try {
            if (at < products.size()) {
                const IStockClearing::Balance b = m_stock->GetProductBalance(products[at], cut);
                {
                    std::lock_guard<std::mutex> lock(shared.mutex);
                    shared.balances.append(b);
                }
                QTimer::singleShot(0, &here, [&readBalance, products, at] { readBalance(products, at + 1); });
                return;
            }
        } catch (...) {
            readFailure = std::current_exception();
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.abandoned = true;
            shared.changed.notify_all();
            return;
        }
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.balancesRead = true;
        shared.changed.notify_all();
    };
    const DbSettings settings = m_db.settings();
    std::thread worker([&] {
        try {
            DbConnection &db = DbConnection::forCurrentThread(settings);
            cutOn(db, cut, addCode, post, [&](const QList<int> &products) {
                post([&readBalance, products] { readBalance(products, 0); });
                std::unique_lock<std::mutex> lock(shared.mutex);
                shared.changed.wait(lock, [&shared] { return shared.balancesRead || shared.abandoned; });
                if (shared.abandoned)
                    throw Exception(QString());
                return shared.balances;
            });
        } catch (...) {
            failure = std::current_exception();
        }
        DbConnection::dropForCurrentThread(settings.databaseFile);
        post([&loop] { loop.quit(); });
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (readFailure)
        std::rethrow_exception(readFailure);
    if (failure)
        std::rethrow_exception(failure);
    status(QStringLiteral("数据截断完成!"));
}

void TDataClearing::cutOn(DbConnection &db, const QDateTime &cut, const QString &addCode,
                          const std::function<void(std::function<void()>)> &post,
                          const std::function<QList<IStockClearing::Balance>(const QList<int> &)> &balancesOf) const
{
    const auto say = [&post, this](const QString &text) { post([this, text] { status(text); }); };
    const auto saleStep = [&post, this](int position) { post([this, position] { saleAt(position); }); };
    const auto materialStep = [&post, this](int position, int maximum) {
        post([this, position, maximum] { materialAt(position, maximum); });
    };
    DbTransaction tx(db);

    saleStep(0);
    const QString lastSale = db.scalar(QStringLiteral("select vhrBillCode from Sale_Bill where dtmFillDate<=?"
                                                      " order by intID desc limit 1"),
                                       {cut}).toString();
    if (!lastSale.isEmpty())
        m_sale->SetBillNumberingBase(db, lastSale, addCode, cut);
    saleStep(1);
    say(QStringLiteral("前台收银 生成单据期初数据!"));

    const QString bills = QStringLiteral("select intID from Sale_Bill where dtmFillDate<=?");
    const QString billsOfBatch = QStringLiteral("select intID from Sale_Bill where intID>? and intID<=? and dtmFillDate<=?");
    const auto eachBatch = [&](const QString &sql) {
        ForBillBatches(db, bills, cut, [&](qint64 after, qint64 upTo) { db.exec(sql, {after, upTo, cut}); });
    };
    // Only the payment lines of sale bills: deposit and repayment lines stay.
    eachBatch(QStringLiteral("delete from Sale_BillPayDetails where intType=1 and intBillID in (") + billsOfBatch
              + QLatin1Char(')'));
    saleStep(2);
    say(QStringLiteral("前台收银 截断支付数据!"));

    eachBatch(QStringLiteral("delete from Sale_EntryEmployee where intSaleEntryID in"
                             " (select intID from Sale_BillEntry where intBillID in (")
              + billsOfBatch + QStringLiteral("))"));
    saleStep(3);
    say(QStringLiteral("前台收银 截断服务员工数据!"));

    eachBatch(QStringLiteral("delete from Sale_BillEntry where intBillID in (") + billsOfBatch + QLatin1Char(')'));
    saleStep(4);
    say(QStringLiteral("前台收银 截断明细数据!"));

    // The bills last: the walk above found them by their own dates.
    ForBillBatches(db, bills, cut, [&](qint64 after, qint64 upTo) {
        db.exec(QStringLiteral("delete from Sale_Bill where intID>? and intID<=? and dtmFillDate<=?"), {after, upTo, cut});
    });
    saleStep(5);
    say(QStringLiteral("前台收银 截断单据数据!"));

    QList<int> products;
    {
        QSqlQuery q = db.query(QStringLiteral("select distinct b.intMaterialID from Material_Bill a"
                                              " join Material_BillEntry b on a.intID=b.intBillID"
                                              " where a.dtmBillDate<=? and b.intMaterialID is not null"),
                               {cut});
        while (q.next())
            products.append(q.value(0).toInt());
    }
    const int maximum = int(products.size()) + 2;
    materialStep(0, maximum);
    const QList<IStockClearing::Balance> balances = products.isEmpty() ? QList<IStockClearing::Balance>() : balancesOf(products);
    int position = 0;
    for (int i = 0; i < products.size(); ++i) {
        m_stock->SetProductOpeningBalance(db, products[i], balances.value(i), cut);
        materialStep(++position, maximum);
        say(QStringLiteral("进销存 生成产品期初数据!"));
    }

    const QString lastStock = db.scalar(QStringLiteral("select vhrBillCode from Material_Bill where dtmBillDate<=?"
                                                       " order by intID desc limit 1"),
                                        {cut}).toString();
    if (!lastStock.isEmpty())
        m_stock->SetBillAccountStart(db, lastStock, cut);
    materialStep(++position, maximum);
    say(QStringLiteral("进销存 生成单据期初数据!"));

    m_stock->ClearBillsBefore(db, cut);
    materialStep(maximum, maximum);
    say(QStringLiteral("进销存 截断数据!"));

    tx.commit();
}

} // namespace quellix
