#include "AvailableCardAccountBalance.h"

#include "core/data/MemTable.h"
#include "core/data/NamedRecordSet.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

#include <cmath>

namespace quellix {

namespace {

constexpr int kBalanceItemTable = 46; // ProductItem in the key map
constexpr int kBalMoneyCate = 1, kBalTimeCate = 3, kBalExtraCate = 4, kBalPointsCate = 5, kBalPresentCate = 6;

QString balancePackageRefusal() { return QStringLiteral("因当前套餐已作废或已过期不能进行当前操作"); }

double balanceNum(const MemTable &t, const char *field)
{
    return t.hasField(QLatin1String(field)) ? t.asFloat(QLatin1String(field)) : 0.0;
}
int balanceInt(const MemTable &t, const char *field)
{
    return t.hasField(QLatin1String(field)) ? t.asInteger(QLatin1String(field)) : 0;
}
QString balanceText(const MemTable &t, const char *field)
{
    return t.hasField(QLatin1String(field)) ? t.asString(QLatin1String(field)) : QString();
}
QDate balanceDate(const QString &value) { return QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd")); }

QString balanceNumber(double value) { return QString::number(value, 'g', 15); }

} // namespace

AvailableCardAccountBalance::AvailableCardAccountBalance(Services services, bool newStyle)
    : m_s(std::move(services)), m_newStyle(newStyle)
{
}

QDomDocument AvailableCardAccountBalance::Call(const QString &verb, const QString &params, const QString &failurePrefix) const
{
    try {
        const QDomDocument reply = m_s.neighbours.RemoteCall(verb, params);
        QString cause;
        if (!Tvx_XMLTools::CheckResult(reply, cause))
            throw Exception(cause);
        return reply;
    } catch (const Exception &e) {
        if (failurePrefix.isEmpty())
            throw;
        throw Exception(failurePrefix + e.message());
    }
}

int AvailableCardAccountBalance::LocalItem(int serverItemId) const
{
    return serverItemId > 0 ? m_s.dao.LocalKeyOfGlobal(kBalanceItemTable, serverItemId) : serverItemId;
}

int AvailableCardAccountBalance::ServerItem(int localItemId) const
{
    return localItemId > 0 ? m_s.dao.GlobalKeyOfLocal(kBalanceItemTable, localItemId) : 0;
}

void AvailableCardAccountBalance::Load(int cardId)
{
    m_cardId = cardId;
    m_today = m_s.neighbours.Today();
    m_package = 0;
    if (m_newStyle) {
        FetchSynthesis(true);
        const QList<Entry> packages = PackageEntries(false);
        m_package = packages.size() > 1 ? packages.at(1).value : 0;
    } else {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(cardId));
        const QDomDocument rates = Call(QStringLiteral("Card_CardTypeTimeItemTimeRateSet"), params,
                                        QStringLiteral("从服务端取得数据失败: "));
        ReadRates(rates.documentElement(), QStringLiteral("TimeRateSet"));
        FetchOld();
    }
    ShowAccounts();
}

void AvailableCardAccountBalance::Reload()
{
    if (m_newStyle)
        FetchSynthesis(false);
    else
        FetchOld();
    ShowAccounts();
}

void AvailableCardAccountBalance::FetchSynthesis(bool first)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(m_cardId));
    const QString flag = first ? QStringLiteral("true") : QStringLiteral("false");
    Tvx_StrTools::SetParamValue(params, QStringLiteral("GetCardTypeTimeItemTimeRateSet"), flag);
    Tvx_StrTools::SetParamValue(params, QStringLiteral("GetPackageSet"), flag);
    const QDomDocument reply = Call(QStringLiteral("card_getavailablecardsynthesisdata"), params,
                                    first ? QStringLiteral("从服务端取得数据失败: ") : QStringLiteral("从服务端取得卡账户信息失败: "));
    const QDomElement root = reply.documentElement();
    MemTable t;
    if (first) {
        ReadNamedRecordSet(root, QStringLiteral("PackageSet"), t);
        m_packages.clear();
        for (t.first(); !t.eof(); t.next()) {
            const int id = t.hasField(QStringLiteral("intID")) ? balanceInt(t, "intID") : balanceInt(t, "intPackageID");
            QString name = balanceText(t, "vhrName");
            if (name.isEmpty())
                name = balanceText(t, "vhrBillCode");
            m_packages.append({id, balanceInt(t, "intStatus"), balanceDate(balanceText(t, "dtmLimitDate") + balanceText(t, "dtmLifeLimitDate")),
                               name, balanceText(t, "dtmCreateTime")});
        }
        ReadRates(root, QStringLiteral("CardTypeTimeItemTimeRateSet"));
    }
    ReadAccounts(root, true);
}

