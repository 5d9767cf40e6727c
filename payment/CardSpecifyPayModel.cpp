/*
 * Keeps what a user chooses to pay with from one card: counts of its time items and, in the new
 * style, items bought from its extra accounts. Load reads the card's data through the services and
 * lays an earlier choice over it; the editing methods then change the time items and consume
 * lines, and Result writes both as parameter strings. Editing methods that can refuse return the
 * message to show, with empty text for success. Rows are positions in the model's lists, so a new
 * Load makes them stale, and removing a line shifts the line rows after it.
 */
#include "CardSpecifyPayModel.h"

#include "CardSpecifyPayTexts.h"
#include "PayParams.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "data_access/ExtraAccountPayableItems.h"

#include <QSqlQuery>
#include <QVariantMap>

#include <utility>

namespace quellix {

namespace {

// The rows of the first record set anywhere in a reply, by field name.
QList<QVariantMap> specifyRecords(const QDomDocument &doc)
{
    QList<QVariantMap> rows;
    const QDomNodeList sets = doc.elementsByTagName(QStringLiteral("RecordSet"));
    // A reply without a record set gives no rows, just like an empty set, so the loaders simply
    // end up with empty lists.
    if (sets.isEmpty())
        return rows;
    MemTable table;
    const QDomElement set = sets.at(0).toElement();
    Tvx_XMLTools::DefineFieldsFromXml(set, table);
    Tvx_XMLTools::LoadDataSetFromXmlEx(set, table, {}, QString(), true);
    for (int r = 0; r < table.rowCount(); ++r) {
        QVariantMap row;
        // Keys are stored in lower case because specifyField looks them up that way, which makes
        // field names independent of case.
        for (int f = 0; f < table.fieldCount(); ++f)
            row.insert(table.fieldDef(f).name.toLower(), table.valueAt(r, f));
        rows.append(row);
    }
    return rows;
}

// The other name is tried when the first field is missing or empty. A 0 is a value and not empty,
// so it does not lead to the second name.
QVariant specifyField(const QVariantMap &row, const char *name, const char *otherName = nullptr)
{
    const QVariant value = row.value(QString::fromLatin1(name).toLower());
    if ((!value.isValid() || value.toString().isEmpty()) && otherName)
        return row.value(QString::fromLatin1(otherName).toLower());
    return value;
}

// Dates come as date-times or as "yyyy-MM-dd ..." text; empty means none.
QDate specifyDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // Only the first ten characters are read, so a time after the day is dropped. Text in another
    // form gives an invalid date, which Expired treats as no limit.
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString shortDate(const QDate &date) { return date.toString(QStringLiteral("yy-MM-dd")); }

} // namespace

QString CardSpecifyPayModel::TimeItem::nameShown() const
{
    return available() ? itemName : specifytext::itemUnavailableMark();
}

CardSpecifyPayModel::CardSpecifyPayModel(CardSpecifyPayServices services) : m_s(services) {}

// Returns false and leaves the outputs untouched when the item is not found. The left join keeps
// an item without a unit, whose unit then comes back empty. The type is the stored data type plus
// 1, the same shift BuyableItems applies, so both speak of the same item types.
bool CardSpecifyPayModel::ReadItemInfo(DbConnection &db, int item, QString &name, int &itemType, QString &unit)
{
    QSqlQuery q = db.query(QStringLiteral("select a.vhrName, a.intDataType + 1, u.vhrName from ProductItem a "
                                          "left join BaseData u on a.intUnit=u.intID where a.intID=?"),
                           {item});
    if (!q.next())
        return false;
    name = q.value(0).toString();
    itemType = q.value(1).toInt();
    unit = q.value(2).toString();
    return true;
}

void CardSpecifyPayModel::Load(int card, bool newStyle, bool priceEdit, int priceCate, const QStringList &existing)
{
    m_newStyle = newStyle;
    m_priceEdit = priceEdit;
    m_priceCate = priceCate;
    // An unreadable value leaves the box unticked.
    const QString stored = m_s.shop.GetRunParam(specifytext::purchasePriceParam(), QStringLiteral("false"));
    // SetUsePurchasePrice stores "-1" or "0", and both that form and "true" in any case are
    // understood. Other text converts to 0 and so counts as off.
    m_usePurchasePrice = stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                         || (stored.toInt() != 0);
    // One business date for every expiry test of the session.
    m_today = m_s.shop.BusinessToday();

    m_categories.clear();
    m_categories.append(specifytext::allItems(), 0);
    // Both category readers have the same signature and are called through member pointers. Their
    // results end up in one list, where only the prefix shows whether a category holds services or
    // products.
    for (const auto &[read, prefix] : {std::pair{&ICardSpecifyPayShop::ServiceCategories, specifytext::servicePrefix()},
                                       std::pair{&ICardSpecifyPayShop::ProductCategories, specifytext::productPrefix()}}) {
        PickList list;
        (m_s.shop.*read)(list);
        for (int i = 0; i < list.count(); ++i)
            m_categories.append(prefix + list.text(i), list.id(i));
    }

    // The order of the loads matters: LoadTimeItems takes package names from the packages, and
    // TakeExisting needs both the time items and the accounts. The business date must be set
    // before LoadAccounts, which tests expiry with it.
    if (m_newStyle) {
        LoadPackages(card);
        LoadAccounts(card);
    }
    LoadTimeItems(card);
    TakeExisting(existing);
}

void CardSpecifyPayModel::SetUsePurchasePrice(bool on)
{
    // The setting is stored at once and not on confirmation, so the next Load finds it even if
    // this choice is dropped.
    m_usePurchasePrice = on;
    m_s.shop.SetRunParam(specifytext::purchasePriceParam(), on ? QStringLiteral("-1") : QStringLiteral("0"));
}

void CardSpecifyPayModel::LoadPackages(int card)
{
    m_packages.clear();
    for (const QVariantMap &row : specifyRecords(m_s.card.PackageSet(card))) {
        Package p;
        // Some fields may come under either of two names; the second counts only when the first is
        // missing or empty.
        p.id = specifyField(row, "intPackageID", "intID").toInt();
        p.itemID = specifyField(row, "intPackageItemID", "intItemID").toInt();
        p.status = specifyField(row, "intStatus").toInt();
        p.name = specifyField(row, "vhrName").toString();
        // A package without a name of its own in the reply is named after its package item.
        if (p.name.isEmpty())
            p.name = m_s.card.PackageName(p.itemID);
        p.createTime = specifyDate(specifyField(row, "dtmCreateTime"));
        p.limitDate = specifyDate(specifyField(row, "dtmLifeLimitDate", "dtmLimitDate"));
        m_packages.append(p);
    }
}

void CardSpecifyPayModel::LoadAccounts(int card)
{
    m_accounts.clear();
    for (const QVariantMap &row : specifyRecords(m_s.card.ExtraAccounts(card))) {
        ExtraAccount a;
        a.accountID = specifyField(row, "intAccountID").toInt();
        a.code = specifyField(row, "vhrCode").toString();
        a.name = specifyField(row, "vhrName").toString();
        a.status = specifyField(row, "intStatus").toInt();
        a.accountCate = specifyField(row, "intACateID").toInt();
        a.moneySurplus = specifyField(row, "decMoneySurplus").toDouble();
        a.lifeLimitDate = specifyDate(specifyField(row, "dtmLifeLimitDate"));
        a.createTime = specifyDate(specifyField(row, "dtmCreateTime", "decCreateTime"));
        // Worked out once per load, and AddItem and RemoveLine go by it. An account whose limit is
        // today still counts as usable.
        a.canUse = a.status == 0 && !Expired(a.lifeLimitDate);
        m_accounts.append(a);
    }
}

void CardSpecifyPayModel::LoadTimeItems(int card)
{
    m_timeItems.clear();
    for (const QVariantMap &row : specifyRecords(m_s.card.TimeItems(card))) {
        TimeItem t;
        t.accountID = specifyField(row, "intAccountID").toInt();
        t.itemID = specifyField(row, "intItemID").toInt();
        t.itemType = specifyField(row, "intItemType").toInt();
        t.itemStatus = specifyField(row, "intItemStatus").toInt();
        t.packageID = specifyField(row, "intPackageID").toInt();
        t.itemCateName = specifyField(row, "vhrItemCateName").toString();
        t.itemName = specifyField(row, "vhrItemName").toString();
        t.unit = specifyField(row, "vhrUnit").toString();
        t.timeSurplus = specifyField(row, "decTimeSurplus").toDouble();
        t.moneySurplus = specifyField(row, "decMoneySurplus").toDouble();
        // Id 0 marks items that belong to no package. A package whose id could not be read also
        // has id 0, and the test keeps it from lending its name to ordinary items.
        if (const Package *p = FindPackage(t.packageID); p && t.packageID != 0)
            t.packageName = p->name;
        m_timeItems.append(t);
    }
}

// Puts an earlier choice back on the freshly loaded data. Each entry goes to the time items of its
// account first; failing that, in the new style, it becomes a consume line if the account is
// known, and otherwise it is dropped. The account is read from PayBandAccountID, a different key
// from the AccountID that Result writes.
void CardSpecifyPayModel::TakeExisting(const QStringList &existing)
{
    m_lines.clear();
    for (const QString &pay : existing) {
        const int account = payparam::get(pay, QStringLiteral("PayBandAccountID")).toInt();
        const double amount = payparam::getNumber(pay, QStringLiteral("Amount"));
        const int detail = payparam::get(pay, QStringLiteral("ItemDetailID")).toInt();
        bool onTimeItem = false;
        // The match is by account alone and the loop does not stop at the first hit, so all time
        // items of that account take the amount. If two entries name the same account, the later
        // one wins.
        for (TimeItem &t : m_timeItems) {
            if (t.accountID != account)
                continue;
            // Loaded without the row checks: the earlier choice stands as it was.
            t.consumeTime = amount;
            t.consume = amount > 0;
            t.itemDetailID = detail;
            onTimeItem = true;
        }
        // Whether the account can still be used is not asked, so a line from an account that has
        // since expired is kept.
        if (onTimeItem || !m_newStyle || !FindAccount(account))
            continue;
        ConsumeLine line;
        line.accountID = account;
        line.itemID = payparam::get(pay, QStringLiteral("ItemID")).toInt();
        line.itemDetailID = detail;
        line.amount = amount;
        line.price = payparam::getNumber(pay, QStringLiteral("Price"));
        // Only ids and numbers are taken from the entry; name, type and unit are looked up again
        // by item id.
        m_s.shop.ItemInfo(line.itemID, line.itemName, line.itemType, line.unit);
        m_lines.append(line);
    }
}

// The limit day itself is still valid, and an invalid date means no limit.
bool CardSpecifyPayModel::Expired(const QDate &limit) const { return limit.isValid() && limit < m_today; }

// Builds a flat list in display order. In each node the first number is the kind (1 heading, 2
// ordinary items, 3 package, 4 account), the second the package or account id, and the third the
// depth, from 0 for the card to 2 for single packages and accounts. The old style stops after the
// ordinary items.
QList<CardSpecifyPayModel::Node> CardSpecifyPayModel::Tree(bool showOldPackages, bool showOldAccounts) const
{
    QList<Node> nodes;
    nodes.append({1, 0, 0, specifytext::cardHeading()});
    nodes.append({2, 0, 1, specifytext::ordinaryItems()});
    if (!m_newStyle)
        return nodes;
    nodes.append({1, 0, 1, specifytext::packagesHeading()});
    for (const Package &p : m_packages) {
        // The format also serves as the state: it is compared with the valid text below to decide
        // what to hide, so the voided and expired texts must differ from it. A package both voided
        // and expired shows as voided.
        QString format = specifytext::packageValid();
        if (p.status != 0)
            format = specifytext::packageVoided();
        else if (Expired(p.limitDate))
            format = specifytext::packageExpired();
        if (format != specifytext::packageValid() && !showOldPackages)
            continue;
        nodes.append({3, p.id, 2, format.arg(p.name, shortDate(p.createTime))});
    }
    nodes.append({1, 0, 1, specifytext::accountsHeading()});
    for (const ExtraAccount &a : m_accounts) {
        // An account running out today can still pay today, but is not
        // offered unless asked for.
        const bool old = a.status != 0 || (a.lifeLimitDate.isValid() && a.lifeLimitDate <= m_today);
        if (old && !showOldAccounts)
            continue;
        const QString limit = a.lifeLimitDate.isValid() ? QStringLiteral(" (%1)").arg(shortDate(a.lifeLimitDate)) : QString();
        // An expired account has no format of its own; the limit date in brackets is what shows
        // it.
        const QString format = a.status != 0 ? specifytext::accountVoided() : specifytext::accountValid();
        nodes.append({4, a.accountID, 2, format.arg(a.name, limit)});
    }
    return nodes;
}

// The pointer leads into the model's list and holds only until the packages are loaded again.
// FindAccount works the same way for the accounts.
const CardSpecifyPayModel::Package *CardSpecifyPayModel::FindPackage(int id) const
{
    for (const Package &p : m_packages)
        if (p.id == id)
            return &p;
    return nullptr;
}

const CardSpecifyPayModel::ExtraAccount *CardSpecifyPayModel::FindAccount(int accountId) const
{
    for (const ExtraAccount &a : m_accounts)
        if (a.accountID == accountId)
            return &a;
    return nullptr;
}

// Gives positions in the full time item list, the rows that Tick and SetConsumeTime expect.
// Package 0 selects the card's ordinary items.
QList<int> CardSpecifyPayModel::TimeItemRows(int packageId) const
{
    QList<int> rows;
    for (int i = 0; i < m_timeItems.size(); ++i)
        if (m_timeItems.at(i).packageID == packageId)
            rows.append(i);
    return rows;
}

// Without time items there is nothing to edit. Ordinary items and packages that are not in the
// list count as editable; a listed package must have status 0.
bool CardSpecifyPayModel::PackageEditable(int packageId) const
{
    if (TimeItemRows(packageId).isEmpty())
        return false;
    const Package *p = FindPackage(packageId);
    return packageId == 0 || !p || p->status == 0;
}

// Ticking sets one count without looking at the surplus, so an item with 0.5 left is only reported
// when Confirm checks its package. The row must be valid.
void CardSpecifyPayModel::Tick(int row, bool on)
{
    TimeItem &t = m_timeItems[row];
    t.consume = on;
    t.consumeTime = on ? 1 : 0;
}

// A refused value changes nothing. With a surplus of 3, entering 3 is accepted and 3.5 is refused;
// entering 0 is accepted and unticks the item.
QString CardSpecifyPayModel::SetConsumeTime(int row, double counts)
{
    const TimeItem &t = m_timeItems.at(row);
    if (!t.available())
        return specifytext::itemUnavailable();
    if (counts < 0)
        return specifytext::countsNegative();
    if (counts > t.timeSurplus)
        return specifytext::countsOverSurplus();
    m_timeItems[row].consumeTime = counts;
    m_timeItems[row].consume = counts > 0;
    return {};
}

QList<CardSpecifyPayModel::BuyableItem> CardSpecifyPayModel::BuyableItems(int accountId, int category) const
{
    QList<BuyableItem> items;
    const ExtraAccount *account = FindAccount(accountId);
    if (!account)
        return items;
    // What can be bought depends on the account's category, not on the single account, so an
    // unknown account offers nothing.
    for (const ExtraAccountPayableItem &i : m_s.shop.PayableItems(account->accountCate, category))
        items.append({i.id, i.category, i.dataType + 1, i.code, i.name, i.unit});
    return items;
}

QList<int> CardSpecifyPayModel::LineRows(int accountId) const
{
    QList<int> rows;
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).accountID == accountId)
            rows.append(i);
    return rows;
}

