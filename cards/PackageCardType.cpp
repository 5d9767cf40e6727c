/*
 * Holds one package card type for editing in two memory tables: a single base row and one row per
 * counted item. Load fills them from the service, or with defaults for id 0, then lists the items
 * that can still be added. Each posted item edit leads to Compute, which derives the account
 * figures, and SaveCardType checks everything, makes sure each local item has a global id and
 * sends the XML. The flag m_loading mutes the post hooks while the class itself writes rows. Items
 * carry a local id for this shop's database and a global id for the server, and the two must not
 * be mixed.
 */
#include "PackageCardType.h"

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

// Load translates global to local ids with this key and SaveCardType translates back, so both must
// use the same one.
constexpr int kProductItemTable = 46;

// Rounding also removes float residue before the sign is tested: 0.3 less items of 0.1 and 0.2 is
// about -0.00000000000000006, which becomes zero and is not refused as negative.
double packageCents(double v) { return std::round(v * 100.0) / 100.0; }

MemField packageField(const char *name, FieldType type, const char *label = nullptr)
{
    MemField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    if (label)
        f.displayLabel = QString::fromUtf8(label);
    return f;
}

// One record set of the wire, its fields in the order given.
struct WireSet
{
    QList<std::pair<const char *, FieldType>> fields;
    // Values are matched to fields by position, so each row must list them in the order of fields.
    QList<QVariantList> rows;

    void writeUnder(QDomElement parent) const
    {
        MemTable t;
        for (const auto &[name, type] : fields)
            t.addField(QString::fromLatin1(name), type);
        t.open();
        for (const QVariantList &row : rows)
            t.appendRecord(row);
        Tvx_XMLTools::WriteOptions o;
        o.nullMarkers = true;
        Tvx_XMLTools::SaveDataSetToXml(parent, t, o);
    }
};

// An item this shop does not have gets a null id, which the tests for an id above zero treat as no
// item.
QVariant positiveOrNullId(int id) { return id > 0 ? QVariant(id) : QVariant(); }

} // namespace

PackageCardType::PackageCardType(const CardTypeServices &services, bool newStyle) : m_s(services), m_newStyle(newStyle)
{
    defineTables();
}

void PackageCardType::defineTables()
{
    using F = FieldType;
    // The fields the server receives come first, in the order it reads them.
    m_base.setFields({packageField("intCardTypeID", F::Integer),
                      packageField("vhrCode", F::String),
                      packageField("vhrName", F::String),
                      packageField("decDiscount", F::Float),
                      packageField("intShowNO", F::Integer),
                      packageField("vhrRemark", F::Memo),
                      packageField("decJFRate", F::Float),
                      packageField("intSaleType", F::Integer),
                      packageField("decOpenCardSaveingMoney", F::Float),
                      packageField("decOpenCardPresentMoney", F::Float),
                      packageField("decAccountMinimumMoney", F::Float),
                      packageField("intLifeDays", F::Integer),
                      packageField("decGainMoneyRote", F::Float),
                      packageField("intServiceChargeCycle", F::Integer),
                      packageField("decServiceChargePrice", F::Float),
                      packageField("intAddCentToParentCard", F::Integer),
                      packageField("intDeductSChargeMode", F::Integer),
                      packageField("intAlonePresent", F::Integer),
                      packageField("decOpenCardPresentCent", F::Float),
                      packageField("intCanFundAgain", F::Integer),
                      packageField("bitAddCentToParentCard", F::Boolean),
                      packageField("bitCanFundAgain", F::Boolean),
                      packageField("bitAlonePresent", F::Boolean),
                      packageField("bitIsWithdrawal", F::Integer),
                      packageField("bitIsStop", F::Integer),
                      packageField("intReadOnly", F::Integer),
                      packageField("decOpenCardAccountTotalMoney", F::Float),
                      packageField("decPresentMoney", F::Float),
                      packageField("decOpenCardSaveingMoney2", F::Float)});
    m_items.setFields({packageField("intIndex", F::Integer, "No."),
                       packageField("vhrItemCode", F::String, "项目编号"),
                       packageField("vhrItemName", F::String, "项目名称"),
                       packageField("fTime", F::Float, "次数比|次数"),
                       packageField("fMoney", F::Float, "次数比|金额"),
                       packageField("decDefaultTime", F::Float, "开卡充值|次数"),
                       packageField("decAccountMoney", F::Float, "开卡充值|账户额"),
                       packageField("intItemID", F::Integer),
                       packageField("intItemGlobalID", F::Integer),
                       packageField("intItemKind", F::Integer),
                       packageField("vhrItemKind", F::String),
                       packageField("intRefID", F::Integer)});
    // These columns are hidden from the user but still needed: the ids tie a row to the shop's
    // item, the server's item and the server's own row.
    for (const char *hidden : {"intItemID", "intItemGlobalID", "intItemKind", "vhrItemKind", "intRefID"})
        m_items.fieldDef(m_items.fieldIndex(QString::fromLatin1(hidden))).visible = false;
    // These columns are filled by code; decAccountMoney in particular is overwritten by each
    // Compute.
    for (const char *fixed : {"intIndex", "vhrItemCode", "vhrItemName", "decAccountMoney"})
        m_items.fieldDef(m_items.fieldIndex(QString::fromLatin1(fixed))).readOnly = true;
    m_base.open();
    m_items.open();
    // The hooks capture this, so they hold only while the object stays at its address.
    m_items.beforePost = [this](MemTable &t) { checkItemRow(t); };
    // Compute and renumber post item rows themselves. Without the flag each of those posts would
    // start Compute again from inside the loop.
    m_items.afterPost = [this](MemTable &) {
        if (!m_loading)
            Compute();
    };
    m_base.beforePost = [this](MemTable &t) { checkBaseRow(t); };
}

