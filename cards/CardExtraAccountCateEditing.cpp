/*
 * Keeps the shop's list of extra account categories in step with the server. Load puts two
 * reserved categories ahead of those in the reply; Save checks a category, sends it as a one-row
 * record set and then updates the list. SetStatus saves at once, while SetLifeDays and SetLifeDate
 * change only the object given, so a Save must follow them. Refusals and server errors are thrown
 * as exceptions.
 */
#include "CardExtraAccountCateEditing.h"

#include "CardTypeServices.h"
#include "ExtraAccountCateItems.h"
#include "ReplyFieldText.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

namespace quellix {

namespace {

// Callers get a reply only when the server accepted the call; otherwise the cause is thrown and
// nothing after the call runs.
QDomDocument extraCateCall(ICardTypeServer &server, const QString &verb, const QString &params)
{
    const QDomDocument reply = server.RemoteCall(verb, params);
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
    return reply;
}

// Built locally, not read from the server, and marked as not modifiable.
CardExtraAccountCateEditing::Cate reservedCate(int id, const char *code, const QString &name)
{
    CardExtraAccountCateEditing::Cate c;
    c.id = id;
    c.code = QLatin1String(code);
    c.name = name;
    c.canModify = false;
    return c;
}

// A category another shop shares, or one no shop may change.
void checkShopMayChange(const CardExtraAccountCateEditing::Cate &cate)
{
    if (!cate.canModify)
        throw Exception(cate.isGlobal ? QStringLiteral("本账户种类是总店共享出来的不能在分店进行修改")
                                      : QStringLiteral("本账户种类不能被修改"));
}

} // namespace

CardExtraAccountCateEditing::CardExtraAccountCateEditing(ICardTypeServer &server, ExtraAccountCateItems &items)
    : m_server(server), m_items(items)
{
}

CardExtraAccountCateEditing::Cate CardExtraAccountCateEditing::NewCate()
{
    // The code 00 is a placeholder and the id stays empty, which is how Save recognises a new
    // category; it then fills in both from the reply.
    Cate c;
    c.code = QStringLiteral("00");
    return c;
}

void CardExtraAccountCateEditing::Load()
{
    const QDomDocument reply = extraCateCall(m_server, QStringLiteral("shop_cardextraaccountcate_getset"), QString());
    // Gathered in a local list and assigned at the end, so a call that throws leaves the previous
    // categories in place.
    QList<Cate> cates{reservedCate(kPointsAccount, "01", QStringLiteral("[卡积分账户]")),
                      reservedCate(kPresentAccount, "02", QStringLiteral("[卡赠送账户]"))};
    const QDomElement root = reply.documentElement();
    const QDomElement recordSet = root.firstChildElement(QStringLiteral("RecordSet"));
    if (!recordSet.isNull()) {
        MemTable t;
        Tvx_XMLTools::DefineFieldsFromXml(recordSet, t);
        Tvx_XMLTools::LoadDataSetFromXml(recordSet, t);
        const auto text = [&t](const char *name) { return ReplyFieldText(t, name); };
        for (t.first(); !t.eof(); t.next()) {
            Cate c;
            c.id = text("intID").toInt();
            c.code = text("vhrCode");
            c.name = text("vhrName");
            // Empty text leaves the days unset, which is kept apart from a limit of 0.
            if (!text("intLifeLimitDays").isEmpty())
                c.lifeDays = text("intLifeLimitDays").toInt();
            c.lifeDate = QDate::fromString(text("dtmLifeLimitDate").left(10), QStringLiteral("yyyy-MM-dd"));
            c.fundOnceOnly = text("intFundOnceOnly").toInt() != 0;
            c.isGlobal = text("intIsGlobal").toInt() != 0;
            c.status = text("intStatus").toInt();
            // An empty value counts as modifiable; only an explicit 0 locks the category.
            c.canModify = text("intCanModify").isEmpty() || text("intCanModify").toInt() != 0;
            cates.append(c);
        }
    }
    m_cates = cates;
    m_canSetGlobal = root.attribute(QStringLiteral("CanSetCateGlobal")).toInt() != 0;
}

void CardExtraAccountCateEditing::CheckModifiable(const Cate &cate)
{
    // Checked first because reserved categories also have canModify false and would otherwise get
    // the less exact text of the second check.
    if (cate.Reserved())
        throw Exception(QStringLiteral("本账户种类是系统保留的账户种类不能修改"));
    checkShopMayChange(cate);
}

void CardExtraAccountCateEditing::Save(Cate &cate)
{
    CheckModifiable(cate);
    if (cate.name.trimmed().isEmpty())
        throw Exception(QStringLiteral("尚未设置账户种类的名称"));
    if (cate.lifeDays && *cate.lifeDays < 0)
        throw Exception(QStringLiteral("账户有效天数不能小于0"));

    // The current category only, empty values marked as null.
    MemTable t;
    t.addField(QStringLiteral("intID"), FieldType::Integer);
    t.addField(QStringLiteral("vhrCode"), FieldType::String, 10);
    t.addField(QStringLiteral("vhrName"), FieldType::String, 50);
    t.addField(QStringLiteral("intLifeLimitDays"), FieldType::Integer);
    t.addField(QStringLiteral("dtmLifeLimitDate"), FieldType::DateTime);
    t.addField(QStringLiteral("intFundOnceOnly"), FieldType::Integer);
    t.addField(QStringLiteral("intIsGlobal"), FieldType::Integer);
    t.addField(QStringLiteral("intStatus"), FieldType::Integer);
    t.open();
    t.append();
    // A new category has no id yet, so the field stays null in the record sent.
    if (cate.id)
        t.setValue(QStringLiteral("intID"), *cate.id);
    t.setValue(QStringLiteral("vhrCode"), cate.code);
    t.setValue(QStringLiteral("vhrName"), cate.name.trimmed());
    if (cate.lifeDays)
        t.setValue(QStringLiteral("intLifeLimitDays"), *cate.lifeDays);
    if (cate.lifeDate.isValid())
        t.setValue(QStringLiteral("dtmLifeLimitDate"), cate.lifeDate.startOfDay());
    t.setValue(QStringLiteral("intFundOnceOnly"), cate.fundOnceOnly ? 1 : 0);
    t.setValue(QStringLiteral("intIsGlobal"), cate.isGlobal ? 1 : 0);
    t.setValue(QStringLiteral("intStatus"), cate.status);
    t.post();
    QDomDocument doc = CardTypeServices::NewGb2312Document(QStringLiteral("Data"));
    RecordSetWriteOptions options;
    options.nullMarkers = true;
    options.currentOnly = true;
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), t, options);
    QString params;
    // Matches the two reserved categories that Load puts at the front; change both together.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("ReserveCateCount"), QStringLiteral("2"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Record"), CardTypeServices::Gb2312Text(doc));
    const QDomElement root = extraCateCall(m_server, QStringLiteral("shop_cardextraaccountcate_update"), params).documentElement();
    // Must be taken before the id is assigned, since the empty id is the only mark of a new
    // category.
    const bool isNew = !cate.id;
    if (isNew) {
        cate.id = root.attribute(QStringLiteral("ID")).toInt();
        cate.code = root.attribute(QStringLiteral("Code"));
        // A new category starts with an Allowed rule over AllItems, so it has an entry among the
        // item rules from the outset.
        m_items.AddRule(*cate.id, ExtraAccountCateItems::Allowed, ExtraAccountCateItems::AllItems, 1);
        m_cates.append(cate);
        return;
    }
    // Replaces the list's copy by id; an id that is not in the list changes nothing.
    for (Cate &c : m_cates)
        if (c.id == cate.id)
            c = cate;
}