double CardSpecifyPayModel::RemainingAfter(int accountId) const
{
    const ExtraAccount *account = FindAccount(accountId);
    double left = account ? account->moneySurplus : 0;
    for (const ConsumeLine &line : m_lines)
        if (line.accountID == accountId)
            left -= line.amount;
    return left;
}

QString CardSpecifyPayModel::AddItem(int accountId, const BuyableItem &item, int *lineRow)
{
    const ExtraAccount *account = FindAccount(accountId);
    if (!account || !account->canUse)
        return specifytext::accountCannotAdd();
    // An account holds at most one line per item added here. Adding the item again succeeds,
    // leaves the amount as it is and reports the existing row, so the caller can go to that line.
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).accountID == accountId && m_lines.at(i).itemID == item.id) {
            if (lineRow)
                *lineRow = i;
            return {};
        }
    }
    ConsumeLine line;
    line.accountID = accountId;
    line.itemID = item.id;
    line.itemName = item.name;
    line.unit = item.unit;
    line.itemType = item.itemType;
    line.amount = 1;
    double price = 0;
    // A negative discount means none, while 0 is a real discount that makes the item free.
    double discount = -1;
    m_s.shop.ExtraAccountItemPrice(m_priceCate, account->accountCate, item.id, price, discount);
    // The discount is the percentage still to pay: a price of 80 with a discount of 75 gives 60.
    line.price = discount >= 0 ? price * discount / 100 : price;
    m_lines.append(line);
    if (lineRow)
        *lineRow = int(m_lines.size()) - 1;
    return {};
}