void PackageCardType::Load(int cardTypeId)
{
    m_loading = true;
    // The flag has to drop on each way out, including an exception from the service call;
    // otherwise later edits would skip their checks and Compute.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_loading};
    m_base.emptyTable();
    m_items.emptyTable();
    // Id 0 means a new card type. The bit fields and their int twins get matching defaults,
    // because the screen state is kept in the former and the latter are what is sent.
    if (cardTypeId == 0) {
        m_base.append();
        const QList<std::pair<const char *, QVariant>> defaults{
            {"intCardTypeID", 0},           {"vhrCode", QString()},          {"decDiscount", 1.0},
            {"intShowNO", 0},               {"decJFRate", 0.0},              {"intSaleType", 3},
            {"decAccountMinimumMoney", 0.0}, {"decGainMoneyRote", 1.0},      {"intLifeDays", 0},
            {"intServiceChargeCycle", 0},   {"decServiceChargePrice", 0.0}, {"intDeductSChargeMode", 0},
            {"intAddCentToParentCard", 0},  {"bitAddCentToParentCard", false}, {"intCanFundAgain", 1},
            {"bitCanFundAgain", true},      {"bitIsWithdrawal", 1},          {"bitIsStop", 0},
            {"decOpenCardSaveingMoney", 0.0}, {"decOpenCardPresentMoney", 0.0}, {"intAlonePresent", 0},
            {"bitAlonePresent", false},     {"decOpenCardPresentCent", 0.0}};
        for (const auto &[name, value] : defaults)
            m_base.setValue(QString::fromLatin1(name), value);
        // The defaults are posted before the service is asked for a code, so a failed call still
        // leaves a complete row to edit.
        m_base.post();
        // A failed proposal leaves the code empty: the user types one.
        try {
            const QDomDocument reply = m_s.Call(QStringLiteral("cardtype_newcode"), QString());
            if (m_base.asString(QStringLiteral("vhrCode")).isEmpty()) {
                m_base.edit();
                m_base.setValue(QStringLiteral("vhrCode"), reply.documentElement().attribute(QStringLiteral("NewCode")));
                m_base.post();
            }
        } catch (const Exception &) {
        }
    } else {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CardTypeID"), QString::number(cardTypeId));
        const QDomDocument reply = m_s.Call(QStringLiteral("cardtype_getinfo"), params);
        Tvx_XMLTools::LoadDataSetFromXml(Tvx_XMLTools::GetNodeByPath(reply, QStringLiteral("/BaseInfo/RecordSet"), false), m_base);
        m_base.first();
        m_base.edit();
        // The service sends the int fields only, so the bit twins are derived from them here.
        m_base.setValue(QStringLiteral("bitAddCentToParentCard"), m_base.asInteger(QStringLiteral("intAddCentToParentCard")) != 0);
        m_base.setValue(QStringLiteral("bitAlonePresent"), m_base.asInteger(QStringLiteral("intAlonePresent")) != 0);
        // A null value counts as allowed, which agrees with the default of a new card type.
        m_base.setValue(QStringLiteral("bitCanFundAgain"),
                        m_base.isNull(QStringLiteral("intCanFundAgain")) || m_base.asInteger(QStringLiteral("intCanFundAgain")) != 0);
        m_base.post();

        // A separate table takes the reply because its names differ from those of m_items: decTime
        // becomes fTime and decMoney becomes fMoney.
        MemTable wire;
        wire.setFields({packageField("intID", FieldType::Integer), packageField("intItemID", FieldType::Integer),
                        packageField("decTime", FieldType::Float), packageField("decMoney", FieldType::Float),
                        packageField("decDefaultTime", FieldType::Float)});
        wire.open();
        Tvx_XMLTools::LoadDataSetFromXml(Tvx_XMLTools::GetNodeByPath(reply, QStringLiteral("/TimeItemSet/RecordSet"), false), wire);
        for (int row = 0; row < wire.rowCount(); ++row) {
            wire.moveTo(row);
            // On the wire intItemID is the server's global id, while in m_items the same name
            // holds the local one.
            const int globalId = wire.asInteger(QStringLiteral("intItemID"));
            const int localId = m_s.dao.LocalKeyOfGlobal(kProductItemTable, globalId);
            m_items.append();
            // The server's id of this row is kept and sent back as intID on saving. Rows made by
            // AddItem leave it null.
            m_items.setValue(QStringLiteral("intRefID"), wire.value(QStringLiteral("intID")));
            m_items.setValue(QStringLiteral("fTime"), wire.value(QStringLiteral("decTime")));
            m_items.setValue(QStringLiteral("fMoney"), wire.value(QStringLiteral("decMoney")));
            m_items.setValue(QStringLiteral("decDefaultTime"), wire.value(QStringLiteral("decDefaultTime")));
            m_items.setValue(QStringLiteral("intItemGlobalID"), globalId);
            m_items.setValue(QStringLiteral("intItemID"), positiveOrNullId(localId));
            // The left join keeps an item whose category is missing. A stopped item finds no row,
            // so it gets the placeholder name below although its local id stays set.
            QSqlQuery q = m_s.stores.Connection().query(QStringLiteral("select p.vhrCode, p.vhrName, p.intProItemType, b.vhrName, p.vhrGlobalCode"
                                                       " from ProductItem p left join BaseData b on b.intID = p.intProItemType"
                                                       " where p.intID = ? and p.bitIsStop = 0"),
                                        {localId});
            if (localId > 0 && q.next()) {
                m_items.setValue(QStringLiteral("vhrItemCode"), q.value(0).toString());
                // An item with a global code gets the same name prefix as in loadCandidates, so it
                // reads alike in both lists.
                m_items.setValue(QStringLiteral("vhrItemName"),
                                 (q.value(4).toString().isEmpty() ? QString() : QStringLiteral("(公)")) + q.value(1).toString());
                m_items.setValue(QStringLiteral("intItemKind"), q.value(2));
                m_items.setValue(QStringLiteral("vhrItemKind"), q.value(3).toString());
            } else {
                // The row is kept although the shop cannot name the item. Its global id and
                // figures are still there, so saving sends it back instead of dropping it from the
                // card type.
                m_items.setValue(QStringLiteral("vhrItemName"), QStringLiteral("[本店无此项目]"));
            }
            m_items.post();
        }
        renumber();
        m_items.first();
    }
    // The candidates leave out the items already listed, so the item rows must be complete first.
    loadCandidates();
    Compute();
}

