/*
 * Splits the money received for a card over its money account, its time items and the presents.
 * The totals and Rows are the inputs, and Recalc derives the three private figures from them,
 * leaving the money account whatever the time items do not take. The setters that change money end
 * in Recalc, so code that writes the public fields directly must call it before reading the
 * results. LoadFundLines fills the same state from text lines and BuildFundLines turns it back
 * into lines. BuildFundLines does not check anything itself, so Validate has to run before it.
 */
#include "OpenCardFundSplit.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

namespace quellix {

namespace {

constexpr int kMoneyAccount = 1;
constexpr int kTimeAccount = 3;
constexpr int kExtraAccount = 4;
// The extra-account categories that stand for the presents.
constexpr int kPresentCent = -1;
constexpr int kPresentMoney = -2;

double lineNumber(const QString &line, const QString &name)
{
    // Text that is no number, the empty text included, reads as 0, so callers cannot tell a
    // missing figure from a zero one.
    bool ok = false;
    const double v = Tvx_StrTools::GetParamValue(line, name).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

void put(QString &line, const char *name, const QString &value)
{
    Tvx_StrTools::SetParamValue(line, QLatin1String(name), value);
}

} // namespace

QString OpenCardFundSplit::Number(double value)
{
    // Fifteen digits drop the noise of binary fractions: 0.1 + 0.2 gives "0.3", while a third
    // keeps 0.333333333333333.
    return QString::number(value, 'g', 15);
}

double OpenCardFundSplit::TotalMoney() const
{
    if (m_newStyle && AlonePresent)
        return TotalFundMoney;
    return TotalFundMoney + OpenCardPresentMoney;
}

double OpenCardFundSplit::TimeAccountsAccountMoney() const
{
    double sum = 0;
    for (const TimeRow &r : Rows)
        sum += r.AccountMoney;
    return sum;
}

double OpenCardFundSplit::TimeAccountsAccountTime() const
{
    double sum = 0;
    for (const TimeRow &r : Rows)
        sum += r.FundTime;
    return sum;
}

double OpenCardFundSplit::ShareOf(double accountMoney) const
{
    // With 1000 received and 200 present the total is 1200, so a value of 300 earns 300 * 1000 /
    // 1200 = 250. When the present money has its own account the total equals the money received,
    // and a value earns exactly itself.
    const double total = TotalMoney();
    return total > 0 ? accountMoney * TotalFundMoney / total : 0;
}

void OpenCardFundSplit::Recalc()
{
    // The money account takes the remainder: 1000 received, 200 present and 300 in time items
    // leave 900, or 700 when the 200 goes to the present account. The remainder may fall below
    // zero here; Validate refuses it later.
    if (m_newStyle && AlonePresent) {
        m_moneyAccountMoney = TotalFundMoney - TimeAccountsAccountMoney();
        m_presentAccountMoney = OpenCardPresentMoney;
    } else {
        m_moneyAccountMoney = OpenCardPresentMoney + TotalFundMoney - TimeAccountsAccountMoney();
        m_presentAccountMoney = 0;
    }
    // With nothing to spread the share keeps its last value, as the dialog
    // shows it.
    const double total = TotalMoney();
    if (total != 0)
        m_moneyAccountFundMoney = TotalFundMoney * m_moneyAccountMoney / total;
}

void OpenCardFundSplit::SetFundTime(int row, double fundTime)
{
    // The row must be a valid index of Rows. At a rate of 100 for 10 uses, 5 uses are worth 5 *
    // 100 / 10 = 50; without a complete rate the row keeps its credited value.
    TimeRow &r = Rows[row];
    r.FundTime = fundTime;
    if (r.RateMoney > 0 && r.RateTime > 0)
        SetAccountMoney(row, fundTime * r.RateMoney / r.RateTime);
    else
        Recalc();
}

void OpenCardFundSplit::SetAccountMoney(int row, double accountMoney)
{
    TimeRow &r = Rows[row];
    r.AccountMoney = accountMoney;
    // A value of zero leaves the shown share as it was. The share that is sent does not depend on
    // it, because BuildFundLines works it out again.
    if (accountMoney != 0)
        r.FundMoney = ShareOf(accountMoney);
    Recalc();
}

void OpenCardFundSplit::SetPresentMoney(double money)
{
    // The check comes before the assignment, so a refused amount leaves the old one in place.
    if (money < 0)
        throw Exception(QStringLiteral("赠送金额不能小于零"));
    OpenCardPresentMoney = money;
    Recalc();
}

void OpenCardFundSplit::SetPresentCent(double cent)
{
    if (cent < 0)
        throw Exception(QStringLiteral("赠送积分不能小于零"));
    // Points enter none of the money figures, so no Recalc is needed.
    OpenCardPresentCent = cent;
}

void OpenCardFundSplit::SetTotalFundMoney(double money)
{
    TotalFundMoney = money;
    Recalc();
}

void OpenCardFundSplit::AddItem(int itemId, double salePrice)
{
    // LoadFundLines stops at the first row with a matching item, so a second row of the same item
    // would never be updated by it.
    for (const TimeRow &r : Rows)
        if (r.ItemID == itemId)
            throw Exception(QStringLiteral("该项目已存在"));
    TimeRow r;
    r.ItemID = itemId;
    if (salePrice > 0) {
        r.RateMoney = salePrice;
        r.RateTime = 1;
    }
    // The new row credits nothing yet, so the split stays as it is. Its rate takes effect at the
    // next SetFundTime.
    Rows.append(r);
}

void OpenCardFundSplit::Validate() const
{
    // This reads the remainder of the last Recalc, so the inputs must not have changed since then.
    if (m_moneyAccountMoney < 0)
        throw Exception(QStringLiteral("储值账户充值金额不能小于零,请调整实收总金额或赠送金额或计次项目金额"));
    for (const TimeRow &r : Rows)
        if (r.FundTime < 0)
            throw Exception(QStringLiteral("计次项目充值次数不能为负"));
    // A row without a usable item passes as long as no uses are bought for it.
    for (const TimeRow &r : Rows)
        if (r.FundTime > 0 && r.ItemID <= 0)
            throw Exception(QStringLiteral("不能给本店不存在的或无效的计次项目充值"));
}

void OpenCardFundSplit::LoadFundLines(const QStringList &lines, const std::function<int(int)> &localItem)
{
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (m_newStyle) {
            if (line.isEmpty())
                continue;
            // A line starting with # describes the whole split and credits no account.
            if (line.startsWith(QLatin1Char('#'))) {
                AlonePresent = lineNumber(line.mid(1), QStringLiteral("AlonePresent")) != 0;
                continue;
            }
        }
        int itemId = int(lineNumber(line, QStringLiteral("ItemID")));
        // Only positive ids are server items. Values such as -1, which marks the money account,
        // must pass untranslated.
        if (itemId > 0)
            itemId = localItem ? localItem(itemId) : itemId;
        const double money = lineNumber(line, QStringLiteral("Money"));
        const double fundTime = lineNumber(line, QStringLiteral("FundTime"));
        const double fundMoney = lineNumber(line, QStringLiteral("FundMoney"));
        bool timeRule = false;
        if (m_newStyle) {
            const QString cateText = Tvx_StrTools::GetParamValue(line, QStringLiteral("AccountCate")).trimmed();
            // Without a category the translated id decides: -1 or 0 means the money account, 7 a
            // time item.
            const int cate = !cateText.isEmpty() ? cateText.toInt() : (itemId < 1 ? kMoneyAccount : kTimeAccount);
            if (cate == kMoneyAccount) {
                AlonePresent = lineNumber(line, QStringLiteral("AlonePresent")) != 0;
                if (money > 0) {
                    m_moneyAccountMoney = money;
                    m_moneyAccountFundMoney = fundMoney;
                }
            } else if (cate == kExtraAccount && money > 0) {
                // Present points and present money share one category and differ only in ACateID;
                // other values of it are ignored.
                const int extra = int(lineNumber(line, QStringLiteral("ACateID")));
                if (extra == kPresentCent)
                    OpenCardPresentCent = money;
                else if (extra == kPresentMoney)
                    OpenCardPresentMoney = money;
            }
            timeRule = cate == kTimeAccount;
        } else if (itemId == -1) {
            m_moneyAccountMoney = money;
            m_moneyAccountFundMoney = fundMoney;
        } else {
            timeRule = itemId >= 0;
        }
        if (!timeRule)
            continue;
        // A matching row keeps its rate and only has its figures replaced, so when two lines name
        // one item the later wins. An appended row has no rate, so SetFundTime will not price it.
        int at = -1;
        for (int i = 0; i < Rows.size() && at < 0; ++i)
            if (Rows[i].ItemID == itemId)
                at = i;
        if (at < 0) {
            Rows.append(TimeRow{});
            at = int(Rows.size()) - 1;
            Rows[at].ItemID = itemId;
        }
        Rows[at].FundTime = fundTime;
        Rows[at].AccountMoney = money;
        Rows[at].FundMoney = fundMoney;
    }
    // The money account's amount read above is replaced by the remainder. TotalFundMoney is not
    // read from the lines, so the caller has to supply it.
    Recalc();
}

QStringList OpenCardFundSplit::BuildFundLines(const std::function<int(int)> &serverItem) const
{
    QStringList lines;
    if (m_newStyle && AlonePresent)
        lines << QStringLiteral("#alonepresent=1");
    const double total = TotalMoney();
    // An empty money account sends no line.
    if (m_moneyAccountMoney > 0 && total > 0) {
        QString line;
        if (m_newStyle)
            put(line, "AccountCate", QString::number(kMoneyAccount));
        put(line, "ItemID", QStringLiteral("-1"));
        put(line, "Money", Number(m_moneyAccountMoney));
        put(line, "FundMoney", Number(ShareOf(m_moneyAccountMoney)));
        if (m_newStyle && AlonePresent)
            put(line, "AlonePresent", QStringLiteral("1"));
        lines << line;
    }
    // The presents are extra-account lines that buy nothing of the money received.
    const auto presentLine = [&lines](int extraCate, double amount) {
        QString line;
        put(line, "AccountCate", QString::number(kExtraAccount));
        put(line, "ACateID", QString::number(extraCate));
        put(line, "ItemID", QStringLiteral("0"));
        put(line, "Money", Number(amount));
        put(line, "FundMoney", QStringLiteral("0"));
        lines << line;
    };
    // The present account is above zero only when the present money is kept apart. Otherwise that
    // money is already inside the money account's line and would be counted twice.
    if (m_newStyle && m_presentAccountMoney > 0)
        presentLine(kPresentMoney, m_presentAccountMoney);
    if (m_newStyle && OpenCardPresentCent > 0)
        presentLine(kPresentCent, OpenCardPresentCent);
    for (const TimeRow &r : Rows) {
        // A local item is sent when uses are bought, a row with a negative id when it shows a
        // share of the money. A row with id 0 is not sent.
        if (!((r.ItemID < 0 && r.FundMoney > 0) || (r.ItemID >= 1 && r.FundTime > 0)))
            continue;
        QString line;
        if (m_newStyle)
            put(line, "AccountCate", QString::number(kTimeAccount));
        // The server id is asked for only once the row is known to be sent, since the callback may
        // upload the item. Negative ids go out unchanged.
        put(line, "ItemID", QString::number(r.ItemID >= 1 && serverItem ? serverItem(r.ItemID) : r.ItemID));
        put(line, "FundTime", Number(r.FundTime));
        put(line, "Money", Number(r.AccountMoney));
        put(line, "FundMoney", Number(ShareOf(r.AccountMoney)));
        lines << line;
    }
    return lines;
}

} // namespace quellix
