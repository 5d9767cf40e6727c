// The bound card, the queries, the deposit-mode queries and the forwarders
// of the card-account client.
#include "AccountMgrTexts.h"
#include "core/tools/FailureLog.h"
#include "Tdm_AccountMgr.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/Money.h"

#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quellix {

using namespace AccountMgrTexts;

namespace {

// The table number handed to LocalKeyOfGlobal wherever an item id from a server reply is turned
// into the shop's own item id. Both uses must pass the same number, or the old and new styles
// would resolve items differently.
constexpr int kItemTable = 46;

// One column of a MemTable as define() takes it. The size matters to the text columns; the number
// and date columns leave it at 0.
struct FieldDef
{
    // The name is how the rows are read back later, so it must match the spelling in the value()
    // and asInteger() calls below.
    QString name;
    FieldType type;
    int size = 0;
};

// Gives a table its columns in the order listed and opens it. The order counts where rows are
// appended by position, as GetPackageTimeItemsXML does.
void define(MemTable &table, std::initializer_list<FieldDef> fields)
{
    for (const FieldDef &f : fields)
        table.addField(f.name, f.type, f.size);
    // Opened last, once the columns are complete; from then on the methods just empty and refill
    // the table.
    table.open();
}

// A boolean reply attribute: "true" in any case or a number other than 0.
bool boolText(const QString &v)
{
    // The word is tried first, since "true" would fail as a number and read as false.
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    // Text that is no number leaves ok false and counts as false, so an empty attribute means no.
    // "1", "-1" and "0.5" are true; "0" and "no" are false.
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok && n != 0;
}

// Amounts in replies are read through Money in one place, so the totals and the surplus columns
// follow the same reading of text.
double numberOf(const QString &v)
{
    return Money::fromText(v);
}

} // namespace

// Lays out the working tables once for the life of the object. The three services are kept by
// reference and must outlive it; the mirror is also used by worker threads that
// GetExtraAccountCateSet starts.
Tdm_AccountMgr::Tdm_AccountMgr(Tdm_RemoteSvr &remote, Tdm_DAO &dao, IMirrorTableDownload &mirror)
    : m_remote(remote), m_dao(dao), m_mirror(mirror)
{
    // The accounts of the bound card in the new style: BindCard fills it, GetPackageTimeItemsXML
    // and GetBoundCardExtraAccounts read it. Those two hand out the surplus columns ending in 2,
    // not the plain ones.
    define(m_currCardAccounts, {{QStringLiteral("intItemID"), FieldType::Integer},
                                  {QStringLiteral("decMoneySurplus"), FieldType::Float},
                                  {QStringLiteral("decTimeSurplus"), FieldType::Float},
                                  {QStringLiteral("decFundSurplus"), FieldType::Float},
                                  {QStringLiteral("decMoneySurplus2"), FieldType::Float},
                                  {QStringLiteral("decTimeSurplus2"), FieldType::Float},
                                  {QStringLiteral("decFundSurplus2"), FieldType::Float},
                                  {QStringLiteral("uGUID"), FieldType::WideString, 16},
                                  {QStringLiteral("intAccountID"), FieldType::Integer},
                                  {QStringLiteral("intAccountCate"), FieldType::Integer},
                                  {QStringLiteral("vhrAccountCateCode"), FieldType::WideString, 10},
                                  {QStringLiteral("vhrAccountCateName"), FieldType::WideString, 50},
                                  {QStringLiteral("intStatus"), FieldType::Integer},
                                  {QStringLiteral("intACateID"), FieldType::Integer},
                                  {QStringLiteral("dtmCreateTime"), FieldType::DateTime},
                                  {QStringLiteral("dtmLifeLimitDate"), FieldType::DateTime},
                                  {QStringLiteral("intPackageID"), FieldType::Integer}});
    // Holds an old-style reply while LoadOldStyleTimeItems turns its rows into text lines; the
    // later queries read those lines and not this table.
    define(m_cardTimeItemAccounts, {{QStringLiteral("intAccountID"), FieldType::Integer},
                                      {QStringLiteral("intItemID"), FieldType::Integer},
                                      {QStringLiteral("vhrItemName"), FieldType::WideString, 50},
                                      {QStringLiteral("decTimeSurplus"), FieldType::Float},
                                      {QStringLiteral("decValidTimeSurplus"), FieldType::Float},
                                      {QStringLiteral("intPackageID"), FieldType::Integer},
                                      {QStringLiteral("decMoneySurplus"), FieldType::Float},
                                      {QStringLiteral("decValidMoneySurplus"), FieldType::Float}});
    // The result rows of GetPackageTimeItemsXML. They are appended by position, so a column added
    // or moved here needs the same change in the appendRecord call there.
    define(m_cardPackageTimeItems, {{QStringLiteral("intAccountID"), FieldType::Integer},
                                      {QStringLiteral("intItemID"), FieldType::Integer},
                                      {QStringLiteral("intItemType"), FieldType::Integer},
                                      {QStringLiteral("intPackageID"), FieldType::Integer},
                                      {QStringLiteral("vhrItemCateName"), FieldType::WideString, 50},
                                      {QStringLiteral("vhrItemName"), FieldType::WideString, 50},
                                      {QStringLiteral("vhrUnit"), FieldType::WideString, 10},
                                      {QStringLiteral("decTimeSurplus"), FieldType::Float},
                                      {QStringLiteral("decMoneySurplus"), FieldType::Float},
                                      {QStringLiteral("intItemStatus"), FieldType::Integer}});
    // Shared by GetFundModeDetails and GetDefaultFundModeDetails. Each empties it before loading,
    // so it holds the rows of whichever ran last.
    define(m_fundModeFundDetails, {{QStringLiteral("intID"), FieldType::Integer},
                                     {QStringLiteral("intItemID"), FieldType::Integer},
                                     {QStringLiteral("decFundTime"), FieldType::Float},
                                     {QStringLiteral("decAccountMoney"), FieldType::Float},
                                     {QStringLiteral("decFundMoney"), FieldType::Float},
                                     {QStringLiteral("intAccountCate"), FieldType::Integer},
                                     {QStringLiteral("intACateID"), FieldType::Integer},
                                     {QStringLiteral("intAlonePresent"), FieldType::Integer}});
}