void PackageCardType::loadCandidates()
{
    m_candidates.clear();
    QList<int> taken;
    // Rows without a local item contribute 0 here.
    for (int row = 0; row < m_items.rowCount(); ++row)
        taken << m_items.valueAt(row, m_items.fieldIndex(QStringLiteral("intItemID"))).toInt();
    // Unlike the query in Load this joins the category strictly, so an item without one is not
    // offered.
    QString sql = QStringLiteral("select p.intID, p.vhrCode, p.vhrName, p.intProItemType, b.vhrName, p.uGUID, p.vhrGlobalCode"
                                 " from ProductItem p join BaseData b on b.intID = p.intProItemType"
                                 " where p.bitIsStop = 0 and b.intParentID in (3, 4)");
    // Package items cannot be counted items of a new-style package card.
    if (m_newStyle)
        sql += QStringLiteral(" and not exists (select 1 from Item_PackageInnerItems i where i.intParentItemID = p.intID)");
    QSqlQuery q = m_s.stores.Connection().query(sql + QStringLiteral(" order by p.vhrCode"));
    while (q.next()) {
        // AddItem does not look for duplicates; it relies on this list holding no item that is
        // already in the card type.
        if (taken.contains(q.value(0).toInt()))
            continue;
        Candidate c;
        c.itemId = q.value(0).toInt();
        c.code = q.value(1).toString();
        c.name = (q.value(6).toString().isEmpty() ? QString() : QStringLiteral("(公)")) + q.value(2).toString();
        c.categoryId = q.value(3).toInt();
        c.categoryName = q.value(4).toString();
        c.guid = q.value(5).toString();
        m_candidates << c;
    }
}

