/*
 * Keeps one deposit mode in memory while it is edited and exchanges it with the server as XML
 * record sets. LoadTimeItems has to fill the item table first, because LoadMode only lays a mode's
 * times and amounts over rows already there. The setters for the totals, the times and the item
 * amounts end in timeSumChanged, which recomputes the item sum and gives the money account the
 * rest. SaveFundMode sends what UpdateDocument builds and clears the changed mark once the call
 * has returned. Creating or deleting a mode leaves the mode list as it was until LoadModes runs
 * again.
 */
#include "FundModeSetting.h"

#include "CardStores.h"
#include "CardTypeServices.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

#include <cmath>

namespace quellix {

namespace {

// Rounds to whole cents, so 33.3333 becomes 33.33. Sums and ratio results pass through here, which
// keeps tiny floating-point remainders from making a balance of zero look negative.
double fundCents(double v) { return std::round(v * 100.0) / 100.0; }

// A field without a label is hidden, which suits ids and the tables used only for transfer. Fields
// are read-only unless the caller says otherwise.
MemField fundField(const char *name, FieldType type, const char *label = nullptr, bool readOnly = true)
{
    MemField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.readOnly = readOnly;
    if (label)
        f.displayLabel = QString::fromUtf8(label);
    else
        f.visible = false;
    return f;
}

QString fundModeParams(const char *name, int value)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), QString::number(value));
    return params;
}

} // namespace

// Only the deposited times and the account amount are open to editing; the ratio columns come from
// the card type. The hook refuses negative times when a row is posted, whichever method posts it.
FundModeSetting::FundModeSetting(const CardTypeServices &services, int cardTypeId) : m_s(services), m_cardTypeId(cardTypeId)
{
    using F = FieldType;
    m_items.setFields({fundField("vhrItemCode", F::String, "计次服务项目|编号"),
                       fundField("vhrItemName", F::String, "计次服务项目|名称"),
                       fundField("decTime", F::Float, "次数比|次数"),
                       fundField("decMoney", F::Float, "次数比|金额"),
                       fundField("decFundTime", F::Float, "充值|次数", false),
                       fundField("decAccountMoney", F::Float, "充值|账户金额", false),
                       fundField("intItemID", F::Integer),
                       fundField("intFundModeDetailID", F::Integer)});
    m_items.open();
    m_items.beforePost = [](MemTable &t) {
        if (t.asFloat(QStringLiteral("decFundTime")) < 0)
            throw Exception(QStringLiteral("计次充值数量不能小于 0"));
    };
}

// Replaces all item rows, so times and amounts of a loaded mode are gone afterwards and LoadMode
// has to run again to bring them back.
void FundModeSetting::LoadTimeItems()
{
    const QDomDocument reply = m_s.Call(QStringLiteral("CardType_GetTimeItemSet"), fundModeParams("CardTypeID", m_cardTypeId),
                                        QStringLiteral("从服务端取得计次项目信息失败: "));
    m_items.emptyTable();
    Tvx_XMLTools::LoadDataSetFromXml(Tvx_XMLTools::GetNodeByPath(reply, QStringLiteral("/TimeItemSet/RecordSet"), false), m_items);
    // The server may not know the shop's item codes and names: the shop's
    // own items fill what it left empty.
    for (int row = 0; row < m_items.rowCount(); ++row) {
        m_items.moveTo(row);
        if (!m_items.asString(QStringLiteral("vhrItemName")).isEmpty())
            continue;
        // The server's item ids are global ones, so the shop's own key is looked up before
        // ProductItem is read. Without a match the row stays, with a placeholder as its name,
        // because the mode may still hold money for it.
        const int local = m_s.dao.LocalKeyOfGlobal(46, m_items.asInteger(QStringLiteral("intItemID")));
        QSqlQuery q = m_s.stores.Connection().query(QStringLiteral("select vhrCode, vhrName from ProductItem where intID = ?"), {local});
        m_items.edit();
        if (local > 0 && q.next()) {
            m_items.setValue(QStringLiteral("vhrItemCode"), q.value(0).toString());
            m_items.setValue(QStringLiteral("vhrItemName"), q.value(1).toString());
        } else {
            m_items.setValue(QStringLiteral("vhrItemName"), QStringLiteral("[本店无此项目]"));
        }
        m_items.post();
    }
    m_items.first();
}

void FundModeSetting::LoadModes()
{
    m_modes.clear();
    m_modeIds.clear();
    m_s.server.FundModes(m_modes, m_modeIds, m_cardTypeId);
}