// The worker list goes with the object, and a std::jthread joins when it is destroyed: a category
// download still under way holds up the destruction until it ends.
Tdm_AccountMgr::~Tdm_AccountMgr() = default;

// Reads the switch afresh on each call, with false as the default. BindCard chooses by it which
// store to fill, and GetPackageTimeItemsXML asks again to choose which to read, so the setting has
// to stay the same while a card is bound.
bool Tdm_AccountMgr::NewStyle() const
{
    return boolText(m_dao.Common().GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false")));
}

// Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 comes out as "0.3",
// not 0.30000000000000004. From 1e15 upwards the text turns to exponent form.
QString Tdm_AccountMgr::Number(double value)
{
    return QString::number(value, 'g', 15);
}

// The common way out for the queries of this class. The reply may be a null document, which some
// callers test for themselves and others meet as a missing node.
QDomDocument Tdm_AccountMgr::Call(const QString &verb, const QString &params)
{
    return m_remote.CommonRemoteCall(verb, params);
}

// ---- the bound card -----------------------------------------------------------

void Tdm_AccountMgr::BindCard(int cardId)
{
    // The last card's items go first, so that IsBoundTimeItem cannot answer from them if loading
    // the new card fails. In the new style the list stays unset.
    m_timeItems.reset();
    m_boundCardId = cardId;
    if (NewStyle()) {
        m_synthesis = QDomDocument();
        m_currCardAccounts.emptyTable();
        QString params;
        set(params, "CardID", QString::number(cardId));
        set(params, "GetCardTypeTimeItemTimeRateSet", QStringLiteral("false"));
        set(params, "GetPackageSet", QStringLiteral("true"));
        // One call brings both the accounts and the packages; the accounts are copied into a table
        // below, while the packages stay in the document for GetBoundCardPackageSet.
        QDomDocument doc = Call(QStringLiteral("card_getavailablecardsynthesisdata"), params);
        if (doc.isNull())
            throw Exception(text("从服务端提取会员卡信息失败"));
        // Kept whole until the card is released, another is bound in the new style or the cache is
        // cleared.
        m_synthesis = doc;
        // A reply without account records is no failure: the table was emptied above and stays so.
        const QDomElement records = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/AccountInfoSet/RecordSet"), false);
        if (!records.isNull())
            Tvx_XMLTools::LoadDataSetFromXml(records, m_currCardAccounts);
    } else {
        withPrefix("从服务端取得数据失败：", [&] { LoadOldStyleTimeItems(cardId); });
    }
    // Reached only when the data was loaded; a failure leaves by exception before this entry.
    m_dao.Common().LogText(text("绑定会员卡准备会员卡数据 会员卡ID：") + QString::number(cardId));
}

// Fills m_timeItems for a card in the old style: each server row whose item the shop knows becomes
// one text line of named values, with its local item id beside it.
void Tdm_AccountMgr::LoadOldStyleTimeItems(int cardId)
{
    // Set to an empty list rather than left unset, so a card without time items differs from no
    // old-style data at all.
    m_timeItems = TimeItemList();
    QString params;
    set(params, "CardID", QString::number(cardId));
    const QDomDocument doc = Call(QStringLiteral("Card_GetTimeItemAccountInfoSet"), params);
    m_cardTimeItemAccounts.emptyTable();
    const QDomElement records = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/AccountInfoSet/RecordSet"), false);
    if (!records.isNull())
        Tvx_XMLTools::LoadDataSetFromXml(records, m_cardTimeItemAccounts);
    for (int row = 0; row < m_cardTimeItemAccounts.rowCount(); ++row) {
        m_cardTimeItemAccounts.moveTo(row);
        // Replies carry the server's item id, the rest of the program uses the local one. If the
        // server's 310 is the shop's 12, the line below says intTimeCardPayItemID 12 and itemIds
        // gets 12.
        const int localId = m_dao.LocalKeyOfGlobal(kItemTable, m_cardTimeItemAccounts.asInteger(QStringLiteral("intItemID")));
        // An item without a local counterpart is left out altogether, so each old-style line has
        // an item id above 0.
        if (localId <= 0)
            continue;
        auto field = [&](const char *name) { return m_cardTimeItemAccounts.value(QString::fromLatin1(name)).toString(); };
        QString line;
        set(line, "intPackageID", field("intPackageID"));
        set(line, "intAccountID", field("intAccountID"));
        set(line, "intTimeCardPayItemID", QString::number(localId));
        set(line, "vhrPayItem", field("vhrItemName"));
        set(line, "decSurplusTime", field("decTimeSurplus"));
        set(line, "decValidSurplusTime", field("decValidTimeSurplus"));
        set(line, "decSurplusMoney", field("decMoneySurplus"));
        set(line, "decValidSurplusMoney", field("decValidMoneySurplus"));
        // The line and its id are added together, which keeps both lists the same length and
        // order.
        m_timeItems->lines << line;
        m_timeItems->itemIds << localId;
    }
}

// Two things of different reach: the cached money information goes for the card passed in, the
// binding goes whichever card it holds. Clearing m_boundCardId is what makes the bound-card
// queries refuse from then on, even though the account table keeps its rows.
void Tdm_AccountMgr::ReleaseBoundCard(int cardId)
{
    m_moneyAccountCache.remove(cardId);
    if (m_boundCardId != 0) {
        m_timeItems.reset();
        m_synthesis = QDomDocument();
        m_boundCardId = 0;
    }
    m_dao.Common().LogText(text("释放绑定会员卡准备的数据，会员卡ID：") + QString::number(cardId));
}

// Forgets what was kept from the server for every card and member and drops the binding, so a card
// must be bound again before its packages or extra accounts can be asked for.
void Tdm_AccountMgr::ClearCache()
{
    m_moneyAccountCache.clear();
    m_memberCreditCache.clear();
    if (m_boundCardId != 0) {
        m_timeItems.reset();
        m_synthesis = QDomDocument();
        m_boundCardId = 0;
    }
}

// Lists the time items of the bound card with the shop's own item names and units. A packageId of
// 0 or more keeps the rows of that package alone, so 0 selects rows whose package is 0; a negative
// one keeps all rows.
QDomDocument Tdm_AccountMgr::GetPackageTimeItemsXML(int cardId, int packageId)
{
    // The second test refuses a cardId of 0 while nothing is bound, where both ids would be equal.
    if (cardId != m_boundCardId || m_boundCardId == 0)
        throw Exception(text("该卡未提前绑定不能做本操作"));
    m_cardPackageTimeItems.emptyTable();
    // Both styles build their rows through this one step, so the result has the same columns
    // whichever store it came from.
    auto add = [&](int accountId, int packageOfRow, int itemId, const QVariant &times, const QVariant &money) {
        QString name, cateName, unit;
        QVariant status, type;
        if (itemId > 0) {
            // Names, unit, status and type come from the shop's item data, not from the server. An
            // item with no data there still gets a row, with those columns empty.
            MemTable &item = m_dao.GetItemProperty(itemId);
            if (item.rowCount() > 0) {
                item.first();
                name = item.value(QStringLiteral("vhrItemName")).toString();
                cateName = item.value(QStringLiteral("vhrItemCateName")).toString();
                unit = item.value(QStringLiteral("vhrUnit")).toString();
                status = item.value(QStringLiteral("intItemStatus"));
                type = item.value(QStringLiteral("intItemType"));
            }
        } else if (NewStyle()) {
            // New-style rows are kept even if the item has no local id, so that the balance still
            // shows, under a name saying the item is unavailable. Old-style rows of that kind were
            // dropped while binding.
            name = text("[该项目不可用]");
        }
        m_cardPackageTimeItems.appendRecord(
            {accountId, itemId, type, packageOfRow, cateName, name, unit, times, money, status});
    };
    if (NewStyle()) {
        for (int row = 0; row < m_currCardAccounts.rowCount(); ++row) {
            m_currCardAccounts.moveTo(row);
            // The table holds accounts of other categories too; they have no place in a list of
            // time items.
            if (m_currCardAccounts.asInteger(QStringLiteral("intAccountCate")) != TimeItem)
                continue;
            const int pkg = m_currCardAccounts.asInteger(QStringLiteral("intPackageID"));
            // With packageId 3, a row of package 5 is passed over; with -1 the first test fails
            // and both packages are listed.
            if (packageId >= 0 && pkg != packageId)
                continue;
            // An id the shop cannot resolve comes back as 0 or less and takes the unavailable
            // branch of add().
            add(m_currCardAccounts.asInteger(QStringLiteral("intAccountID")), pkg,
                m_dao.LocalKeyOfGlobal(kItemTable, m_currCardAccounts.asInteger(QStringLiteral("intItemID"))),
                m_currCardAccounts.value(QStringLiteral("decTimeSurplus2")),
                m_currCardAccounts.value(QStringLiteral("decMoneySurplus2")));
        }
    } else if (m_timeItems) {
        // as_const keeps the loop from detaching the shared list, so no copy is made.
        for (const QString &line : std::as_const(m_timeItems->lines)) {
            const int pkg = get(line, "intPackageID").toInt();
            if (packageId >= 0 && pkg != packageId)
                continue;
            // The valid surplus is handed out, not the whole surplus that stands in the same line.
            add(get(line, "intAccountID").toInt(), pkg, get(line, "intTimeCardPayItemID").toInt(),
                numberOf(get(line, "decValidSurplusTime")), numberOf(get(line, "decValidSurplusMoney")));
        }
    }
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), m_cardPackageTimeItems);
    return doc;
}