void AvailableCardAccountBalance::FetchOld()
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(m_cardId));
    const QDomDocument reply = Call(QStringLiteral("Card_GetAccountInfoSet"), params,
                                    QStringLiteral("从服务端取得卡账户信息失败: "));
    const QDomElement set = reply.documentElement().firstChildElement(QStringLiteral("AccountInfoSet"));
    m_centFromReply = set.attribute(QStringLiteral("CentSurplus")).toDouble();
    ReadAccounts(reply.documentElement(), false);
}

void AvailableCardAccountBalance::ReadRates(const QDomElement &root, const QString &name)
{
    MemTable t;
    ReadNamedRecordSet(root, name, t);
    m_rates.clear();
    for (t.first(); !t.eof(); t.next())
        m_rates.append({LocalItem(balanceInt(t, "intItemID")), {balanceNum(t, "decTime"), balanceNum(t, "decMoney")}});
}

void AvailableCardAccountBalance::ReadAccounts(const QDomElement &root, bool newStyle)
{
    MemTable t;
    ReadNamedRecordSet(root, QStringLiteral("AccountInfoSet"), t);
    m_accounts.clear();
    for (t.first(); !t.eof(); t.next()) {
        Account a;
        a.cate = balanceInt(t, "intAccountCate");
        // The new style maps only time items to local items; the old style
        // every account with an item (the money account's -1 stays).
        const int serverItem = balanceInt(t, "intItemID");
        a.itemId = !newStyle || a.cate == kBalTimeCate ? LocalItem(serverItem) : serverItem;
        a.accountId = balanceInt(t, "intAccountID");
        a.packageId = balanceInt(t, "intPackageID");
        a.status = balanceInt(t, "intStatus");
        a.guid = balanceText(t, "uGUID");
        a.code = balanceText(t, "vhrAccountCateCode");
        a.name = balanceText(t, "vhrAccountCateName");
        a.createTime = balanceText(t, "dtmCreateTime");
        a.lifeLimitDate = balanceText(t, "dtmLifeLimitDate");
        a.money = balanceNum(t, "decMoneySurplus");
        a.money2 = balanceNum(t, "decMoneySurplus2");
        a.time = balanceNum(t, "decTimeSurplus");
        a.time2 = balanceNum(t, "decTimeSurplus2");
        a.fund = balanceNum(t, "decFundSurplus");
        a.fund2 = balanceNum(t, "decFundSurplus2");
        m_accounts.append(a);
    }
}

void AvailableCardAccountBalance::FillItemNames(Row &r) const
{
    if (r.itemId < 1) {
        r.itemCode.clear();
        r.itemName = QStringLiteral("[本店没有该项目]");
        return;
    }
    QSqlQuery q = m_s.db.query(QStringLiteral("select vhrCode, vhrName, bitIsStop, ifnull(vhrGlobalCode, '') from ProductItem"
                                               " where intID = ?"),
                                {r.itemId});
    if (!q.next()) {
        r.itemCode = QStringLiteral("?");
        r.itemName = QStringLiteral("[找不到该项目]");
        return;
    }
    r.itemCode = q.value(0).toString();
    if (m_newStyle && q.value(2).toInt() != 0)
        r.itemName = QStringLiteral("[项目不可用]");
    else if (!q.value(3).toString().isEmpty())
        r.itemName = QStringLiteral("(公)") + q.value(1).toString();
    else
        r.itemName = q.value(1).toString();
}

