/*
 * Computes the sales status of a date range as four grids of numbered lines and turns them into a
 * printout or a text message for the owner. Load combines the sale totals, the stored day figures
 * and the member, expense and repayment sums; it builds grids 2 and 4 first, then 1 and 3.
 * ReadNewAccountStyle must run before Load for the current style to show. The line codes link the
 * grids to the stored print selection, which PrintBody applies.
 */
#include "SaleStatusSheet.h"

#include "IBusinessSheetShop.h"
#include "core/common/ISMSClient.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/Money.h"
#include "reports/IBusinessDaySources.h"
#include "SaleStatusTotals.h"

#include <QSqlQuery>

#include <cmath>

namespace quellix {

namespace {

// The indents show a line's depth in the grid only; PrintBody and SmsText trim them off.
const QString kSub = QStringLiteral("    ");
const QString kSubSub = QStringLiteral("        ");

// Builds one grid: main lines are numbered by the caller, the grid's name
// goes on its first line only.
class GridBuilder
{
public:
    explicit GridBuilder(QString type) : m_type(std::move(type)) {}

    void main(int code, const QString &item, double value) { add(code, item, value, true, false); }
    void heading(int code, const QString &item) { add(code, item, 0, false, false); }
    void count(int code, const QString &item, double value) { add(code, item, value, true, true); }
    void sub(const QString &item, double value, bool isCount = false) { add(0, kSub + item, value, true, isCount); }
    void subSub(const QString &item, double value) { add(0, kSubSub + item, value, true, false); }
    // Sets a main line's value once its sub-lines are known.
    void setValue(int index, double value) { m_grid[index].value = Money::round(value) + 0.0; }
    int size() const { return int(m_grid.size()); }
    SaleStatusSheet::Grid take() { return std::move(m_grid); }

private:
    // Code 0 marks a sub-line, which belongs to the nearest main line above it; PrintBody relies
    // on that order.
    void add(int code, const QString &item, double value, bool hasValue, bool isCount)
    {
        SaleStatusSheet::Line l;
        l.code = code;
        l.type = m_grid.isEmpty() ? m_type : QString();
        l.item = item;
        l.hasValue = hasValue;
        l.isCount = isCount;
        // Counts are rounded to whole numbers, money by Money::round, and a heading stores 0 with
        // hasValue false.
        l.value = hasValue ? (isCount ? std::round(value) : Money::round(value)) : 0.0;
        if (l.value == 0)
            l.value = 0.0;   // no "-0.00" for a negated empty sum
        m_grid.append(l);
    }