// Answers from the document BindCard kept, without asking the server again. If it holds no
// PackageSet, the result is a bare Data root.
QDomDocument Tdm_AccountMgr::GetBoundCardPackageSet(int cardId)
{
    if (cardId != m_boundCardId || m_boundCardId == 0)
        throw Exception(text("调用的卡事先未绑定"));
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Data"), QStringLiteral("utf-8"));
    const QDomElement packages = Tvx_XMLTools::GetNodeByPath(m_synthesis, QStringLiteral("/PackageSet"), false);
    // A node belongs to the document it was made in, so it is imported before it is appended; the
    // import is a deep copy, and the kept document stays whole for the next query.
    if (!packages.isNull())
        doc.documentElement().appendChild(doc.importNode(packages, true));
    return doc;
}

// Answers from the table BindCard filled in the new style. The result is a document of its own,
// which the caller may change freely.
QDomDocument Tdm_AccountMgr::GetBoundCardExtraAccounts(int cardId)
{
    if (cardId != m_boundCardId || m_boundCardId == 0)
        throw Exception(text("调用的卡事先未绑定"));
    // Only the extra accounts (categories 4 to 6) travel.
    MemTable extra;
    // The copy has the same columns in the same order, which lets the rows be appended by position
    // below.
    extra.copyStructure(m_currCardAccounts);
    extra.open();
    for (int row = 0; row < m_currCardAccounts.rowCount(); ++row) {
        const int cate = m_currCardAccounts.valueAt(row, m_currCardAccounts.fieldIndex(QStringLiteral("intAccountCate"))).toInt();
        // The range test relies on the category values from Extra to Present being consecutive:
        // category 3 is skipped, 5 is copied.
        if (cate < Extra || cate > Present)
            continue;
        QVariantList values;
        for (int f = 0; f < m_currCardAccounts.fieldCount(); ++f)
            values << m_currCardAccounts.valueAt(row, f);
        extra.appendRecord(values);
    }
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Data"), QStringLiteral("utf-8"));
    // Picks the columns to send; a pair such as vhrAccountCateCode=vhrCode writes the first column
    // under the second name. decMoneySurplus2 thus leaves as decMoneySurplus, and a reader of the
    // reply sees the second amount under the plain name.
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), extra,
                                   {QStringLiteral("intAccountID"), QStringLiteral("vhrAccountCateCode=vhrCode"),
                                    QStringLiteral("vhrAccountCateName=vhrName"), QStringLiteral("intStatus"),
                                    QStringLiteral("intACateID"), QStringLiteral("decMoneySurplus2=decMoneySurplus"),
                                    QStringLiteral("dtmLifeLimitDate"), QStringLiteral("dtmCreateTime")},
                                   false, false, 0, 0);
    return doc;
}