void AvailableCardAccountBalance::ShowAccounts()
{
    m_rows.clear();
    m_totals = Totals();
    double itemMoney = 0, itemMoney2 = 0, itemFund = 0, itemFund2 = 0;
    for (const Account &a : std::as_const(m_accounts)) {
        if (a.cate == kBalMoneyCate) {
            m_totals.moneySurplus = a.money;
            m_totals.moneySurplus2 = a.money2;
            m_totals.moneyFundSurplus = a.fund;
            m_totals.moneyFundSurplus2 = a.fund2;
            continue;
        }
        if (m_newStyle) {
            if (a.cate == kBalPointsCate)
                m_totals.centSurplus = a.money;
            if (a.cate != kBalTimeCate)
                continue;
            // The single items' value counts with the money account.
            if (a.packageId == 0 && a.itemId > 0) {
                itemMoney += a.money;
                itemMoney2 += a.money2;
                itemFund += a.fund;
                itemFund2 += a.fund2;
            }
            if (a.packageId != m_package)
                continue;
        } else if (a.itemId < 0 || a.cate != kBalTimeCate) {
            continue;
        }
        Row r;
        r.no = int(m_rows.size()) + 1;
        r.itemId = a.itemId;
        r.accountId = a.accountId;
        r.itemGuid = a.guid;
        r.timeSurplus = a.time;
        r.accountSurplus = a.money;
        r.fundSurplus = a.fund;
        const bool local = a.itemId > 0;
        r.timeSurplus2 = !m_newStyle || local ? a.time2 : 0;
        r.accountSurplus2 = !m_newStyle || local ? a.money2 : 0;
        r.fundSurplus2 = !m_newStyle || local ? a.fund2 : 0;
        r.hasTimeRate = !m_newStyle || a.packageId == 0;
        FillItemNames(r);
        if (r.hasTimeRate)
            for (const auto &rate : std::as_const(m_rates))
                if (rate.first == r.itemId && r.itemId > 0) {
                    r.time = rate.second.first;
                    r.money = rate.second.second;
                }
        if (!m_newStyle) {
            itemMoney += a.money;
            itemMoney2 += a.money2;
            itemFund += a.fund;
            itemFund2 += a.fund2;
        }
        m_rows.append(r);
    }
    if (!m_newStyle)
        m_totals.centSurplus = m_centFromReply;
    m_totals.totalAccountMoney = m_totals.moneySurplus + itemMoney;
    m_totals.totalAccountMoney2 = m_totals.moneySurplus2 + itemMoney2;
    m_totals.totalFundSurplus = m_totals.moneyFundSurplus + itemFund;
    m_totals.totalFundSurplus2 = m_totals.moneyFundSurplus2 + itemFund2;
    RecalcTotals();
}

void AvailableCardAccountBalance::RecalcTotals()
{
    double changed = 0;
    bool dirty = false;
    for (const Row &r : std::as_const(m_rows)) {
        changed += r.changeMoney;
        dirty = dirty || r.dirty;
    }
    // A package's time items do not trade with the money account.
    m_totals.fundMoneyFromMoney = m_newStyle && m_package != 0 ? 0 : changed;
    m_totals.moneyAfterChanged = m_totals.moneySurplus - m_totals.fundMoneyFromMoney;
    m_totals.moneyAfterChanged2 = m_totals.moneySurplus2 - m_totals.fundMoneyFromMoney;
    if (m_newStyle) {
        if (std::fabs(m_totals.moneyAfterChanged) < 0.01)
            m_totals.moneyAfterChanged = 0;
        if (std::fabs(m_totals.moneyAfterChanged2) < 0.01)
            m_totals.moneyAfterChanged2 = 0;
    }
    m_totals.shouldChange = dirty;
}