void PackageCardType::renumber()
{
    // The loop moves the current row, so the position is put back at the end for whoever is
    // showing the table.
    const int current = m_items.currentRow();
    // The earlier value is restored rather than false, because Load calls this while its own flag
    // must stay set.
    const bool was = m_loading;
    m_loading = true;
    for (int row = 0; row < m_items.rowCount(); ++row) {
        m_items.moveTo(row);
        m_items.edit();
        m_items.setValue(QStringLiteral("intIndex"), row + 1);
        m_items.post();
    }
    m_loading = was;
    if (current >= 0 && current < m_items.rowCount())
        m_items.moveTo(current);
}

void PackageCardType::Compute()
{
    // Before the first Load there is no base row to write the results to.
    if (m_base.isEmpty())
        return;
    const bool was = m_loading;
    m_loading = true;
    const int current = m_items.currentRow();
    double itemsValue = 0;
    for (int row = 0; row < m_items.rowCount(); ++row) {
        m_items.moveTo(row);
        const double times = m_items.asFloat(QStringLiteral("decDefaultTime"));
        const double ratioTimes = m_items.asFloat(QStringLiteral("fTime"));
        const double ratioMoney = m_items.asFloat(QStringLiteral("fMoney"));
        // At a rate of 100 for 10 uses, 5 opening uses are worth 100 * 5 / 10 = 50. If any of the
        // three figures is missing or zero the value is null, so the cell stays blank and the sum
        // below gains 0.
        const QVariant value = times > 0 && ratioTimes > 0 && ratioMoney > 0 ? QVariant(ratioMoney * times / ratioTimes) : QVariant();
        // Only a changed value is written, which spares the other rows an edit and a post.
        if (m_items.value(QStringLiteral("decAccountMoney")) != value) {
            m_items.edit();
            m_items.setValue(QStringLiteral("decAccountMoney"), value);
            m_items.post();
        }
        itemsValue += value.toDouble();
    }
    if (current >= 0 && current < m_items.rowCount())
        m_items.moveTo(current);
    // The user may be in the middle of editing the base row. In that case the results join the
    // open edit, and posting is left to whoever started it.
    const bool editing = m_base.isEditing();
    if (!editing)
        m_base.edit();
    const double paid = m_base.asFloat(QStringLiteral("decOpenCardSaveingMoney"));
    const double present = m_base.asFloat(QStringLiteral("decOpenCardPresentMoney"));
    const bool alone = m_newStyle && m_base.asBoolean(QStringLiteral("bitAlonePresent"));
    // With 1000 paid, 200 present and items worth 300, the total is 1200 and the money account
    // gets 900. With the present money kept apart the total is 1000, the money account gets 700
    // and decPresentMoney shows the 200.
    const double total = alone ? paid : paid + present;
    m_base.setValue(QStringLiteral("decOpenCardAccountTotalMoney"), total);
    m_base.setValue(QStringLiteral("decPresentMoney"), alone ? present : 0.0);
    // This remainder can go below zero while the user is still typing, so it is not refused here
    // but in SaveCardType.
    m_base.setValue(QStringLiteral("decOpenCardSaveingMoney2"), packageCents(total - itemsValue));
    if (!editing)
        m_base.post();
    m_loading = was;
}