// Answers from the old-style list, by local item id. It is false while no such list is held, which
// includes cards bound in the new style.
bool Tdm_AccountMgr::IsBoundTimeItem(int itemId) const
{
    return m_timeItems && m_timeItems->itemIds.contains(itemId);
}

// Hands out a copy that stays as it is when the card is released or another is bound. It is unset
// when no old-style list is held.
std::optional<Tdm_AccountMgr::TimeItemList> Tdm_AccountMgr::CopyBoundTimeItems() const
{
    return m_timeItems;
}

// ---- queries --------------------------------------------------------------------

QString Tdm_AccountMgr::GetMoneyAccountInfo(int cardId)
{
    // A hit costs no server call and may be older than the server's figures; ReleaseBoundCard for
    // this card or ClearCache makes the next call ask again.
    if (m_moneyAccountCache.contains(cardId))
        return m_moneyAccountCache.value(cardId);
    const QString result = withPrefix("从服务端取得数据失败：", [&] {
        QString params;
        set(params, "CardID", QString::number(cardId));
        const QDomDocument doc = Call(QStringLiteral("Card_GetMoneyAccountInfo"), params);
        const QDomElement info = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Info"), false);
        // A reply without Info must fail here: otherwise a line of empty fields would be cached
        // and returned as the card's data.
        if (info.isNull())
            throw Exception(text("从服务端返回数据出错"));
        QString out;
        set(out, "nCardID", attr(info, "ID"));
        set(out, "bIsMoneyCard", attr(info, "SaleType").trimmed() == QLatin1String("1") ? QStringLiteral("-1") : QStringLiteral("0"));
        set(out, "nMemberID", attr(info, "MemberID"));
        set(out, "sMemberName", attr(info, "MemberName"));
        set(out, "sCardNo", attr(info, "CardNo"));
        set(out, "sCardTypeName", attr(info, "CardTypeName"));
        set(out, "fValidSurplusMoney", attr(info, "ValidSurplusMoney"));
        set(out, "fCentSurplus", attr(info, "CentSurplus"));
        set(out, "fValidCreditMoney", attr(info, "ValidCreditMoney"));
        set(out, "fTotalFundSurplus", attr(info, "TotalFundSurplus"));
        set(out, "fTotalAccountSurplus", attr(info, "TotalAccountSurplus"));
        return out;
    });
    // Stored after the call has succeeded, so a failure is not remembered and the next call tries
    // again.
    m_moneyAccountCache.insert(cardId, result);
    return result;
}

namespace {

// Asks the server a yes-or-no question about a card for CanFund and CanWithdrawal. A refusal
// returns false and sets cause; a yes leaves cause as the caller had it. A failed call is an
// exception, not a refusal.
bool canVerb(Tdm_RemoteSvr &remote, const char *verb, int cardId, QString &cause)
{
    return withPrefix("从服务器请求数据失败: ", [&] {
        QString params;
        set(params, "CardID", QString::number(cardId));
        const QDomDocument doc = remote.CommonRemoteCall(QString::fromLatin1(verb), params);
        const QDomElement root = doc.documentElement();
        if (boolText(attr(root, "Can")))
            return true;
        // The test is on the attribute being there, so a Cause2 that is present but empty gives an
        // empty cause, and the general wording stands in just for a missing one.
        cause = root.hasAttribute(QStringLiteral("Cause2")) ? attr(root, "Cause2") : text("未知错误");
        return false;
    });
}

} // namespace

bool Tdm_AccountMgr::CanFund(int cardId, QString &cause)
{
    return canVerb(m_remote, "Card_CanFund", cardId, cause);
}

bool Tdm_AccountMgr::CanWithdrawal(int cardId, QString &cause)
{
    return canVerb(m_remote, "Card_CanWithdrawal", cardId, cause);
}

// Unlike the questions above, this one gives no cause. The answer is read as a whole number: "1"
// is yes, while "0", an empty value or any other word is no.
bool Tdm_AccountMgr::CanBackCard(int cardId)
{
    return withPrefix("从服务端取得数据失败：", [&] {
        QString params;
        set(params, "CardID", QString::number(cardId));
        return attr(Call(QStringLiteral("Card_CanBackCard"), params).documentElement(), "CanBackCard").trimmed().toInt() != 0;
    });
}

// The result is 0 when the reply's CardTypeID is no whole number, so a caller must take 0 as no
// known type.
int Tdm_AccountMgr::GetCardTypeIDByCardID(int cardId)
{
    return withPrefix("从服务器请求数据失败: ", [&] {
        QString params;
        set(params, "CardID", QString::number(cardId));
        return attr(Call(QStringLiteral("CardType_GetIDByCardID"), params).documentElement(), "CardTypeID").trimmed().toInt();
    });
}

// A null reply is turned into an exception, so a caller that gets a document back can read it
// without testing for null.
QDomDocument Tdm_AccountMgr::GetAccountCateInfoSet(int cardId)
{
    QString params;
    set(params, "CardID", QString::number(cardId));
    QDomDocument doc = Call(QStringLiteral("card_getaccountcateinfoset"), params);
    if (doc.isNull())
        throw Exception(text("从服务端返回数据出错"));
    return doc;
}

// Puts the reply into the caller's document. The node just names that document: its whole content
// is replaced, not the node alone, so elements the caller took from it before no longer belong to
// its tree.
void Tdm_AccountMgr::GetAccountDetails(int accountId, QDomNode node)
{
    QString params;
    set(params, "AccountID", QString::number(accountId));
    const QDomDocument reply = Call(QStringLiteral("card_getaccountdetails"), params);
    if (reply.isNull())
        throw Exception(text("从服务端返回数据出错"));
    // QDomDocument is a handle on shared data, so setting the content through this local copy
    // changes the caller's document too.
    QDomDocument owner = node.isDocument() ? node.toDocument() : node.ownerDocument();
    // The -1 writes the reply without added line breaks or indents, which would otherwise come
    // back as white space between the elements.
    owner.setContent(reply.toString(-1));
}