// Overwrites the edited state with the stored mode and marks it unchanged. When the reply has no
// base record, the paid and present amounts become 0.
void FundModeSetting::LoadMode(int modeId)
{
    const QDomDocument reply = m_s.Call(QStringLiteral("CardType_FundMode_GetInfo"), fundModeParams("FundModeID", modeId),
                                        QStringLiteral("从服务端取得存款模式信息失败: "));
    MemTable base;
    base.setFields({fundField("intID", FieldType::Integer), fundField("decTotalMoney", FieldType::Float),
                    fundField("decFundMoney", FieldType::Float)});
    base.open();
    Tvx_XMLTools::LoadDataSetFromXml(Tvx_XMLTools::GetNodeByPath(reply, QStringLiteral("/BaseInfo/RecordSet"), false), base);
    MemTable details;
    details.setFields({fundField("intID", FieldType::Integer), fundField("intFundModeID", FieldType::Integer),
                       fundField("intItemID", FieldType::Integer), fundField("decMoney", FieldType::Float),
                       fundField("decTime", FieldType::Float)});
    details.open();
    Tvx_XMLTools::LoadDataSetFromXml(Tvx_XMLTools::GetNodeByPath(reply, QStringLiteral("/TimeItemSet/RecordSet"), false), details);
    base.first();
    m_modeId = modeId;
    m_totalFund = base.isEmpty() ? 0 : base.asFloat(QStringLiteral("decFundMoney"));
    // The server stores the total and the paid part, so the present is their difference: a total
    // of 1200 with 1000 paid gives 200.
    m_presentMoney = base.isEmpty() ? 0 : fundCents(base.asFloat(QStringLiteral("decTotalMoney")) - m_totalFund);
    m_moneyAccount = 0;
    const int itemField = details.fieldIndex(QStringLiteral("intItemID"));
    // Item id -1 marks the detail line of the money account; UpdateDocument writes it under the
    // same id.
    const int moneyAccountRow = details.findRow(itemField, -1);
    if (moneyAccountRow >= 0)
        m_moneyAccount = details.valueAt(moneyAccountRow, details.fieldIndex(QStringLiteral("decMoney"))).toDouble();
    const int current = m_items.currentRow();
    for (int row = 0; row < m_items.rowCount(); ++row) {
        m_items.moveTo(row);
        const int found = details.findRow(itemField, m_items.asInteger(QStringLiteral("intItemID")));
        m_items.edit();
        // An item the mode does not contain gets null in all three columns, which also wipes what
        // a previously loaded mode left in the row.
        const auto detail = [&](const char *name) {
            return found >= 0 ? details.valueAt(found, details.fieldIndex(QString::fromLatin1(name))) : QVariant();
        };
        m_items.setValue(QStringLiteral("intFundModeDetailID"), detail("intID"));
        m_items.setValue(QStringLiteral("decFundTime"), detail("decTime"));
        m_items.setValue(QStringLiteral("decAccountMoney"), detail("decMoney"));
        m_items.post();
    }
    if (current >= 0 && current < m_items.rowCount())
        m_items.moveTo(current);
    // Summed here and not through timeSumChanged, which would replace the stored money account
    // with a computed one and mark the mode as changed.
    double sum = 0;
    for (int row = 0; row < m_items.rowCount(); ++row)
        sum += m_items.valueAt(row, m_items.fieldIndex(QStringLiteral("decAccountMoney"))).toDouble();
    m_timeFund = fundCents(sum);
    m_dirty = false;
}

void FundModeSetting::timeSumChanged()
{
    double sum = 0;
    for (int row = 0; row < m_items.rowCount(); ++row)
        sum += m_items.valueAt(row, m_items.fieldIndex(QStringLiteral("decAccountMoney"))).toDouble();
    m_timeFund = fundCents(sum);
    // The money account takes what the items leave over: 1000 paid plus 200 present minus 300 in
    // items gives 900. The result may fall below 0 during editing; SaveFundMode refuses it then.
    m_moneyAccount = fundCents(m_totalFund + m_presentMoney - m_timeFund);
    m_dirty = true;
}

void FundModeSetting::SetTotalFund(double value)
{
    m_totalFund = value;
    timeSumChanged();
}

void FundModeSetting::SetPresentMoney(double value)
{
    m_presentMoney = value;
    timeSumChanged();
}

// Sets the money account directly. The value holds only until the next call of timeSumChanged,
// which computes it anew from the totals.
void FundModeSetting::SetMoneyAccount(double value)
{
    m_moneyAccount = value;
    m_dirty = true;
}