void PackageCardType::AddItem(int candidateIndex)
{
    if (candidateIndex < 0 || candidateIndex >= m_candidates.size())
        return;
    // Taking the candidate out stops it from being added twice, and shifts the index of those
    // after it. Callers must not keep old indexes.
    const Candidate c = m_candidates.takeAt(candidateIndex);
    // The price starts at 0 so that an item without one leaves its rate empty for the user to fill
    // in.
    double price = 0;
    m_s.dao.GetItemOutPrice(c.itemId, price);
    m_items.append();
    m_items.setValue(QStringLiteral("intItemID"), c.itemId);
    m_items.setValue(QStringLiteral("vhrItemCode"), c.code);
    m_items.setValue(QStringLiteral("vhrItemName"), c.name);
    m_items.setValue(QStringLiteral("intItemKind"), c.categoryId);
    m_items.setValue(QStringLiteral("vhrItemKind"), c.categoryName);
    // An item with a sale price starts at one use for that price.
    if (price > 0) {
        m_items.setValue(QStringLiteral("fTime"), 1.0);
        m_items.setValue(QStringLiteral("fMoney"), price);
    }
    // This post runs the row check and then Compute. No opening uses are set yet, so the new item
    // is worth nothing so far.
    m_items.post();
    renumber();
    // The new row was appended, so the last row is the one to edit next.
    m_items.last();
}

void PackageCardType::RemoveCurrentItem()
{
    if (m_items.isEmpty())
        return;
    // A half-typed row is dropped rather than posted, as posting would run checks on a row that is
    // about to go.
    if (m_items.isEditing())
        m_items.cancel();
    // This must be read before the removal, since the row is gone afterwards. Only an item of this
    // shop can return to the candidates.
    const bool hadItem = m_items.asInteger(QStringLiteral("intItemID")) > 0;
    m_items.remove();
    if (hadItem) {
        renumber();
        loadCandidates();
    }
    // The posts made by renumber run with the flag set and do not reach Compute, so the totals are
    // brought up to date here.
    Compute();
}

void PackageCardType::SetBoolTwin(const QString &bitField, bool on)
{
    // An edit already open is left open, so the user's other changes to the base row are not
    // posted by a click on a check box.
    const bool editing = m_base.isEditing();
    if (!editing)
        m_base.edit();
    m_base.setValue(bitField, on);
    if (!editing)
        m_base.post();
    // Of the switches only this one changes the figures: it decides whether the present money is
    // part of the money account.
    if (bitField == QLatin1String("bitAlonePresent"))
        Compute();
}

void PackageCardType::checkItemRow(MemTable &t)
{
    // The class's own posts skip the check, so rows from the service load as they are and only
    // edits are held to it. Zero is allowed in all three fields.
    if (m_loading)
        return;
    if (t.asFloat(QStringLiteral("fTime")) < 0)
        throw Exception(QStringLiteral("项目次数比次数不能小于 0"));
    if (t.asFloat(QStringLiteral("fMoney")) < 0)
        throw Exception(QStringLiteral("项目次数比金额不能小于 0"));
    if (t.asFloat(QStringLiteral("decDefaultTime")) < 0)
        throw Exception(QStringLiteral("项目开卡充值次数不能小于 0"));
}