// Has the server turn the card into one of another card type. The reply is not looked at, so a
// failure reaches the caller as an exception or not at all.
void Tdm_AccountMgr::MoneyCardToAvailableCard(int cardId, int newCardTypeId, bool canPresentMoneyAlone,
                                              bool copyCardTypeAttr)
{
    QString params;
    set(params, "CardID", QString::number(cardId));
    set(params, "NewCardTypeID", QString::number(newCardTypeId));
    set(params, "CopyCardTypeAttr", copyCardTypeAttr ? QStringLiteral("1") : QStringLiteral("0"));
    set(params, "CanPresentMoneyAlone", canPresentMoneyAlone ? QStringLiteral("1") : QStringLiteral("0"));
    m_remote.CommonRemoteCallSync(QStringLiteral("Card_MoneyCardToAvailableCard"), params, true);
}

// Tries to refresh the categories from the mirror, but waits no longer than m_cateWaitMSec, then
// answers from the local copy either way. With a mirror that throws at once, the worker logs the
// failure and signals, and the local categories are returned without the full wait.
QDomDocument Tdm_AccountMgr::GetExtraAccountCateSet()
{
    // The worker may finish after the wait gave up: it signals only while
    // the waiting side still holds the event, under the lock they share.
    struct Event
    {
        // Guards both flags; the worker and the waiting side must hold it to read or change them.
        std::mutex mutex;
        std::condition_variable cv;
        // Set on success and on failure alike: it says the attempt is over, not that new
        // categories came.
        bool signalled = false;
        // Set by the waiting side when it stops waiting, signalled or not; a worker that ends
        // later then leaves the event alone.
        bool released = false;
    };
    // Shared ownership, because a slow worker still needs the event after this method has
    // returned.
    auto event = std::make_shared<Event>();
    // Removing a worker joins its thread. Taking out just those marked done means the join has
    // next to nothing to wait for, while a slow download stays in the list and does not block this
    // call.
    m_cateWorkers.remove_if([](const CateWorker &w) { return w.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    IMirrorTableDownload *mirror = &m_mirror;
    // The worker takes the mirror by pointer and not this object, so it touches no member here.
    // The mirror's download runs on that thread and has to bear being called beside a slower one
    // from an earlier call.
    m_cateWorkers.push_back({done, std::jthread([event, mirror, done] {
                                 try {
                                     mirror->DownloadTableSet(69);
                                 } catch (...) {
                                     // The thread's edge: the categories already
                                     // mirrored still answer.
                                     FailureLog::WriteCurrent(QStringLiteral("下载项目类别失败"));
                                 }
                                 {
                                     std::lock_guard lock(event->mutex);
                                     if (!event->released) {
                                         event->signalled = true;
                                         event->cv.notify_all();
                                     }
                                 }
                                 // The last step of the thread, outside the lock: whoever sees it
                                 // set knows the thread needs nothing more.
                                 done->store(true);
                             })});
    {
        std::unique_lock lock(event->mutex);
        // The condition also covers a worker that signalled before the wait began, and a wake-up
        // without a signal, which goes back to waiting for the time left.
        event->cv.wait_for(lock, std::chrono::milliseconds(m_cateWaitMSec), [&] { return event->signalled; });
        event->released = true;
    }
    return m_dao.GetExtraAccountCateXml();
}

// ---- deposit modes --------------------------------------------------------------

void Tdm_AccountMgr::GetCardTypeFundModes(QStringList &modes, QList<int> &modeIds, int cardTypeId)
{
    // The new style returns with both lists as the caller passed them.
    if (NewStyle())
        return;
    withPrefix("从服务器请求数据失败: ", [&] {
        QString params;
        set(params, "CardTypeID", QString::number(cardTypeId));
        const QDomDocument doc = Call(QStringLiteral("CardType_GetFundModeSet"), params);
        MemTable table;
        // A local table, so this query leaves the rows kept by the deposit-mode details untouched.
        define(table, {{QStringLiteral("intID"), FieldType::Integer},
                         {QStringLiteral("vhrCode"), FieldType::WideString, 20},
                         {QStringLiteral("vhrName"), FieldType::WideString, 50}});
        const QDomElement records = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/FundModeSet/RecordSet"), false);
        if (!records.isNull())
            Tvx_XMLTools::LoadDataSetFromXml(records, table);
        for (int row = 0; row < table.rowCount(); ++row) {
            table.moveTo(row);
            // Text and id are appended in step, so a position in modes gives the id at the same
            // position in modeIds. A row with id 7, code A and name Std adds "A:Std" and 7. The
            // lists are not cleared first, so the caller passes them empty if it wants these modes
            // alone.
            modes << table.value(QStringLiteral("vhrCode")).toString() + QLatin1Char(':')
                         + table.value(QStringLiteral("vhrName")).toString();
            modeIds << table.asInteger(QStringLiteral("intID"));
        }
    });
}

// Returns one deposit mode as text lines with its totals. The call is made outside withPrefix, so
// just an error in reading the reply runs through that wording. The outputs are written after the
// details were found; before that they keep the caller's values.
void Tdm_AccountMgr::GetFundModeDetails(int fundModeId, QStringList &fundLines, double &fundTotal, double &accountTotal)
{
    QString params;
    set(params, "FundModeID", QString::number(fundModeId));
    const QDomDocument doc = Call(QStringLiteral("CardType_SpecifyFundModeFundDetails"), params);
    withPrefix("从服务端取得充值模式数据失败: ", [&] {
        const QDomElement details = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/FundDetails"), false);
        if (details.isNull())
            throw Exception(text("从服务端返回数据出错"));
        fundTotal = numberOf(attr(details, "TotalFundMoney"));
        // The account total is the deposit plus the money given on opening the card: 100 paid and
        // 20 given make 120.
        accountTotal = numberOf(attr(details, "OpenCardPresentMoney")) + fundTotal;
        fundLines.clear();
        m_fundModeFundDetails.emptyTable();
        const QDomElement records = details.firstChildElement(QStringLiteral("RecordSet"));
        if (!records.isNull())
            Tvx_XMLTools::LoadDataSetFromXml(records, m_fundModeFundDetails);
        for (int row = 0; row < m_fundModeFundDetails.rowCount(); ++row) {
            m_fundModeFundDetails.moveTo(row);
            auto field = [&](const char *name) { return m_fundModeFundDetails.value(QString::fromLatin1(name)).toString(); };
            QString line;
            set(line, "ItemID", field("intItemID"));
            set(line, "FundTime", field("decFundTime"));
            set(line, "Money", field("decAccountMoney"));
            set(line, "FundMoney", field("decFundMoney"));
            fundLines << line;
        }
    });
}

// Like GetFundModeDetails, but for the mode a card type starts with, and with the account category
// in each line. presentCent and presentMoney are written only if a matching row exists, so the
// caller must set them beforehand.
void Tdm_AccountMgr::GetDefaultFundModeDetails(int cardTypeId, QStringList &fundLines, double &presentCent,
                                               double &presentMoney, double &fundTotal, double &accountTotal)
{
    withPrefix("从服务端取得充值模式数据失败: ", [&] {
        const bool newStyle = NewStyle();
        QString params;
        set(params, "CardTypeID", QString::number(cardTypeId));
        set(params, "NewStyleEnabled", newStyle ? QStringLiteral("1") : QStringLiteral("0"));
        const QDomDocument doc = Call(QStringLiteral("CardType_DefaultFundModeFundDetails"), params);
        const QDomElement details = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/FundDetails"), false);
        if (details.isNull())
            throw Exception(text("从服务端返回数据出错"));
        // A missing or empty value counts as no, and so does text that is no whole number.
        const QString aloneText = attr(details, "AlonePresent").trimmed();
        const bool alonePresent = !aloneText.isEmpty() && aloneText.toInt() != 0;
        fundLines.clear();
        if (newStyle) {
            QString header;
            set(header, "AlonePresent", alonePresent ? QStringLiteral("1") : QStringLiteral("0"));
            // In the new style the first line is a header marked with '#', not a deposit row; a
            // reader of fundLines has to treat it apart. The old style has no such line.
            fundLines << QLatin1Char('#') + header;
        }
        fundTotal = numberOf(attr(details, "TotalFundMoney"));
        // Money presented alone stays out of the account total: with 100 paid and 20 given the
        // total is 100 then, and 120 otherwise.
        accountTotal = alonePresent ? fundTotal : numberOf(attr(details, "OpenCardPresentMoney")) + fundTotal;
        m_fundModeFundDetails.emptyTable();
        const QDomElement records = details.firstChildElement(QStringLiteral("RecordSet"));
        if (!records.isNull())
            Tvx_XMLTools::LoadDataSetFromXml(records, m_fundModeFundDetails);
        for (int row = 0; row < m_fundModeFundDetails.rowCount(); ++row) {
            m_fundModeFundDetails.moveTo(row);
            auto field = [&](const char *name) { return m_fundModeFundDetails.value(QString::fromLatin1(name)).toString(); };
            const int cate = m_fundModeFundDetails.asInteger(QStringLiteral("intAccountCate"));
            const int aCate = m_fundModeFundDetails.asInteger(QStringLiteral("intACateID"));
            QString line;
            set(line, "AccountCate", field("intAccountCate"));
            set(line, "ItemID", field("intItemID"));
            set(line, "ACateID", field("intACateID"));
            set(line, "FundTime", field("decFundTime"));
            set(line, "Money", field("decAccountMoney"));
            set(line, "FundMoney", field("decFundMoney"));
            // The mark is written for money rows alone; in lines of other categories the name is
            // absent rather than 0.
            if (cate == Money)
                set(line, "AlonePresent", field("intAlonePresent"));
            fundLines << line;
            // Among the extra accounts, category id -1 carries the points given and -2, tested
            // below, the money given. Their rows also stay in fundLines as ordinary lines, and if
            // an id appears twice the later row wins.
            if (cate == Extra && aCate == -1)
                presentCent = m_fundModeFundDetails.asFloat(QStringLiteral("decAccountMoney"));
            if (cate == Extra && aCate == -2)
                presentMoney = m_fundModeFundDetails.asFloat(QStringLiteral("decAccountMoney"));
        }
    });
}

// ---- forwarders -------------------------------------------------------------------

int Tdm_AccountMgr::CardAccountConsume(int cardId, int times, double money, const QString &billCode, bool doTest,
                                       double &fundPart)
{
    // Money and times change places between this method and the remote one. A test run sends no
    // booking key, so the key remains for the real booking; the bill goes along in both cases.
    return m_remote.Member_AccountConsume(cardId, money, times, billCode, doTest, fundPart, doTest ? QString() : m_bookingKey,
                                          m_bookingBill);
}

// A booking the shop's mirror answered while the server was out of reach is
// known by minus its queued call. Once the replay sent it, the server's own
// id stands for it; until then 0.
int Tdm_AccountMgr::ReplayedDetailOf(int offlineId)
{
    // The sign is turned to find the queue row: -12 looks up intID 12. A row that is complete but
    // has no detail id also gives 0, so a caller cannot tell it from one still waiting.
    return m_dao.Connection()
        .scalar(QStringLiteral("select ifnull(intDetailID,0) from su_LocalReduCallRecords where intID=?"
                               " and dtmCompleteTime is not null"),
                {-offlineId}, 0)
        .toInt();
}

// The replay books an offline call in the server's ledger, where the single
// cancel verbs do not look: a detail it answered is cancelled the batch way.
bool Tdm_AccountMgr::ReplayedIntoLedger(int detailId, int action, const QString &billCode)
{
    // Detail, action and bill must all match, so a queue row with the same detail number under
    // another action or bill does not send the cancel down the batch way.
    return m_dao.Connection()
               .scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intDetailID=? and intAction=?"
                                      " and dtmCompleteTime is not null and vhrBillCode=?"),
                       {detailId, action, billCode}, 0)
               .toInt()
           > 0;
}