void CardExtraAccountCateEditing::SetStatus(Cate &cate, int status)
{
    checkShopMayChange(cate);
    // Works on a copy, so when Save throws, the caller's category keeps its old status.
    Cate changed = cate;
    changed.status = status;
    Save(changed);
    cate = changed;
}

void CardExtraAccountCateEditing::SetLifeDays(Cate &cate, std::optional<int> days)
{
    // A limit in days needs a category that can be funded once only; 0 and unset pass without it.
    // On refusal the days are cleared before the throw, so the rejected value does not linger.
    if (days && *days != 0 && !cate.fundOnceOnly) {
        cate.lifeDays.reset();
        throw Exception(QStringLiteral("只有设置为只能充一次的账户才能设置有效天数"));
    }
    cate.lifeDays = days;
    // Days and date exclude each other: setting days, even 0, drops the date, while unsetting them
    // leaves the date alone.
    if (days)
        cate.lifeDate = QDate();
}

void CardExtraAccountCateEditing::SetLifeDate(Cate &cate, const QDate &date)
{
    // The mirror of SetLifeDays: a valid date needs the same once-only setting and drops the days,
    // whereas an invalid date just clears the limit date and keeps the days.
    if (date.isValid() && !cate.fundOnceOnly) {
        cate.lifeDate = QDate();
        throw Exception(QStringLiteral("只有设置为只能充一次的账户才能设置到期日期"));
    }
    cate.lifeDate = date;
    if (date.isValid())
        cate.lifeDays.reset();
}

} // namespace quellix