void PackageCardType::checkBaseRow(MemTable &t)
{
    // Old-style card types are not checked on posting; for them the service charge and the
    // commission rate are tested in SaveCardType.
    if (m_loading || !m_newStyle)
        return;
    const std::pair<const char *, const char *> checks[] = {
        {"decOpenCardSaveingMoney", "开卡存款金额不能小于0"}, {"decOpenCardPresentMoney", "开卡赠送金额不能小于0"},
        {"decOpenCardPresentCent", "开卡赠送积分不能小于0"},  {"decServiceChargePrice", "收取服务费金额不能小于0"},
        {"decJFRate", "积分比不能小于0"},                     {"decGainMoneyRote", "提成系数不能小于0"},
        {"decAccountMinimumMoney", "卡金最小余额不能小于0"}};
    for (const auto &[field, message] : checks)
        if (t.asFloat(QString::fromLatin1(field)) < 0)
            throw Exception(QString::fromUtf8(message));
    // The int twins follow the bit fields within the same post, because UpdateDocument sends only
    // the int fields.
    t.setValue(QStringLiteral("intAlonePresent"), t.asBoolean(QStringLiteral("bitAlonePresent")) ? 1 : 0);
    t.setValue(QStringLiteral("intCanFundAgain"), t.asBoolean(QStringLiteral("bitCanFundAgain")) ? 1 : 0);
}

void PackageCardType::SaveCardType()
{
    // An item row still being edited is posted first, so that its figures are checked and counted
    // in the totals tested below.
    if (m_items.isEditing())
        m_items.post();
    // The test of the money account's remainder below needs fresh figures, since an edit of the
    // base row does not start Compute by itself.
    Compute();
    const QString code = m_base.asString(QStringLiteral("vhrCode")).trimmed();
    if (code.isEmpty())
        throw Exception(QStringLiteral("卡类型编号不能为空"));
    // Only the ASCII digits pass; a full-width digit is refused as well.
    for (const QChar ch : code)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            throw Exception(QStringLiteral("卡类型编号不能含数字以外的字符"));
    if (m_base.asString(QStringLiteral("vhrName")).trimmed().isEmpty())
        throw Exception(QStringLiteral("卡类型名称不能为空"));
    if (ReadOnly())
        throw Exception(QStringLiteral("该卡类型不是本店建立的，不能修改"));
    if (m_base.asFloat(QStringLiteral("decOpenCardSaveingMoney2")) < 0)
        throw Exception(QStringLiteral("开卡储值账户存款额不能小于 0,请对开卡存款总额做相应调整"));
    if (m_base.asFloat(QStringLiteral("decServiceChargePrice")) < 0)
        throw Exception(QStringLiteral("会员卡服务费率不能小于0"));
    if (m_base.asFloat(QStringLiteral("decGainMoneyRote")) < 0)
        throw Exception(QStringLiteral("提成系数数值有误"));
    if (!m_base.isEditing())
        m_base.edit();
    // checkBaseRow does not set intAddCentToParentCard, and for old-style types it sets no twin at
    // all, so both are written here before the document is built. The post also runs the remaining
    // checks of a new-style type.
    m_base.setValue(QStringLiteral("intAddCentToParentCard"), m_base.asBoolean(QStringLiteral("bitAddCentToParentCard")) ? 1 : 0);
    m_base.setValue(QStringLiteral("intCanFundAgain"), m_base.asBoolean(QStringLiteral("bitCanFundAgain")) ? 1 : 0);
    m_base.post();
    // Writing the global ids changes no figure, so the item check and Compute are muted for these
    // posts.
    m_loading = true;
    for (int row = 0; row < m_items.rowCount(); ++row) {
        m_items.moveTo(row);
        const int localId = m_items.asInteger(QStringLiteral("intItemID"));
        // A row without a local item already has the global id it was loaded with.
        if (localId <= 0)
            continue;
        int globalId = m_s.dao.GlobalKeyOfLocal(kProductItemTable, localId);
        // The server knows items by global id only, so an item it has not seen is uploaded first.
        // All checks have passed by then, so a refused card type uploads nothing.
        if (globalId <= 0)
            globalId = m_s.server.UploadItem(localId);
        m_items.edit();
        m_items.setValue(QStringLiteral("intItemGlobalID"), globalId);
        m_items.post();
    }
    m_loading = false;
    QString params;
    // The document reads the tables as they stand, so it can be built only after the twins and the
    // global ids are in place.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Data"), UpdateDocument());
    const QDomDocument reply = m_s.Call(QStringLiteral("cardtype_updateinfo"), params);
    // Id 0 marks a new card type. The id the service assigned is stored so that the row no longer
    // counts as new.
    if (CardTypeID() == 0) {
        m_base.edit();
        m_base.setValue(QStringLiteral("intCardTypeID"), reply.documentElement().attribute(QStringLiteral("CardTypeID")).toInt());
        m_loading = true;
        m_base.post();
        m_loading = false;
    }
}