// Whether the queued call behind this booking is already marked as taken back, in which case the
// cancel methods return without doing anything more. An id of 0 is never taken back.
bool Tdm_AccountMgr::TakenBackByReplay(int detailId, const QString &actions, const QString &billCode)
{
    // A negative id names its queue row by itself, so neither the actions nor the bill is
    // compared, and the row need not be complete.
    if (detailId < 0)
        return m_dao.Connection()
                   .scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intID=?"
                                          " and ifnull(intTakeBack,0)<>0"),
                           {-detailId}, 0)
                   .toInt()
               > 0;
    // A server id needs the bill and the actions as well to find its row. The actions are put into
    // the statement as text, not bound, so they must be a fixed list such as "1,5" and not
    // anything entered.
    return detailId > 0
           && m_dao.Connection()
                      .scalar(QStringLiteral("select count(*) from su_LocalReduCallRecords where intDetailID=? and vhrBillCode=?"
                                             " and dtmCompleteTime is not null and ifnull(intTakeBack,0)<>0"
                                             " and intAction in (%1)")
                                  .arg(actions),
                              {detailId, billCode}, 0)
                      .toInt()
                  > 0;
}

// Gives the queue to cancel in, or fails with a message if there is none, so callers need no null
// test. The returned pointer shares ownership and keeps the queue alive during the call made on
// it.
std::shared_ptr<ILocalReduCall> Tdm_AccountMgr::QueueOfOfflineCalls()
{
    std::shared_ptr<ILocalReduCall> mirror = m_remote.LocalReduCall();
    if (!mirror)
        throw Exception(text("本地冗余数据未启用，无法撤销离线记账"));
    return mirror;
}