QString CardSpecifyPayModel::RemoveLine(int lineRow)
{
    // A row outside the list is ignored and reported as success, so removing with nothing selected
    // does no harm.
    if (lineRow < 0 || lineRow >= m_lines.size())
        return {};
    const ExtraAccount *account = FindAccount(m_lines.at(lineRow).accountID);
    if (!account || !account->canUse)
        return specifytext::accountCannotRemove();
    // Later lines move up by one, so rows obtained before this call must be fetched again.
    m_lines.removeAt(lineRow);
    return {};
}

QString CardSpecifyPayModel::SetLineAmount(int lineRow, double amount)
{
    // Written as a negated test so that NaN is refused together with zero and negative amounts.
    // The row is not checked here or in SetLinePrice, so it must be a current one.
    if (!(amount > 0))
        return specifytext::amountNotPositive();
    m_lines[lineRow].amount = amount;
    return {};
}

QString CardSpecifyPayModel::SetLinePrice(int lineRow, double price)
{
    // Unlike the amount, a price of 0 is allowed.
    if (price < 0)
        return specifytext::priceNegative();
    m_lines[lineRow].price = price;
    return {};
}

// Checks the time items of the given package and names the first one whose counts exceed its
// surplus; empty text means none does. The check is needed because Tick and TakeExisting set
// counts without comparing them with the surplus.
QString CardSpecifyPayModel::Confirm(int lastPackageId) const
{
    for (const int row : TimeItemRows(lastPackageId)) {
        const TimeItem &t = m_timeItems.at(row);
        if (t.consumeTime > t.timeSurplus)
            return specifytext::countsShort().arg(t.itemName);
    }
    return {};
}

