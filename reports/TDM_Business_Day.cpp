/*
 * Turns one day's totals into numbered figures and stores each as a row of Business_Day, keyed by
 * day and figure number. A refresh passes a group through CalcGroup, which builds a parameter
 * string, and SaveDay, which writes that string in one transaction and may then queue the day's
 * rows for upload. RefreshGroup joins the two, turns exceptions into text and then has the
 * matching pay-mode rows generated. Group 6 is computed from rows already stored, so the groups it
 * draws on must be saved before it.
 */
#include "TDM_Business_Day.h"

#include "IBusinessDaySources.h"
#include "IDayPayModeRows.h"
#include "business/SaleStatusTotals.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IUploadQueue.h"

#include <QMap>

namespace quellix {

namespace {

// The exact dtmDate text that CalcGroup and SaveDay look rows up by. With another format the
// stored rows would not be found and SaveDay would insert a second set.
QString businessDayText(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3.
QString figureText(double v) { return QString::number(v, 'g', 15); }

void putFigure(QString &params, int figure, double value) { Tvx_StrTools::SetParamValueStrict(params, QString::number(figure), figureText(value)); }

} // namespace

TDM_Business_Day::TDM_Business_Day(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, DbLock &lock,
                                   IBusinessDaySources &sources, IUploadQueue *upload, QObject *parent)
    : QObject(parent), m_db(db), m_profile(profile), m_lock(lock), m_sources(sources), m_upload(upload)
{
    // Counted once here, so HadRows tells whether the table held rows at construction, whatever is
    // saved later.
    m_hadRows = m_db.scalar(QStringLiteral("select count(*) from Business_Day "), {}, 0).toInt() > 0;
    m_autoUpload = m_profile.GetValue(801) == QLatin1String("1");
}

void TDM_Business_Day::SetAutoUpload(bool on)
{
    m_profile.SetValue(801, QStringLiteral("Business"), QStringLiteral("AutoUpLoad"), on ? QStringLiteral("1") : QStringLiteral("0"));
    m_autoUpload = on;
}

QString TDM_Business_Day::group1(const QDate &day)
{
    const QMap<QString, double> t = SaleStatusTotals::Compute(m_db, day, day);
    QString params;
    // Pairs a figure number with the name of its total. A name that is absent from the totals
    // yields 0 without an error, so these texts must match the keys exactly. Number 18 is left out
    // because it is derived below.
    static const QList<QPair<int, const char *>> figures = {
        {1, "现金收入"}, {2, "卡内消费"}, {3, "积分消费"}, {4, "次卡消费"}, {5, "优惠券"}, {6, "银行卡"},
        {7, "会员挂账"}, {8, "免单"}, {9, "计次结算账户额"}, {10, "计次结算实收额"}, {11, "应收合计"},
        {12, "优惠金额合计"}, {13, "服务折后合计"}, {14, "产品折后合计"}, {15, "BuyerTotalCount"},
        {16, "Buyer1Count"}, {17, "Buyer2Count"}, {19, "Buyer3Count"}, {39, "赠送消费"}, {40, "指定赠送消费"},
        {41, "指定积分消费"}, {42, "指定附加消费"}, {43, "买套餐充卡金"}, {44, "买套餐充积分"},
        {45, "买套餐送金额"}, {46, "买套餐送附金"}, {47, "销售加积分"}, {48, "套餐折后合计"}};
    for (const auto &f : figures)
        putFigure(params, f.first, t.value(QString::fromUtf8(f.second)));
    // Receivable per bill; a day without bills clears it rather than keeping
    // another day's average.
    const double count = t.value(QStringLiteral("BuyerTotalCount"));
    // For example, 1000 receivable over 4 bills stores 250.
    putFigure(params, 18, count > 0 ? t.value(QStringLiteral("应收合计")) / count : 0.0);
    return params;
}

QString TDM_Business_Day::CalcGroup(int group, const QDate &day)
{
    QString params;
    switch (group) {
    case 1:
        return group1(day);
    case 2: {
        const IBusinessDaySources::MemberTotals t = m_sources.MemberMoneyTotals(day, day);
        putFigure(params, 20, t.paid);
        putFigure(params, 21, t.cash);
        putFigure(params, 22, t.bankCard);
        putFigure(params, 23, t.memberCredit);
        putFigure(params, 24, t.free);
        putFigure(params, 25, t.coupon);
        putFigure(params, 26, t.withdrawals);
        putFigure(params, 36, t.serviceCharges);
        putFigure(params, 37, t.presentMoney);
        putFigure(params, 38, t.presentPoints);
        break;
    }
    case 3: {
        double expense = 0, income = 0;
        // The two results come back by reference, expense first; swapping them would exchange
        // figures 27 and 28.
        m_sources.IncomeExpenseTotals(day, day, expense, income);
        putFigure(params, 27, expense);
        putFigure(params, 28, income);
        break;
    }
    case 4: {
        double cash = 0, bank = 0, free = 0;
        m_sources.CreditRepaymentTotals(day, day, cash, bank, free);
        putFigure(params, 29, cash);
        putFigure(params, 30, bank);
        putFigure(params, 31, free);
        break;
    }
    case 5:
        putFigure(params, 32, m_sources.CustomerReturnTotal(day, day));
        break;
    case 6: {
        // Reads what is stored for the day rather than recalculating it, so the sums use rounded
        // values. A figure without a row counts as 0.
        QMap<int, double> f;
        QSqlQuery q = m_db.query(QStringLiteral("select intItemID, decValue from Business_Day where dtmDate=?"), {businessDayText(day)});
        while (q.next())
            f[q.value(0).toInt()] = q.value(1).toDouble();
        // Cash left over: sales, deposits, income and repayments in cash, less withdrawals,
        // expense and returns. With 500 in figure 1, 300 in 21, 100 in 27 and the rest 0, it gives
        // 700.
        putFigure(params, 33, f[1] + f[21] + f[28] + f[29] - f[26] - f[27] - f[32]);
        putFigure(params, 34, f[6] + f[22] + f[30]);
        // Deposits enter as the whole of figure 20 less the free part in 24, so 21 and 22 are not
        // added again.
        putFigure(params, 35, f[1] + f[2] + f[3] + f[5] + f[6] + f[10] + f[20] + f[28] + f[29] + f[30] - f[24] - f[26] - f[27] - f[32]);
        break;
    }
    // An unknown group gives an empty string, which SaveDay ignores.
    default:
        break;
    }
    return params;
}

void TDM_Business_Day::SaveDay(const QString &figures, const QDate &day)
{
    if (figures.isEmpty())
        return;
    const QString d = businessDayText(day);
    DbTransaction tx(m_db);
    for (const QString &entry : figures.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        const int figure = name.toInt(&ok);
        // Entries whose name is not a positive whole number are skipped; the others are still
        // stored.
        if (!ok || figure <= 0)
            continue;
        bool isNumber = false;
        double value = Tvx_StrTools::GetParamValue(figures, name).toDouble(&isNumber);
        // Text that is not a number is stored as 0, replacing any earlier value.
        value = isNumber ? Money::round(value) : 0.0;
        // An existing row is updated in place, so a figure keeps its intID, the key handed to the
        // upload queue, through repeated refreshes.
        const QVariant id = m_db.scalar(QStringLiteral("select intID from Business_Day where dtmDate=? and intItemID=?"), {d, figure});
        if (id.isValid() && !id.isNull())
            m_db.exec(QStringLiteral("update Business_Day set decValue=? where intID=?"), {value, id});
        else
            m_db.exec(QStringLiteral("insert into Business_Day(dtmDate,intItemID,decValue) values(?,?,?)"), {d, figure, value});
    }
    tx.commit();
    // The settings form writes row 801 itself: its last word counts.
    m_autoUpload = m_profile.GetValue(801) == QLatin1String("1");
    if (m_autoUpload && m_upload) {
        // Takes every row of the day, not just the group saved now, and runs after the commit so
        // that new rows have their ids.
        QSqlQuery q = m_db.query(QStringLiteral("select intID from Business_Day where dtmDate=?"), {d});
        QList<int> ids;
        while (q.next())
            ids.append(q.value(0).toInt());
        // Releases the finished select before Enqueue is called; the ids were collected first for
        // the same reason.
        q = QSqlQuery();
        for (int id : ids)
            m_upload->Enqueue(QStringLiteral("business_day"), QString(), id, 1, false);
    }
}

QString TDM_Business_Day::RefreshGroup(int group, const QDate &day)
{
    QString failure;
    try {
        SaveDay(CalcGroup(group, day), day);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (Log)
            Log(QStringLiteral("刷新经营状况失败：[%1] %2").arg(QString::fromLatin1(typeid(e).name()), failure));
    }
    // Reached after a failed group too: the pay-mode rows are attempted regardless of whether the
    // figures were stored.
    if (!m_payModeRows)
        return failure;
    // Translates the group into the generator's mode: 1 to 1, 2 to 2, 4 to 3 and 6 to 10. Groups 3
    // and 5 have no such rows and end here.
    const int mode = group == 1 ? 1 : group == 2 ? 2 : group == 4 ? 3 : group == 6 ? 10 : 0;
    if (!mode)
        return failure;
    try {
        // The range is half open, from midnight of the day up to but excluding the next midnight.
        m_payModeRows->GenerateDayBusinessTotal(mode, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
    } catch (const std::exception &e) {
        // Logged where it failed; the rows it wrote so far stay.
        if (!failure.isEmpty())
            failure += QStringLiteral("；");
        failure += QString::fromUtf8(e.what());
    }
    return failure;
}

void TDM_Business_Day::RefreshQueuedGroup(int group, const QDate &day)
{
    if (group < 1 || group > 6)
        return;
    // Held until the method returns, covering both the figures and the pay-mode rows. RefreshGroup
    // and RefreshDay do not take this lock themselves.
    DbLockGuard guard(m_lock, QStringLiteral("日经营状况刷新数据：") + QString::number(group));
    RefreshGroup(group, day);
}

QStringList TDM_Business_Day::RefreshDay(const QDate &day)
{
    QStringList failures;
    // Ascending order matters, since 6 sums what the earlier groups stored. A failed group does
    // not stop the loop, so 6 may then work with that group's previous figures.
    for (int group = 1; group <= 6; ++group) {
        const QString failure = RefreshGroup(group, day);
        if (!failure.isEmpty())
            failures.append(failure);
    }
    return failures;
}

void TDM_Business_Day::PostQueuedGroup(int group, const QDate &day)
{
    // Returns before the refresh has run, even when called on the object's own thread. Group and
    // day are captured by value because the caller's variables may be gone by then, and a call
    // still pending when this object is destroyed is dropped.
    QMetaObject::invokeMethod(this, [this, group, day] { RefreshQueuedGroup(group, day); }, Qt::QueuedConnection);
}

} // namespace quellix