// Cancels a card booking wherever it now stands. A negative id is a queued call: -12 is taken out
// of the queue, or, if the replay has already booked it as 845, cancelled on the server as 845. An
// id of 0 does nothing.
void Tdm_AccountMgr::CardAccountConsumeCancel(int detailId, const QString &billCode, const QString &bookingKey)
{
    // Comes before anything else, so a booking that was already taken back is not cancelled a
    // second time.
    if (TakenBackByReplay(detailId, QStringLiteral("1,5"), billCode))
        return;
    if (detailId < 0) {
        // Still queued: taken out of the queue, so the replay never sends it.
        if (const int replayed = ReplayedDetailOf(detailId); replayed > 0)
            detailId = replayed;
        else {
            try {
                // The queue takes the negative id as it is; the fields that describe a card or
                // bill are left blank.
                QueueOfOfflineCalls()->Member_AccountConsumeCancel(0, 0, detailId, QString(), QString(), QString());
                return;
            } catch (const Exception &) {
                // The replay booked it while the cancel waited: it is
                // cancelled on the server like any booking there.
                const int landed = ReplayedDetailOf(detailId);
                // Still no server id, so the replay is not the reason for the refusal: the queue's
                // own exception goes on to the caller.
                if (landed <= 0)
                    throw;
                detailId = landed;
            }
        }
    }
    // By now a negative id has been exchanged for a server id or the method has left. The detail
    // 845 found in the ledger under action 1 for this bill goes the batch way; an ordinary one
    // takes the single verb.
    if (detailId > 0 && ReplayedIntoLedger(detailId, 1, billCode))
        CancelAsBatch(false, detailId, billCode, bookingKey);
    else if (detailId != 0)
        m_remote.Member_AccountConsumeCancel(detailId, bookingKey);
}

// Sends one cancel as a batch of one line. Card money travels as Mode 1, PayMode 2 with
// CardDetailID, earned points as Mode 2, PayMode 0 with AddCentDetailID; the three values belong
// together. For points the id may be negative, since AddCentCancel passes queued ids on unchanged.
void Tdm_AccountMgr::CancelAsBatch(bool earnedPoints, int detailId, const QString &billCode, const QString &bookingKey)
{
    QString line;
    // Without a key the name is left out of the line altogether instead of being sent empty.
    if (!bookingKey.isEmpty())
        set(line, "BookingKey", bookingKey);
    set(line, "Mode", earnedPoints ? QStringLiteral("2") : QStringLiteral("1"));
    set(line, "PayMode", earnedPoints ? QStringLiteral("0") : QStringLiteral("2"));
    set(line, earnedPoints ? "AddCentDetailID" : "CardDetailID", QString::number(detailId));
    BatchPayCancel({line}, billCode);
}

// Finds the booking key a replayed call was sent with. Rows not yet complete are passed over, so a
// call still waiting gives an empty key, as does an id of 0.
QString Tdm_AccountMgr::ReplayedCallKey(int detailId, const QString &actions, const QString &billCode)
{
    if (detailId < 0)
        return m_dao.Connection()
            .scalar(QStringLiteral("select ifnull(vhrBookingKey,'') from su_LocalReduCallRecords where intID=?"
                                   " and dtmCompleteTime is not null"),
                    {-detailId}, QString())
            .toString();
    if (detailId == 0)
        return {};
    // The bill code is bound twice: first to let every bill through when it equals '', then to
    // compare it. If several rows fit, the one queued last is taken. The actions are put in as
    // text and must be a fixed list.
    return m_dao.Connection()
        .scalar(QStringLiteral("select ifnull(vhrBookingKey,'') from su_LocalReduCallRecords where intDetailID=?"
                               " and intAction in (%1) and dtmCompleteTime is not null and (?='' or vhrBillCode=?)"
                               " order by intID desc limit 1")
                    .arg(actions),
                {detailId, billCode, billCode}, QString())
        .toString();
}

int Tdm_AccountMgr::AddCentDetail(int cardId, double amount, const QString &billCode, bool doTest)
{
    // Written as a negated test so that an amount that is not a number is turned away along with
    // zero and negative ones. The 0 returned means nothing was booked, and AddCentCancel passes
    // over a 0.
    if (doTest || cardId <= 0 || !(amount > 0))
        return 0;
    return m_remote.CardCent_GenerateAddCentDetail(cardId, amount, billCode, m_bookingKey, m_bookingBill);
}