QString PackageCardType::UpdateDocument()
{
    QDomDocument doc = CardTypeServices::NewGb2312Document(QStringLiteral("Data"));
    QDomElement root = doc.documentElement();
    // The id travels as an attribute of the root and is left out of the base fields below.
    root.setAttribute(QStringLiteral("CardTypeID"), QString::number(CardTypeID()));
    using F = FieldType;
    WireSet base;
    base.fields = {{"vhrCode", F::String},
                   {"vhrName", F::String},
                   {"decDiscount", F::Float},
                   {"intShowNO", F::Integer},
                   {"vhrRemark", F::Memo},
                   {"decJFRate", F::Float},
                   {"intSaleType", F::Integer},
                   {"decOpenCardSaveingMoney", F::Float},
                   {"decOpenCardPresentMoney", F::Float},
                   {"decAccountMinimumMoney", F::Float},
                   {"intLifeDays", F::Integer},
                   {"decGainMoneyRote", F::Float},
                   {"intServiceChargeCycle", F::Integer},
                   {"decServiceChargePrice", F::Float},
                   {"intAddCentToParentCard", F::Integer},
                   {"intDeductSChargeMode", F::Integer}};
    // These two fields sit before intCanFundAgain, which therefore has to be added after them.
    // Old-style documents leave them out.
    if (m_newStyle)
        base.fields << std::pair{"intAlonePresent", F::Integer} << std::pair{"decOpenCardPresentCent", F::Float};
    base.fields << std::pair{"intCanFundAgain", F::Integer};
    QVariantList row;
    // The row is drawn from the field list itself, so names and values cannot get out of step.
    for (const auto &[name, type] : base.fields)
        row << m_base.value(QString::fromLatin1(name));
    base.rows << row;
    QDomElement cardType = doc.createElement(QStringLiteral("CardType"));
    root.appendChild(cardType);
    base.writeUnder(cardType);

    WireSet items;
    // The names of the wire differ from the columns read below, and intItemID stands for the
    // global id here. The order of this list and that of the values must change together.
    items.fields = {{"decTime", F::Float}, {"decMoney", F::Float}, {"intID", F::Integer}, {"decDefaultTime", F::Float},
                    {"intItemID", F::Integer}};
    // Reading by row number leaves the table's current row where it is.
    const auto at = [this](int r, const char *name) { return m_items.valueAt(r, m_items.fieldIndex(QString::fromLatin1(name))); };
    // Each item row is sent, those this shop cannot name included.
    for (int r = 0; r < m_items.rowCount(); ++r)
        items.rows << QVariantList{at(r, "fTime"), at(r, "fMoney"), at(r, "intRefID"), at(r, "decDefaultTime"),
                                   at(r, "intItemGlobalID")};
    QDomElement timeItems = doc.createElement(QStringLiteral("TimeItemSet"));
    root.appendChild(timeItems);
    items.writeUnder(timeItems);
    return CardTypeServices::Gb2312Text(doc);
}

} // namespace quellix
