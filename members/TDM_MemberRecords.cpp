/*
 * Reads and writes records in the local database through a DbConnection held by reference, which
 * must therefore outlive the object. The weight-loss methods work as a pair: OpenWeightLoss shapes
 * a MemTable from the two field lists and leaves it in editing, and SaveWeightLoss builds its
 * statement from the same lists, choosing update or insert by the sheet's intID. The sale history
 * turns one filter into a readable text and into a query, where each ticked flag adds its
 * condition and its value together.
 */
#include "TDM_MemberRecords.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

TDM_MemberRecords::TDM_MemberRecords(DbConnection &db) : m_db(db) {}

QStringList TDM_MemberRecords::ActiveEmployeeNames()
{
    QStringList names;
    // An employee whose intStatus is null counts as 0 and is listed; only the value 2 leaves one
    // out. The name is read as value(2) below, so it must stay the third selected column.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select intID, vhrCode, vhrName from Employee where bitIsDel=0 and ifnull(intStatus, 0)<>2 order by vhrCode"));
    while (q.next())
        names << q.value(2).toString();
    return names;
}

// ---- weight-loss sheet ----------------------------------------------------------

QStringList TDM_MemberRecords::WeightLossNumberFields()
{
    // These names go into the SQL text as column names and into the sheet as field names, so each
    // must match its column in Member_Info_WeightLoss. A name added here is picked up by reading
    // and saving alike.
    return {QStringLiteral("Height"),       QStringLiteral("Weight"),        QStringLiteral("OnBustGirth"),
            QStringLiteral("UnderBustGirth"), QStringLiteral("StomachGirth"), QStringLiteral("NavelGirth"),
            QStringLiteral("AbdomenGirth"), QStringLiteral("LeftArm"),       QStringLiteral("RightArm"),
            QStringLiteral("LeftThigh"),    QStringLiteral("RightThigh"),    QStringLiteral("LeftCalf"),
            QStringLiteral("RightCalf"),    QStringLiteral("BB"),            QStringLiteral("LeftBP"),
            QStringLiteral("RightBP"),      QStringLiteral("StandardBustHeight"), QStringLiteral("StandardWeight")};
}

QStringList TDM_MemberRecords::WeightLossTextFields()
{
    return {QStringLiteral("FatnessCause"), QStringLiteral("MedicalHistory"), QStringLiteral("Constipation")};
}

void TDM_MemberRecords::OpenWeightLoss(int memberId, MemTable &sheet)
{
    sheet.close();
    QList<MemField> fields{{QStringLiteral("intID"), FieldType::Integer, 0, {}},
                           {QStringLiteral("intMemberID"), FieldType::Integer, 0, {}},
                           {QStringLiteral("WeightLossMode"), FieldType::String, 100, {}}};
    for (const QString &name : WeightLossNumberFields())
        fields.append({name, FieldType::Float, 0, {}});
    for (const QString &name : WeightLossTextFields())
        fields.append({name, FieldType::String, 255, {}});
    sheet.setFields(fields);
    sheet.open();
    // Taking the select list from the fields keeps both in one order, since appendRecord below
    // gets its values by position. With 3 fixed, 18 numeric and 3 text fields that makes 24
    // columns.
    QStringList columns;
    for (const MemField &f : fields)
        columns << f.name;
    QSqlQuery q = m_db.query(QStringLiteral("select ") + columns.join(QLatin1Char(','))
                                 + QStringLiteral(" from Member_Info_WeightLoss where intMemberID=? order by intID limit 1"),
                             {memberId});
    if (q.next()) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i)
            values << q.value(i);
        sheet.appendRecord(values);
        sheet.first();
        sheet.edit();
    } else {
        // No stored row: intID stays unset here, which later sends SaveWeightLoss down its insert
        // path with the member id filled in.
        sheet.append();
    }
}

int TDM_MemberRecords::SaveWeightLoss(int memberId, MemTable &sheet)
{
    if (!sheet.isActive())
        return 0;
    if (!sheet.isEditing())
        sheet.edit();
    if (sheet.asInteger(QStringLiteral("intMemberID")) == 0)
        sheet.setValue(QStringLiteral("intMemberID"), memberId);
    // The column names come from the sheet's own list, never from input.
    QStringList columns{QStringLiteral("intMemberID"), QStringLiteral("WeightLossMode")};
    columns << WeightLossNumberFields() << WeightLossTextFields();
    QVariantList values;
    for (const QString &c : columns)
        values << sheet.value(c);
    int id = sheet.asInteger(QStringLiteral("intID"));
    if (id > 0) {
        // The where clause holds the last mark, so the id is bound after the 23 column values.
        values << id;
        m_db.exec(QStringLiteral("update Member_Info_WeightLoss set ") + columns.join(QStringLiteral("=?,"))
                      + QStringLiteral("=? where intID=?"),
                  values);
    } else {
        m_db.exec(QStringLiteral("insert into Member_Info_WeightLoss (") + columns.join(QLatin1Char(','))
                      + QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                      + QLatin1Char(')'),
                  values);
        // The new key goes back into the sheet, so a second save of the same sheet updates this
        // row instead of inserting another.
        id = int(m_db.lastInsertId());
        sheet.setValue(QStringLiteral("intID"), id);
    }
    sheet.post();
    return id;
}