// Only a test run is held back here, with 0 for no booking; card and amount go to the server as
// given.
int Tdm_AccountMgr::DescCentDetail(int cardId, bool doTest, double amount, const QString &billCode)
{
    if (doTest)
        return 0;
    return m_remote.CardCent_GenerateDescCentDetail(cardId, amount, billCode, m_bookingKey, m_bookingBill);
}

// Takes earned points back by one of two ways: -7 goes to the batch as it is, 845 goes there if
// the replay booked it under action 4 for this bill, and otherwise to the single cancel verb. An
// id of 0 does nothing.
void Tdm_AccountMgr::AddCentCancel(int detailId, const QString &billCode, const QString &bookingKey)
{
    // A failure is the caller's to keep: the settlement journal knows the
    // bill, the card and the points, and asks the server what happened.
    // Points earned offline (still queued, or booked in the ledger by the
    // replay) go back the way a batch cancels them.
    if (TakenBackByReplay(detailId, QStringLiteral("4,9"), billCode))
        return;
    if (detailId < 0 || (detailId > 0 && ReplayedIntoLedger(detailId, 4, billCode)))
        CancelAsBatch(true, detailId, billCode, bookingKey);
    else if (detailId > 0)
        m_remote.CardCent_AddCentCancel(detailId, bookingKey);
}

// Just an id above 0 is sent, so the 0 that DescCentDetail gives for a test run needs no care from
// the caller.
void Tdm_AccountMgr::DescCentCancel(int detailId, const QString &bookingKey)
{
    if (detailId > 0)
        m_remote.CardCent_DescCentCancel(detailId, bookingKey);
}

// Answers from the cache if it can. A failed call stores nothing; booking, cancelling,
// ReadMemberCreditInfo and ClearCache make the next call ask the server.
QString Tdm_AccountMgr::GetMemberCreditInfo(int memberId)
{
    if (m_memberCreditCache.contains(memberId))
        return m_memberCreditCache.value(memberId);
    const QString info = m_remote.MemberCredit_GetInfo(memberId);
    m_memberCreditCache.insert(memberId, info);
    return info;
}

// Asks the server each time and keeps nothing. Text that does not parse as XML is reported as an
// error, so no half-read document gets out.
QDomDocument Tdm_AccountMgr::MemberCreditDetails(int memberId)
{
    QDomDocument doc;
    if (!doc.setContent(m_remote.MemberCredit_AccountDetails(memberId)))
        throw Exception(text("从服务端返回数据出错"));
    return doc;
}

// The fresh reading: with the cached entry removed first, GetMemberCreditInfo has to ask the
// server and stores the new answer. If that fails, the old figure is gone too and cannot be taken
// for a current one.
QString Tdm_AccountMgr::ReadMemberCreditInfo(int memberId)
{
    m_memberCreditCache.remove(memberId);
    return GetMemberCreditInfo(memberId);
}

int Tdm_AccountMgr::MemberCreditConsume(int memberId, const QString &billCode, double money, bool doTest,
                                        double &fundMoney)
{
    // What was kept of the member's credit no longer holds once it is booked.
    if (!doTest)
        m_memberCreditCache.remove(memberId);
    // As with card money, a test run carries no booking key. The cached credit was dropped before
    // this call, so even if it fails the next look asks the server.
    return m_remote.MemberCredit_GenerateConsumeDetail(memberId, money, billCode, doTest, fundMoney,
                                                       doTest ? QString() : m_bookingKey, m_bookingBill);
}

void Tdm_AccountMgr::MemberCreditConsumeCancel(int detailId, const QString &bookingKey)
{
    // The detail does not say whose it was: every member's is asked afresh.
    m_memberCreditCache.clear();
    // The cache is cleared even for an id of 0, for which nothing is sent.
    if (detailId > 0)
        m_remote.MemberCredit_ConsumeCancel(detailId, bookingKey);
}

// Works through the local data alone: the lines of the item payment are fetched, marked and handed
// back to the DAO, with no call to the server from here.
void Tdm_AccountMgr::LocalPayItemTimeCancel(int payDetailId)
{
    QStringList lines = m_dao.GetPayItemTimeDetailIds(payDetailId);
    // By reference, so the mark lands in the lines that are passed on and not in copies.
    for (QString &line : lines)
        set(line, "OperateKind", QStringLiteral("1"));
    m_dao.CancelAccountDetails(lines);
}

// Keeps a card operation for later handling, first in the log and then in the shop's table. The
// server data and the cause are joined on with + instead of arg(), so a percent sign in them is
// not taken for a placeholder.
void Tdm_AccountMgr::AddRepairRecord(const QString &operation, const QString &billCode, const QString &guid, int cardId,
                                     int memberId, double money, const QString &serverData, const QString &cause)
{
    // The cashier is told the record is in the program's log, and no window
    // shows the table: the whole record goes to the log first, whatever the
    // logging switch says and whether or not the row below can be written.
    m_dao.Common().LogRecord(text("卡账户待处理记录：") + operation + QLatin1Char(' ')
                             + QStringLiteral("账单【%1】 卡ID=%2 会员ID=%3 金额=%4 ")
                                   .arg(billCode)
                                   .arg(cardId)
                                   .arg(memberId)
                                   .arg(QString::number(money, 'f', 2))
                             + serverData + QLatin1Char(' ') + cause);
    // If this insert fails, the exception reaches the caller with the log entry already written.
    // The row keeps the amount as passed, while the log shows it with two decimals.
    m_dao.Connection().exec(QStringLiteral("insert into Card_AccountRepairRecords (dtmTime, vhrOperation, vhrBillCode, uGUID,"
                                           " intCardID, intMemberID, decMoney, vhrServerData, vhrCause) values"
                                           " (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {m_dao.Common().GetNow(), operation, billCode, guid, cardId, memberId, money, serverData, cause});
}

} // namespace quellix