void FundModeSetting::SetFundTime(int row, const QVariant &times)
{
    m_items.moveTo(row);
    m_items.edit();
    m_items.setValue(QStringLiteral("decFundTime"), times);
    const double ratioTimes = m_items.asFloat(QStringLiteral("decTime"));
    const double ratioMoney = m_items.asFloat(QStringLiteral("decMoney"));
    // With a ratio of 10 times for 500, 3 times are worth 150. A ratio of 0 times or without an
    // amount cannot price the times, so the account amount stays as it was.
    if (ratioTimes != 0 && !m_items.isNull(QStringLiteral("decMoney")))
        m_items.setValue(QStringLiteral("decAccountMoney"), fundCents(ratioMoney * times.toDouble() / ratioTimes));
    m_items.post();
    timeSumChanged();
}

// Sets the amount by hand and leaves the times alone, so the two may depart from the ratio until
// SetFundTime is called for the row again.
void FundModeSetting::SetItemAccountMoney(int row, const QVariant &money)
{
    m_items.moveTo(row);
    m_items.edit();
    m_items.setValue(QStringLiteral("decAccountMoney"), money);
    m_items.post();
    timeSumChanged();
}

QString FundModeSetting::UpdateDocument()
{
    // The document element is "Date", as the server reads it.
    QDomDocument doc = CardTypeServices::NewGb2312Document(QStringLiteral("Date"));
    Tvx_XMLTools::WriteOptions o;
    o.nullMarkers = true;
    MemTable base;
    base.setFields({fundField("intID", FieldType::Integer), fundField("decTotalMoney", FieldType::Float),
                    fundField("decFundMoney", FieldType::Float)});
    base.open();
    base.appendRecord({m_modeId, fundCents(TotalMoney()), m_totalFund});
    QDomElement baseInfo = doc.createElement(QStringLiteral("BaseInfo"));
    doc.documentElement().appendChild(baseInfo);
    Tvx_XMLTools::SaveDataSetToXml(baseInfo, base, o);

    MemTable lines;
    lines.setFields({fundField("intItemID", FieldType::Integer), fundField("decMoney", FieldType::Float),
                     fundField("decTime", FieldType::Float), fundField("intID", FieldType::Integer)});
    lines.open();
    // A money account of 0 gets no line at all, and LoadMode reads a missing line as 0.
    if (m_moneyAccount > 0)
        lines.appendRecord({-1, m_moneyAccount, QVariant(), QVariant()});
    const auto at = [this](int r, const char *name) { return m_items.valueAt(r, m_items.fieldIndex(QString::fromLatin1(name))); };
    for (int r = 0; r < m_items.rowCount(); ++r) {
        // The test is on the ratio's times, not on the deposited ones: an item with a ratio is
        // sent even when nothing is deposited for it, and one without is left out.
        if (!(at(r, "decTime").toDouble() > 0))
            continue;
        // A detail id above 0 names a line the server already has; otherwise the id is sent as
        // null.
        const QVariant detail = at(r, "intFundModeDetailID");
        lines.appendRecord({at(r, "intItemID"), at(r, "decAccountMoney"), at(r, "decFundTime"),
                            detail.toInt() > 0 ? detail : QVariant()});
    }
    QDomElement timeItems = doc.createElement(QStringLiteral("TimeItemSet"));
    doc.documentElement().appendChild(timeItems);
    Tvx_XMLTools::SaveDataSetToXml(timeItems, lines, o);
    return CardTypeServices::Gb2312Text(doc);
}

void FundModeSetting::SaveFundMode()
{
    // An edit still open in the table is posted first, so that the document contains it and the
    // check for negative times is applied.
    if (m_items.isEditing())
        m_items.post();
    if (m_moneyAccount < 0)
        throw Exception(QStringLiteral("储值账户存款额不能小于 0"));
    QString params = fundModeParams("FundModeID", m_modeId);
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Data"), UpdateDocument());
    m_s.Call(QStringLiteral("CardType_FundMode_UpdateInfo"), params, QStringLiteral("更新存款模式失败: "));
    m_dirty = false;
}

int FundModeSetting::NewFundMode(const QString &name)
{
    QString params = fundModeParams("CardTypeID", m_cardTypeId);
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Name"), name.trimmed());
    const QDomDocument reply = m_s.Call(QStringLiteral("CardType_NewFundMode"), params, QStringLiteral("新建存款模式失败: "));
    // Yields 0 when the reply carries no readable id.
    return reply.documentElement().attribute(QStringLiteral("FundModeID")).toInt();
}

void FundModeSetting::DeleteFundMode(int modeId)
{
    m_s.Call(QStringLiteral("CardType_DeleteFundMode"), fundModeParams("FundModeID", modeId), QStringLiteral("删除存款模式失败: "));
}

} // namespace quellix