QList<AvailableCardAccountBalance::Entry> AvailableCardAccountBalance::PackageEntries(bool showAll) const
{
    QList<Entry> entries{{QStringLiteral("[普通单独计次项目]"), 0}};
    const QDate business = m_s.neighbours.BusinessDate();
    for (const Package &p : m_packages) {
        if (p.status == 1) {
            if (showAll)
                entries.append({QStringLiteral("(废)") + p.name, p.id});
        } else if (!p.limitDate.isValid() || p.limitDate >= business) {
            entries.append({p.name, p.id});
        } else if (showAll) {
            entries.append({QStringLiteral("(过期)") + p.name, p.id});
        }
    }
    return entries;
}

void AvailableCardAccountBalance::SelectPackage(int packageId)
{
    m_package = packageId;
    ShowAccounts();
}

bool AvailableCardAccountBalance::PackageCanModify(int packageId) const
{
    if (packageId == 0)
        return true;
    for (const Package &p : m_packages)
        if (p.id == packageId)
            return p.status == 0 && (!p.limitDate.isValid() || p.limitDate >= m_today);
    return false;
}

void AvailableCardAccountBalance::CheckPackageModifiable() const
{
    if (m_newStyle && !PackageCanModify(m_package))
        throw Exception(balancePackageRefusal());
}

QList<AvailableCardAccountBalance::ExtraAccount> AvailableCardAccountBalance::ExtraAccounts(bool showDisabled,
                                                                                            bool showExpired) const
{
    QList<ExtraAccount> list;
    ExtraAccount points;
    points.code = QStringLiteral("01");
    points.name = QStringLiteral("[卡积分账户]");
    ExtraAccount present;
    present.code = QStringLiteral("02");
    present.name = QStringLiteral("[卡赠送账户]");
    QList<ExtraAccount> extras;
    for (const Account &a : m_accounts) {
        ExtraAccount e{a.code, a.name, a.createTime, a.lifeLimitDate, a.status, a.money, a.money2, true};
        if (a.cate == kBalPointsCate) {
            e.code = points.code;
            e.name = points.name;
            points = e;
        } else if (a.cate == kBalPresentCate) {
            e.code = present.code;
            e.name = present.name;
            present = e;
        } else if (a.cate == kBalExtraCate) {
            const QDate limit = balanceDate(a.lifeLimitDate);
            const bool expired = limit.isValid() && limit < m_today;
            if ((a.status != 0 && !showDisabled) || (expired && !showExpired))
                continue;
            e.name = a.status != 0 ? QStringLiteral("(废)") + a.name : expired ? QStringLiteral("(过期)") + a.name : a.name;
            extras.append(e);
        }
    }
    list << points << present << extras;
    return list;
}

void AvailableCardAccountBalance::SetChangeTime(int row, double time)
{
    Row &r = m_rows[row];
    r.changeTime = time;
    if (time == 0)
        r.changeMoney = 0;
    else if (r.time > 0)
        r.changeMoney = time * r.money / r.time;
    else if (r.ownTime > 0)
        r.changeMoney = time * r.ownMoney / r.ownTime;
    else if (r.timeSurplus > 0)
        r.changeMoney = time * r.accountSurplus / r.timeSurplus; // the value one use has now
}

void AvailableCardAccountBalance::SetChangeMoney(int row, double money) { m_rows[row].changeMoney = money; }

void AvailableCardAccountBalance::PostRow(int row)
{
    Row &r = m_rows[row];
    if (r.timeSurplus + r.changeTime < 0)
        throw Exception(QStringLiteral("调整后的次数不能小于 0"));
    if (r.changeTime != 0 && r.changeMoney / r.changeTime < 0)
        throw Exception(QStringLiteral("调整计次单价不能小于 0"));
    r.dirty = true;
    RecalcTotals();
}