void TDM_MemberRecords::DeleteWeightLoss(int memberId)
{
    // Removes each row of the member, while OpenWeightLoss shows only the one with the lowest
    // intID.
    m_db.exec(QStringLiteral("delete from Member_Info_WeightLoss where intMemberID=?"), {memberId});
}

// ---- consumption history -------------------------------------------------------------

QString TDM_MemberRecords::SaleLogConditionText(const SaleLogFilter &f)
{
    QString text;
    if (f.byCard)
        text += QStringLiteral("卡号等于") + f.cardNo + QLatin1Char(';');
    if (f.byName)
        text += QStringLiteral("顾客等于") + f.name + QLatin1Char(';');
    // The text shows itemName while LoadSaleLog compares itemId, so the caller has to fill both
    // for the same item.
    if (f.byItem)
        text += QStringLiteral("项目等于") + f.itemName + QLatin1Char(';');
    if (f.byDate)
        text += QStringLiteral("消费日期从") + f.start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到")
              + f.end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(';');
    return text;
}

QList<MemField> TDM_MemberRecords::SaleLogFields()
{
    auto text = [](const char *name) { return MemField{QString::fromUtf8(name), FieldType::String, 0, {}}; };
    auto number = [](const char *name) { return MemField{QString::fromUtf8(name), FieldType::Float, 0, {}}; };
    MemField assigned = text("单据指定客");
    assigned.displayLabel = QStringLiteral("指定客");
    return {text("会员卡号"), text("顾客姓名"), {QStringLiteral("消费日期"), FieldType::DateTime, 0, {}}, text("单据号"),
            text("项目名称"), number("数量"), number("折扣金额"), text("服务员工"), assigned, text("项目备注")};
}

void TDM_MemberRecords::LoadSaleLog(const SaleLogFilter &f, MemTable &lines)
{
    // The left join keeps a settled bill without entries as one row with empty item columns,
    // unless an item is asked for: the test on b.intItemID then drops it. The assigned mark is
    // worked out per bill, so every line of one bill shows the same 是 or 否.
    QString sql = QStringLiteral(
        "select a.vhrBuyerCardCode as \"会员卡号\", a.vhrBuyerName as \"顾客姓名\", a.dtmFillDate as \"消费日期\","
        " a.vhrBillCode as \"单据号\", b.vhrItemName as \"项目名称\", b.decAmount as \"数量\","
        " b.decDiscountTotal as \"折扣金额\", b.vhrEmployeeName as \"服务员工\", b.vhrNote as \"项目备注\","
        " iif(exists(select 1 from Sale_EntryEmployee z where z.bitIsAssigner<>0 and z.intSaleBillID=a.intID),"
        " '是', '否') as \"单据指定客\""
        " from Sale_Bill a left join Sale_BillEntry b on a.intID=b.intBillID"
        " where a.intIsAccount=1 and a.intBackOut=0");
    QVariantList params;
    if (f.byCard) {
        sql += QStringLiteral(" and a.vhrBuyerCardCode=?");
        params << f.cardNo;
    }
    if (f.byName) {
        sql += QStringLiteral(" and a.vhrBuyerName=?");
        params << f.name;
    }
    if (f.byItem) {
        sql += QStringLiteral(" and b.intItemID=?");
        params << f.itemId;
    }
    if (f.byDate) {
        // A half-open range on the stamp itself, so the date index serves it.
        sql += QStringLiteral(" and a.dtmFillDate>=? and a.dtmFillDate<?");
        // An end of 2024-03-31 is bound as 2024-04-01 with "<", so a bill stamped 2024-03-31
        // 23:59:59 is still in.
        params << f.start.toString(QStringLiteral("yyyy-MM-dd")) << f.end.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    sql += QStringLiteral(" order by a.vhrBuyerCardCode desc, a.dtmFillDate desc, a.vhrBillCode desc");
    QSqlQuery q = m_db.query(sql, params);
    lines.close();
    lines.setFields(SaleLogFields());
    lines.open();
    lines.fillFromQuery(q, false);
    lines.first();
}

} // namespace quellix