// Writes one entry per chosen time item, then one per consume line. ConsumeCate tells the two
// apart, with 1 for counts and 2 for items bought from an extra account.
QStringList CardSpecifyPayModel::Result() const
{
    using payparam::number;
    QStringList result;
    for (const TimeItem &t : m_timeItems) {
        // Both the tick and a positive count are required, so a ticked item with 0 counts is left
        // out.
        if (!t.consume || !(t.consumeTime > 0))
            continue;
        QString entry;
        payparam::set(entry, QStringLiteral("ConsumeCate"), QStringLiteral("1"));
        payparam::set(entry, QStringLiteral("AccountID"), number(t.accountID));
        payparam::set(entry, QStringLiteral("ItemID"), number(t.itemID));
        payparam::set(entry, QStringLiteral("Amount"), number(t.consumeTime));
        payparam::set(entry, QStringLiteral("TimeSurplus"), number(t.timeSurplusAfter()));
        payparam::set(entry, QStringLiteral("ItemType"), number(t.itemType));
        // The detail id read by TakeExisting is passed on, so an entry from an earlier choice
        // stays tied to its detail row.
        payparam::set(entry, QStringLiteral("ItemDetailID"), number(t.itemDetailID));
        payparam::set(entry, QStringLiteral("PackageName"), t.packageName);
        // The price of one count is the money left divided by the counts left: 100 over 8 counts
        // gives 12.50. The surplus test also prevents a division by zero. When the condition fails
        // the entry has no Price key at all, rather than a price of 0.
        if (m_usePurchasePrice && t.moneySurplus > 0 && t.timeSurplus > 0)
            payparam::set(entry, QStringLiteral("Price"), QString::asprintf("%.2f", t.moneySurplus / t.timeSurplus));
        result.append(entry);
    }
    for (const ConsumeLine &line : m_lines) {
        QString entry;
        payparam::set(entry, QStringLiteral("ConsumeCate"), QStringLiteral("2"));
        payparam::set(entry, QStringLiteral("AccountID"), number(line.accountID));
        payparam::set(entry, QStringLiteral("ItemID"), number(line.itemID));
        payparam::set(entry, QStringLiteral("Amount"), number(line.amount));
        payparam::set(entry, QStringLiteral("ItemType"), number(line.itemType));
        payparam::set(entry, QStringLiteral("ItemDetailID"), number(line.itemDetailID));
        // A line always carries its price, whether or not purchase prices are switched on, as that
        // setting concerns time items only.
        payparam::set(entry, QStringLiteral("Price"), number(line.price));
        result.append(entry);
    }
    return result;
}

} // namespace quellix