void AvailableCardAccountBalance::AddItem(int itemId)
{
    CheckPackageModifiable();
    for (const Row &r : std::as_const(m_rows))
        if (r.itemId == itemId)
            throw Exception(QStringLiteral("项目已经存在了"));
    if (m_newStyle) {
        MemTable &property = m_s.dao.GetItemProperty(itemId);
        if (!property.isEmpty() && property.asInteger(QStringLiteral("intHasPackageInnerItems")) == 1)
            throw Exception(QStringLiteral("该项目拥有套内项目不能用作计次项目"));
    }
    Row r;
    r.no = int(m_rows.size()) + 1;
    r.itemId = itemId;
    FillItemNames(r);
    double price = 0;
    m_s.dao.GetItemOutPrice(itemId, price);
    if (price > 0) {
        r.ownTime = 1;
        r.ownMoney = price;
    }
    r.hasTimeRate = !m_newStyle || m_package == 0;
    if (r.hasTimeRate && r.time <= 0 && r.ownTime > 0) {
        r.time = r.ownTime;
        r.money = r.ownMoney;
    }
    if (m_newStyle && r.hasTimeRate && ServerItem(itemId) <= 0)
        m_s.neighbours.UploadItem(itemId);
    m_rows.append(r);
    RecalcTotals();
}

QString AvailableCardAccountBalance::ApplyQuestion(bool operationsAllowed) const
{
    if (!operationsAllowed)
        throw Exception(QStringLiteral("不能进行该操作，可能没有操作权限"));
    CheckPackageModifiable();
    if (!m_newStyle)
        return QStringLiteral("确定进行计次项目与储值账户间的调整 ?");
    return m_package != 0
               ? QStringLiteral("套餐所属计次项目调整次数不会和卡金账户发生关系，确定进行本次调整吗 ?")
               : QStringLiteral("普通单独计次项目进行的次数调整将与卡金账户交换账户金额，确定进行本次调整吗 ?");
}

void AvailableCardAccountBalance::ApplyTimeChange(bool operationsAllowed)
{
    ApplyQuestion(operationsAllowed);
    if (m_totals.moneyAfterChanged2 < 0)
        throw Exception(QStringLiteral("储值账户可用余额不足不能进行调整"));
    QStringList lines;
    for (const Row &r : std::as_const(m_rows)) {
        if (r.changeTime == 0)
            continue;
        if (r.itemId < 1)
            throw Exception(QStringLiteral("不能对本店不存在的项目进行计次次数调整"));
        int serverItem = ServerItem(r.itemId);
        if (serverItem <= 0)
            serverItem = m_s.neighbours.UploadItem(r.itemId);
        QString line;
        if (m_newStyle)
            Tvx_StrTools::SetParamValue(line, QStringLiteral("PackageID"), QString::number(m_package));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("ItemID"), QString::number(serverItem));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("ItemGUID"), r.itemGuid);
        Tvx_StrTools::SetParamValue(line, QStringLiteral("Time"), balanceNumber(r.changeTime));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("AccountMoney"), balanceNumber(r.changeMoney));
        lines << line;
    }
    // A move whose answer was lost, applied again as it was (in this window
    // or one opened later), goes under the key it was first sent with.
    m_s.neighbours.MoveTimeItems(m_cardId, lines);
    Reload();
}

void AvailableCardAccountBalance::ChangeTimeItem(int row, int newItemId, bool operationsAllowed)
{
    if (m_rows.isEmpty())
        return;
    if (!operationsAllowed)
        throw Exception(QStringLiteral("不能进行修改，可能无此操作权限"));
    CheckPackageModifiable();
    const Row &r = m_rows.at(row);
    if (newItemId <= 0 || newItemId == r.itemId)
        return;
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(m_cardId));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("OldItemID"), QString::number(ServerItem(r.itemId)));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("NewItemID"), QString::number(ServerItem(newItemId)));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("AccountID"), QString::number(r.accountId));
    Call(QStringLiteral("Card_AvailableCard_ChangeTimeItem"), params, QString());
    Reload();
}

void AvailableCardAccountBalance::ClearEmptyTimeItems(bool operationsAllowed)
{
    if (!operationsAllowed)
        throw Exception(QStringLiteral("不能进行操作，可能无此操作权限"));
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(m_cardId));
    Call(QStringLiteral("Card_AvailableCard_ClearNonBalanceTimeAccounts"), params, QString());
    Reload();
}

} // namespace quellix