    QString m_type;
    SaleStatusSheet::Grid m_grid;
};

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The text cut or filled on the right to `bytes` bytes of the shop's code page.
QString fitBytes(const QString &text, int bytes)
{
    QString out;
    int used = 0;
    // Widths are bytes in the GBK code page, where a Chinese character takes two and an ASCII one
    // takes one. With 19 of 20 bytes used, a Chinese character no longer fits; the loop stops and
    // one space fills the rest, so the result is exactly the width asked for.
    for (const QChar c : text) {
        const int w = int(GbkCodec::byteLength(QString(c)));
        if (used + w > bytes)
            break;
        out += c;
        used += w;
    }
    return out + QString(bytes - used, QLatin1Char(' '));
}

// An odd remainder goes to the right: "100.00" in 11 bytes gets 2 spaces before and 3 after. Text
// that is too wide comes back uncut.
QString centreBytes(const QString &text, int bytes)
{
    const int w = int(GbkCodec::byteLength(text));
    if (w >= bytes)
        return text;
    const int left = (bytes - w) / 2;
    return QString(left, QLatin1Char(' ')) + text + QString(bytes - w - left, QLatin1Char(' '));
}

QString printLine(const QString &name, const SaleStatusSheet::Line &l)
{
    if (!l.hasValue)
        return name;
    // The name takes 20 bytes, a space one and the value 11, which makes a line of 32. A heading
    // above returns its name alone, neither cut nor filled.
    return fitBytes(name, 20) + QLatin1Char(' ') + centreBytes(l.ValueText(), 11);
}

} // namespace

const QString SaleStatusSheet::GridCaptions[4] = {QStringLiteral("收银汇总"), QStringLiteral("前台收银汇总"),
                                                  QStringLiteral("总收支情况"),
                                                  QStringLiteral("会员管理，店内开支，挂账还款，库存管理")};

QString SaleStatusSheet::Line::ValueText() const
{
    return TextOf(Value());
}

// The variant's type carries the format: a count becomes a long long and money a double, and
// TextOf tells them apart by that alone. A heading gives a null variant, which TextOf shows as
// empty text.
QVariant SaleStatusSheet::Line::Value() const
{
    if (!hasValue)
        return QVariant();
    if (isCount)
        return QVariant(qlonglong(std::llround(value)));
    return QVariant(value);
}

QString SaleStatusSheet::Line::TextOf(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    return QString::number(value.toDouble(), 'f', 2);
}

SaleStatusSheet::SaleStatusSheet(DbConnection &db, IBusinessDaySources &sources, IBusinessSheetShop &shop)
    : m_db(db), m_sources(sources), m_shop(shop)
{
}

// The switch is kept in a member, so later loads use the same style until this is called again.
void SaleStatusSheet::ReadNewAccountStyle() { m_newStyle = m_shop.NewAccountStyle(); }

QString SaleStatusSheet::ShopName() { return m_shop.ShopName(); }

QString SaleStatusSheet::BossMobile() { return m_shop.BossMobile(); }

// Sums the stored figures per item number over the range. An invalid or reversed range gives an
// empty map, and an item without rows is absent, which Load reads as 0.
QMap<int, double> SaleStatusSheet::DayFigures(const QDate &first, const QDate &last)
{
    QMap<int, double> b;
    if (!first.isValid() || !last.isValid() || first > last)
        return b;
    // The upper limit is the day after the last one and is exclusive, so the last day is included.
    QSqlQuery q = m_db.query(QStringLiteral("select intItemID, sum(decValue) from Business_Day where dtmDate>=? and dtmDate<? "
                                            "group by intItemID"),
                             {dayText(first), dayText(last.addDays(1))});
    while (q.next())
        b.insert(q.value(0).toInt(), q.value(1).toDouble());
    return b;
}

SaleStatusSheet::Sheet SaleStatusSheet::Load(const QDate &first, const QDate &last)
{
    Sheet sheet;
    sheet.first = first;
    sheet.last = last;
    // Same test as in DayFigures; it keeps the member, expense, repayment and return sources from
    // being asked about an unusable range.
    const bool empty = !first.isValid() || !last.isValid() || first > last;
    const QMap<QString, double> t = SaleStatusTotals::Compute(m_db, first, last);
    const QMap<int, double> b = DayFigures(first, last);
    // A name missing from the totals reads as 0 without any error, so a mistyped name shows up
    // only as a zero line.
    auto T = [&t](const char *name) { return t.value(QString::fromUtf8(name)); };
    auto B = [&b](int n) { return b.value(n); };
    const QList<IBusinessSheetShop::ExtraPayMode> modes = m_shop.ExtraPayModes();

    // Grid 2: the front desk's takings.
    {
        GridBuilder g(GridCaptions[1]);
        int n = 1;
        g.main(n++, QStringLiteral("现金消费金额"), T("现金收入"));
        g.main(n++, QStringLiteral("会员卡内消费"), T("卡内消费"));
        g.main(n++, QStringLiteral("前台银行卡消费"), T("银行卡"));
        g.main(n++, QStringLiteral("积分消费"), T("积分消费"));
        g.main(n++, QStringLiteral("次卡消费"), T("次卡消费"));
        g.main(n++, QStringLiteral("优惠券消费"), T("优惠券"));
        g.main(n++, QStringLiteral("会员挂账消费"), T("会员挂账"));
        g.main(n++, QStringLiteral("消费免单"), T("免单"));
        // The day figures hold ten numbers per use of the extra modes 21 to 30: 100 to 109 for
        // sales, 110 to 119 for deposits, 120 to 129 for repayments and 190 to 199 for the
        // subtotals. Mode 23 in sales is thus item 102.
        for (const auto &m : modes)
            if (m.show && m.canSale)
                g.main(n++, m.name, B(100 + m.payMode - 21));
        if (m_newStyle) {
            g.main(n++, QStringLiteral("赠送消费"), T("赠送消费"));
            g.heading(n++, QStringLiteral("计次指定结算汇总"));
            g.sub(QStringLiteral("结算账户额"), T("计次结算账户额"));
            g.sub(QStringLiteral("结算实收额"), T("计次结算实收额"));
            g.sub(QStringLiteral("赠送消费"), T("指定赠送消费"));
            g.sub(QStringLiteral("积分消费"), T("指定积分消费"));
            g.sub(QStringLiteral("附加卡金消费"), T("指定附加消费"));
            g.heading(n++, QStringLiteral("销售套餐情况汇总"));
            g.sub(QStringLiteral("销售套餐折后合计"), T("套餐折后合计"));
            g.sub(QStringLiteral("充卡金"), T("买套餐充卡金"));
            g.sub(QStringLiteral("送金额"), T("买套餐送金额"));
            g.sub(QStringLiteral("送积分"), T("买套餐充积分"));
            g.sub(QStringLiteral("充附加金额"), T("买套餐送附金"));
            g.main(n++, QStringLiteral("销售累计积分"), T("销售加积分"));
        } else {
            g.main(n++, QStringLiteral("计次结算账户额"), T("计次结算账户额"));
            g.main(n++, QStringLiteral("计次结算实收额"), T("计次结算实收额"));
        }
        g.main(n, QStringLiteral("前台应收小计"), T("应收合计"));
        g.sub(QStringLiteral("服务折后小计"), T("服务折后合计"));
        // Negated for display; a zero total would become -0.0 here, which the builder clears.
        g.sub(QStringLiteral("优惠金额小计"), -T("优惠金额合计"));
        g.sub(QStringLiteral("产品折后小计"), T("产品折后合计"));
        sheet.grids[1] = g.take();
    }

    // Grid 4: members, shop expenses, repayments and returns; its totals
    // feed grids 1 and 3.
    IBusinessDaySources::MemberTotals m;
    // These stay 0 for an unusable range, as do the member totals' own defaults, and the grids
    // below are still built in full.
    double expense = 0, income = 0, rCash = 0, rBank = 0, rFree = 0, g5 = 0;
    if (!empty) {
        m = m_sources.MemberMoneyTotals(first, last);
        m_sources.IncomeExpenseTotals(first, last, expense, income);
        m_sources.CreditRepaymentTotals(first, last, rCash, rBank, rFree);
        g5 = m_sources.CustomerReturnTotal(first, last);
        // A single NaN or infinity would spread into the cash and expense totals of grids 1 and 3.
        if (!std::isfinite(g5))
            g5 = 0;
    }
    {
        GridBuilder g(QStringLiteral("会员管理,店内开支,挂账还款,库存管理"));
        // The main line is the cash part alone; the lines below it show the other means of payment
        // and are not included in it.
        g.main(1, QStringLiteral("会员存款实收"), m.cash);
        g.sub(QStringLiteral("银行卡"), m.bankCard);
        g.sub(QStringLiteral("会员挂账"), m.memberCredit);
        g.sub(QStringLiteral("免单"), m.free);
        g.sub(QStringLiteral("优惠券"), m.coupon);
        for (const auto &x : modes)
            if (x.show && x.canFund)
                g.sub(x.name, B(110 + x.payMode - 21));
        if (m_newStyle) {
            g.sub(QStringLiteral("赠送金额"), m.presentMoney);
            g.sub(QStringLiteral("赠送积分"), m.presentPoints);
        }
        // Money paid out is held as a positive amount and negated where it is shown, here and in
        // the other grids.
        g.main(2, QStringLiteral("会员现金取款"), -m.withdrawals);
        g.main(3, QStringLiteral("店内开支小计"), income - expense);
        g.sub(QStringLiteral("收入现金"), income);
        g.sub(QStringLiteral("支出现金"), -expense);
        g.main(4, QStringLiteral("挂账还款小计"), rCash + rBank + rFree);
        g.sub(QStringLiteral("现金"), rCash);
        g.sub(QStringLiteral("银行卡"), rBank);
        g.sub(QStringLiteral("免单"), rFree);
        for (const auto &x : modes)
            if (x.show && x.canBack)
                g.sub(x.name, B(120 + x.payMode - 21));
        g.main(5, QStringLiteral("顾客退货现金："), -g5);
        g.main(6, QStringLiteral("会员卡扣服务费："), m.serviceCharges);
        sheet.grids[3] = g.take();
    }

    // Grid 1: what the front desk hands over.
    {
        // The first line equals the sum of its seven sub-lines: sales cash 1000, income 50,
        // expenses 200, deposits 500, withdrawals 100, repayments 80 and returns 30 give
        // 1000+50-200+500-100+80-30 = 1300. A new cash source has to go into both the formula and
        // the sub-lines.
        GridBuilder g(GridCaptions[0]);
        g.main(1, QStringLiteral("前台收银应上交现金"),
               T("现金收入") + income - expense + m.cash - m.withdrawals + rCash - g5);
        g.sub(QStringLiteral("现金消费金额"), T("现金收入"));
        g.sub(QStringLiteral("(店内开支)收入现金"), income);
        g.sub(QStringLiteral("(店内开支)支出现金"), -expense);
        g.sub(QStringLiteral("会员存款实收现金"), m.cash);
        g.sub(QStringLiteral("会员现金取款"), -m.withdrawals);
        g.sub(QStringLiteral("挂账还款现金"), rCash);
        g.sub(QStringLiteral("顾客退货现金"), -g5);
        g.main(2, QStringLiteral("前台收银银行卡小计"), T("银行卡") + m.bankCard + rBank);
        g.sub(QStringLiteral("前台银行卡消费"), T("银行卡"));
        g.sub(QStringLiteral("会员存款银行卡"), m.bankCard);
        g.sub(QStringLiteral("挂账还款银行卡"), rBank);
        // The subtotal line appears only when at least one extra mode is shown and usable for
        // sales, deposits or repayments.
        bool any = false;
        for (const auto &x : modes)
            any = any || (x.show && (x.canSale || x.canFund || x.canBack));
        if (any) {
            // The subtotal stands above its parts, so it is added with 0 and its position kept
            // until the sum is known.
            const int at = g.size();
            g.main(3, QStringLiteral("扩展支付方式小计"), 0);
            double sum = 0;
            for (const auto &x : modes)
                if (x.show && (x.canSale || x.canFund || x.canBack)) {
                    // Rounded before adding, so the subtotal agrees with the lines printed under
                    // it.
                    const double v = Money::round(B(190 + x.payMode - 21));
                    g.sub(x.name, v);
                    sum += v;
                }
            g.setValue(at, sum);
        }
        sheet.grids[0] = g.take();
    }

    // Grid 3: income, expenses and guests.
    {
        GridBuilder g(GridCaptions[2]);
        // Counts cash and bank card money from sales, deposits and repayments plus the cash
        // income; points, coupons, credit and free bills stay out. The extra modes marked as
        // income are added further down.
        double incomeTotal = T("现金收入") + T("银行卡") + m.cash + m.bankCard + income + rCash + rBank;
        // Added with 0 at index 0 and filled in once the extra modes are known.
        g.main(1, QStringLiteral("收入小计"), 0);
        g.sub(QStringLiteral("现金消费金额"), T("现金收入"));
        g.sub(QStringLiteral("银行卡消费"), T("银行卡"));
        g.sub(QStringLiteral("会员存款现金"), m.cash);
        g.sub(QStringLiteral("会员存款银行卡"), m.bankCard);
        g.sub(QStringLiteral("(店内开支)收入现金"), income);
        g.sub(QStringLiteral("挂账还款现金"), rCash);
        g.sub(QStringLiteral("挂账还款银行卡"), rBank);
        bool any = false;
        for (const auto &x : modes)
            any = any || (x.show && x.isIncome && (x.canSale || x.canFund || x.canBack));
        if (any) {
            const int at = g.size();
            // A sub-line here, not a main line as in grid 1, so the codes of the lines after it
            // stay the same with or without extra modes. The modes go one level deeper.
            g.sub(QStringLiteral("◇扩展支付方式小计"), 0);
            double sum = 0;
            for (const auto &x : modes)
                if (x.show && x.isIncome && (x.canSale || x.canFund || x.canBack)) {
                    const double v = Money::round(B(190 + x.payMode - 21));
                    g.subSub(x.name, v);
                    sum += v;
                }
            g.setValue(at, sum);
            incomeTotal += sum;
        }
        // Must come after the block above, which may still raise the total.
        g.setValue(0, incomeTotal);
        g.main(2, QStringLiteral("支出小计"), -expense - m.withdrawals - g5);
        g.sub(QStringLiteral("(店内开支)支出现金"), -expense);
        g.sub(QStringLiteral("会员现金取款"), -m.withdrawals);
        g.sub(QStringLiteral("顾客退货现金"), -g5);
        g.count(3, QStringLiteral("总客数"), T("BuyerTotalCount"));
        g.sub(QStringLiteral("男客数"), T("Buyer2Count"), true);
        g.sub(QStringLiteral("女客数"), T("Buyer1Count"), true);
        g.count(4, QStringLiteral("会员数"), T("Buyer3Count"));
        const double receivable = T("应收合计");
        const double bills = T("BuyerTotalCount");
        // Receivable total divided by the number of guests: 3600 over 24 gives 150. Without guests
        // the result is 0 instead of a division by zero.
        const double perBill = receivable == 0 || bills == 0 ? 0.0 : receivable / bills;
        g.main(5, QStringLiteral("客单价"), std::isfinite(perBill) ? perBill : 0.0);
        // The new style adds its lines at the end, so codes 1 to 5 mean the same in both styles.
        if (m_newStyle) {
            g.heading(6, QStringLiteral("卡赠送汇总"));
            g.sub(QStringLiteral("赠送总计"), T("买套餐送金额") + m.presentMoney);
            g.sub(QStringLiteral("消耗总计"), T("赠送消费") + T("指定赠送消费"));
            g.heading(7, QStringLiteral("卡积分汇总"));
            g.sub(QStringLiteral("积分总计"), T("买套餐充积分") + T("销售加积分") + m.presentPoints);
            g.sub(QStringLiteral("冲减总计"), T("积分消费") + T("指定积分消费"));
        }
        sheet.grids[2] = g.take();
    }
    return sheet;
}

// The stored keys name the main lines left out of the printout; with no rows stored, everything
// prints.
QSet<int> SaleStatusSheet::UnprintedKeys()
{
    QSet<int> keys;
    QSqlQuery q = m_db.query(QStringLiteral("select intKey from sys_KeyCorrelateSet where intType=?"), {PrintRangeType});
    while (q.next())
        keys.insert(q.value(0).toInt());
    return keys;
}

// Replaces the whole stored selection. An empty set just deletes it, which brings all lines back
// to the printout.
void SaleStatusSheet::SaveUnprintedKeys(const QSet<int> &keys)
{
    QList<int> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    // The delete and the inserts share one transaction, so a failed insert does not leave half a
    // selection stored.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from sys_KeyCorrelateSet where intType=?"), {PrintRangeType});
    for (int key : sorted)
        m_db.exec(QStringLiteral("insert into sys_KeyCorrelateSet(intType,intKey) values(?,?)"), {PrintRangeType, key});
    tx.commit();
}

// Uses two-digit years: 24-03-01~24-03-31.
QString SaleStatusSheet::RangeText(const QDate &first, const QDate &last)
{
    return QStringLiteral("%1~%2").arg(first.toString(QStringLiteral("yy-MM-dd")), last.toString(QStringLiteral("yy-MM-dd")));
}

QString SaleStatusSheet::PrintBody(const Sheet &sheet, const QSet<int> &unprinted)
{
    static const QString headings[4] = {QStringLiteral("<收银汇总>"), QStringLiteral("<前台收银汇总>"),
                                        QStringLiteral("<总收支情况>"), QStringLiteral("<会员管理、店内开支等>")};
    QStringList out;
    for (int grid = 0; grid < 4; ++grid) {
        QStringList lines;
        // Set by a main line and kept for the sub-lines after it, so leaving out a main line
        // leaves out its sub-lines too.
        bool printing = false;
        for (const Line &l : sheet.grids[grid]) {
            if (l.code > 0) {
                printing = !unprinted.contains((grid + 1) * 1000 + l.code);
                if (printing)
                    lines << printLine(l.item.trimmed(), l);
            } else if (printing) {
                // One space replaces the grid's indent at both depths, since the name has only 20
                // bytes.
                lines << printLine(QLatin1Char(' ') + l.item.trimmed(), l);
            }
        }
        // A grid with no line left gives neither its heading nor the blank line after it.
        if (lines.isEmpty())
            continue;
        out << headings[grid];
        out << lines;
        if (grid < 3)
            out << QString();
    }
    return out.join(QLatin1Char('\n'));
}

// Equal date texts give a single date, otherwise a from-to phrase. Headings and zero values are
// dropped to keep the message short.
QString SaleStatusSheet::SmsText(const QString &shopName, const QString &firstText, const QString &lastText,
                                 const Grid &grid3)
{
    QString text = shopName;
    text += firstText == lastText ? QStringLiteral(",") + firstText : QStringLiteral(",从") + firstText + QStringLiteral("到") + lastText;
    for (const Line &l : grid3) {
        if (!l.hasValue || l.value == 0)
            continue;
        // Written with up to 15 significant digits and no trailing zeros: 1200.50 becomes 1200.5.
        text += QLatin1Char(',') + l.item.trimmed() + QString::number(l.value, 'g', 15);
    }
    return text;
}

// Reports the outcome as text for the user, including failures raised as Exception; exceptions of
// other types pass through. Blank numbers are dropped first, and the client isn't touched when
// none remain.
QString SaleStatusSheet::SendOwnerSms(ISMSClient &client, const QStringList &numbers, const QString &content)
{
    QStringList mobiles;
    for (const QString &n : numbers)
        if (!n.trimmed().isEmpty())
            mobiles << n.trimmed();
    if (mobiles.isEmpty())
        return QStringLiteral("没有发现电话号码 !");
    try {
        // The status is refreshed before it is read below, because a client not logged in may not
        // know it yet.
        if (!client.LoggedIn())
            client.RefreshAccountStatus();
        switch (client.AccountStatus()) {
        case 0:
            return QStringLiteral("短信账户尚未开通 !");
        case 1: {
            double charged = 0;
            int sent = 0;
            client.SendSMS(QStringLiteral("MsgCate=2"), mobiles, charged, sent, content);
            return QStringLiteral("短信发送完成!");
        }
        case 2:
            return QStringLiteral("短信账户不可用");
        // A status other than 0, 1 or 2 sends nothing and returns empty text.
        default:
            return QString();
        }
    } catch (const Exception &e) {
        return e.message();
    }
}

} // namespace quellix
