#include "TDM_Business_Day.h"

#include "IBusinessDaySources.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IUploadQueue.h"

#include <QMap>

namespace quellix {

namespace {

QString businessDayText(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

QString figureText(double v) { return QString::number(v, 'g', 15); }

void putFigure(QString &params, int figure, double value) { Tvx_StrTools::SetParamValueStrict(params, QString::number(figure), figureText(value)); }

// The settled bills of one day as the figures count them: not voided (an
// empty mark does not count either), settled, dated that day.
const char *const kFigureDayBills = "select * from Sale_Bill where intBackOut<>1 and intIsAccount=1 and ifnull(dtmFillDate,'')<>'' "
                              "and date(dtmFillDate)=?";

} // namespace

TDM_Business_Day::TDM_Business_Day(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, DbLock &lock,
                                   IBusinessDaySources &sources, IUploadQueue *upload, QObject *parent)
    : QObject(parent), m_db(db), m_profile(profile), m_lock(lock), m_sources(sources), m_upload(upload)
{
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
    const QString bills = QString::fromLatin1(kFigureDayBills);
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    QString params;
    // Payment lines of the day's bills.
    {
        QSqlQuery q = m_db.query(
            QStringLiteral("select "
                           "sum(case when p.intPayMode=1 then ifnull(p.decPayMoney,0) else 0 end) as 现金收入,"
                           "sum(case when p.intPayMode=2 then ifnull(p.decPayMoney,0) else 0 end) as 卡内消费,"
                           "sum(case when p.intPayMode=3 then ifnull(p.decCentDesc,0) else 0 end) as 积分消费,"
                           "sum(case when p.intPayMode=4 then ifnull(p.intPayTime,0) else 0 end) as 次卡消费,"
                           "sum(case when p.intPayMode=5 then ifnull(p.decPayMoney,0) else 0 end) as 优惠券,"
                           "sum(case when p.intPayMode=6 then ifnull(p.decPayMoney,0) else 0 end) as 银行卡,"
                           "sum(case when p.intPayMode=10 then ifnull(p.decPayMoney,0) else 0 end) as 会员挂账,"
                           "sum(case when p.intPayMode=8 then ifnull(p.decPayMoney,0) else 0 end) as 免单,"
                           "sum(case when p.intPayMode=7 then ifnull(p.decPayMoney,0) else 0 end) as 计次结算账户额,"
                           "sum(case when p.intPayMode=7 then ifnull(p.decRealMoney,0) else 0 end) as 计次结算实收额,"
                           "sum(case when p.intPayMode=11 then ifnull(p.decPayMoney,0) else 0 end) as 赠送消费,"
                           "sum(ifnull(p.decAddCent,0)) as 销售加积分 "
                           "from Sale_BillPayDetails p join (%1) b on b.intID=p.intBillID where ifnull(p.intType,1)=1")
                .arg(bills),
            {d});
        q.next();
        const int figures[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 39, 47};
        for (int i = 0; i < 12; ++i)
            putFigure(params, figures[i], q.value(i).toDouble());
    }
    double receivable = 0, count = 0;
    {
        QSqlQuery q = m_db.query(
            QStringLiteral("select sum(case when ifnull(intParentBillID,0)<>0 then 0 else ifnull(decAccountReceivable,0) end) as 应收合计,"
                           "sum(case when ifnull(intParentBillID,0)<>0 then 0 else ifnull(decPreferentialMoney,0) end) as 优惠金额合计,"
                           "count(*) as BuyerTotalCount, sum(intBuyerSex=1) as Buyer1Count, sum(intBuyerSex=2) as Buyer2Count, "
                           "sum(intBuyerType=3) as Buyer3Count from (%1)")
                .arg(bills),
            {d});
        q.next();
        receivable = q.value(0).toDouble();
        count = q.value(2).toDouble();
        putFigure(params, 11, receivable);
        putFigure(params, 12, q.value(1).toDouble());
        putFigure(params, 15, count);
        putFigure(params, 16, q.value(3).toDouble());
        putFigure(params, 17, q.value(4).toDouble());
        putFigure(params, 19, q.value(5).toDouble());
    }
    // Receivable per bill; a day without bills clears it rather than keeping
    // another day's average.
    putFigure(params, 18, count > 0 ? receivable / count : 0.0);
    {
        QSqlQuery q = m_db.query(
            QStringLiteral("select sum(case when l.intItemType=1 then ifnull(l.decDiscountTotal,0) else 0 end) as 服务折后合计,"
                           "sum(case when l.intItemType=2 then ifnull(l.decDiscountTotal,0) else 0 end) as 产品折后合计,"
                           "sum(case when ifnull(l.intBuyPackageID,0)>0 then ifnull(l.decDiscountTotal,0) else 0 end) as 套餐折后合计 "
                           "from Sale_BillEntry l join (%1) b on b.intID=l.intBillID")
                .arg(bills),
            {d});
        q.next();
        putFigure(params, 13, q.value(0).toDouble());
        putFigure(params, 14, q.value(1).toDouble());
        putFigure(params, 48, q.value(2).toDouble());
    }
    {
        QSqlQuery q = m_db.query(
            QStringLiteral("select sum(case when t.intAccountCate=5 then ifnull(t.decPayMoney,0) else 0 end) as 指定赠送消费,"
                           "sum(case when t.intAccountCate=3 then ifnull(t.decPayMoney,0) else 0 end) as 指定积分消费,"
                           "sum(case when t.intAccountCate=7 then ifnull(t.decPayMoney,0) else 0 end) as 指定附加消费 "
                           "from Sale_PayItemTimeDetails t join Sale_BillPayDetails p on p.intID=t.intPayDetailID "
                           "join (%1) b on b.intID=p.intBillID where ifnull(p.intType,1)=1 and p.intPayMode=7")
                .arg(bills),
            {d});
        q.next();
        putFigure(params, 40, q.value(0).toDouble());
        putFigure(params, 41, q.value(1).toDouble());
        putFigure(params, 42, q.value(2).toDouble());
    }
    {
        QSqlQuery q = m_db.query(
            QStringLiteral("select sum(case when i.intType=2 and i.intItemID=0 then ifnull(i.decMoney,0) else 0 end) as 买套餐充卡金,"
                           "sum(case when i.intType=3 and i.intItemID=-1 then ifnull(i.decMoney,0) else 0 end) as 买套餐充积分,"
                           "sum(case when i.intType=3 and i.intItemID=-2 then ifnull(i.decMoney,0) else 0 end) as 买套餐送金额,"
                           "sum(case when i.intType=3 and i.intItemID>0 then ifnull(i.decMoney,0) else 0 end) as 买套餐送附金 "
                           "from Sale_PackageInnerItems i join Sale_BillEntry l on l.intID=i.intSaleEntryID "
                           "join (%1) b on b.intID=l.intBillID")
                .arg(bills),
            {d});
        q.next();
        for (int i = 0; i < 4; ++i)
            putFigure(params, 43 + i, q.value(i).toDouble());
    }
    return params;
}

QString TDM_Business_Day::CalcGroup(int group, const QDate &day)
{
    QString params;
    switch (group) {
    case 1:
        return group1(day);
    case 2: {
        const IBusinessDaySources::MemberTotals t = m_sources.MemberMoneyTotals(day);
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
        m_sources.IncomeExpenseTotals(day, expense, income);
        putFigure(params, 27, expense);
        putFigure(params, 28, income);
        break;
    }
    case 4: {
        double cash = 0, bank = 0, free = 0;
        m_sources.CreditRepaymentTotals(day, cash, bank, free);
        putFigure(params, 29, cash);
        putFigure(params, 30, bank);
        putFigure(params, 31, free);
        break;
    }
    case 5:
        putFigure(params, 32, m_sources.CustomerReturnTotal(day));
        break;
    case 6: {
        QMap<int, double> f;
        QSqlQuery q = m_db.query(QStringLiteral("select intItemID, decValue from Business_Day where dtmDate=?"), {businessDayText(day)});
        while (q.next())
            f[q.value(0).toInt()] = q.value(1).toDouble();
        putFigure(params, 33, f[1] + f[21] + f[28] + f[29] - f[26] - f[27] - f[32]);
        putFigure(params, 34, f[6] + f[22] + f[30]);
        putFigure(params, 35, f[1] + f[2] + f[3] + f[5] + f[6] + f[10] + f[20] + f[28] + f[29] + f[30] - f[24] - f[26] - f[27] - f[32]);
        break;
    }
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
        if (!ok || figure <= 0)
            continue;
        bool isNumber = false;
        double value = Tvx_StrTools::GetParamValue(figures, name).toDouble(&isNumber);
        value = isNumber ? Money::round(value) : 0.0;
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
        QSqlQuery q = m_db.query(QStringLiteral("select intID from Business_Day where dtmDate=?"), {d});
        QList<int> ids;
        while (q.next())
            ids.append(q.value(0).toInt());
        q = QSqlQuery();
        for (int id : ids)
            m_upload->Enqueue(QStringLiteral("business_day"), QString(), id, 1, false);
    }
}

void TDM_Business_Day::RefreshGroup(int group, const QDate &day)
{
    try {
        SaveDay(CalcGroup(group, day), day);
    } catch (const std::exception &e) {
        if (Log)
            Log(QStringLiteral("刷新经营状况失败：[%1] %2").arg(QString::fromLatin1(typeid(e).name()), QString::fromUtf8(e.what())));
    }
    if (!OnGeneratePayModeRows)
        return;
    const int mode = group == 1 ? 1 : group == 2 ? 2 : group == 4 ? 3 : group == 6 ? 10 : 0;
    if (mode)
        OnGeneratePayModeRows(mode, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
}

void TDM_Business_Day::RefreshQueuedGroup(int group, const QDate &day)
{
    if (group < 1 || group > 6)
        return;
    DbLockGuard guard(m_lock, QStringLiteral("日经营状况刷新数据：") + QString::number(group));
    RefreshGroup(group, day);
}

void TDM_Business_Day::RefreshDay(const QDate &day)
{
    for (int group = 1; group <= 6; ++group)
        RefreshGroup(group, day);
}

void TDM_Business_Day::PostQueuedGroup(int group, const QDate &day)
{
    QMetaObject::invokeMethod(this, [this, group, day] { RefreshQueuedGroup(group, day); }, Qt::QueuedConnection);
}

} // namespace quellix
