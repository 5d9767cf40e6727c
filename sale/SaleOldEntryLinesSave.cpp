// The old-style cashier's two line grids: read with the bill, written in the
// header's transaction.
#include "SaleOldEntryLines.h"

#include "TDM_Sale.h"
#include "core/sys/DbConnection.h"

#include <QScopedValueRollback>
#include <QSqlQuery>

namespace quellix {

namespace {

// One column of a line grid. The field name has to be a real column of Sale_BillEntry, because
// Save builds its SQL from the names of the fields that defineFields makes from these entries.
struct OldEntryColumn
{
    const char *field;
    const char *caption;
    bool visible;
    bool readOnly;
};

// The grids' columns, in the grids' order; the money columns are computed.
const OldEntryColumn kServiceEntryColumns[] = {
    {"intItemID", "服务项目", true, false},        {"vhrItemCode", "项目编码", false, true},
    {"vhrItemName", "项目名称", false, false},     {"vhrItemType", "分类", false, true},
    {"vhrUnitName", "单位", true, true},           {"decAmount", "次数", true, false},
    {"decPrice", "单价", true, false},             {"decTotal", "金额", true, true},
    {"decDiscount", "折扣", true, false},          {"decDiscountTotal", "折扣金额", true, false},
    {"intEmployeeID", "员工", false, false},       {"vhrEmployeeName", "员工姓名", true, false},
    {"decGainValue", "提成比例", false, true},     {"decGainMoney", "提成金额", false, true},
};
// Differs from the service columns by vhrSpec and vhrModel. On the service page defineFields still
// picks those two up from the table itself, but as hidden columns, so both pages carry the same
// stored data.
const OldEntryColumn kProductEntryColumns[] = {
    {"intItemID", "产品项目", true, false},        {"vhrItemCode", "产品编码", false, true},
    {"vhrItemName", "产品名称", false, false},     {"vhrItemType", "分类", false, true},
    {"vhrSpec", "规格", true, true},               {"vhrModel", "型号", false, true},
    {"vhrUnitName", "单位", true, true},           {"decAmount", "数量", true, false},
    {"decPrice", "单价", true, false},             {"decTotal", "金额", true, true},
    {"decDiscount", "折扣", true, false},          {"decDiscountTotal", "折扣金额", true, false},
    {"intEmployeeID", "员工", false, false},       {"vhrEmployeeName", "员工姓名", true, false},
    {"decGainValue", "提成比例", false, true},     {"decGainMoney", "提成金额", false, true},
};

// Maps a declared SQL type to a field type by searching for a part of its name, in any letter
// case: "INTEGER" gives Integer, "REAL" gives Float, and "nvarchar(50)" or an empty declaration
// gives String.
FieldType oldEntryFieldType(const QString &declared)
{
    const QString type = declared.toLower();
    if (type.contains(QLatin1String("int")))
        return FieldType::Integer;
    if (type.contains(QLatin1String("real")))
        return FieldType::Float;
    return FieldType::String;
}

// Decides which lines Save leaves out. Null cells count as 0 or empty text. Discount, unit and
// employee are not looked at, so a line that carries nothing but a discount of 1 is still blank.
// One non-zero amount, price or total is enough to keep a line that has no item.
bool isBlankOldEntry(const MemTable &lines, int row)
{
    const auto num = [&](const char *f) { return lines.valueAt(row, lines.fieldIndex(QLatin1String(f))).toDouble(); };
    const auto text = [&](const char *f) {
        return lines.valueAt(row, lines.fieldIndex(QLatin1String(f))).toString().trimmed();
    };
    return num("intItemID") <= 0 && text("vhrItemCode").isEmpty() && text("vhrItemName").isEmpty()
        && num("decAmount") == 0 && num("decPrice") == 0 && num("decTotal") == 0;
}

} // namespace

// Builds the fields of one page in two passes: first the grid columns in their fixed order, then
// the remaining columns of the table. The second pass matters for saving, since a column without a
// field would be missing from the SQL that Save assembles.
void SaleOldEntryLines::defineFields(MemTable &lines, bool product)
{
    QHash<QString, FieldType> declared;
    QStringList order;
    // Reads the column list from SQLite at run time, so a column added to the table is loaded and
    // saved without a change here. Ordering by cid keeps the table's own column order for the
    // hidden fields.
    QSqlQuery q = m_db.query(QStringLiteral("select name, type from pragma_table_info('Sale_BillEntry') order by cid"));
    while (q.next()) {
        declared.insert(q.value(0).toString(), oldEntryFieldType(q.value(1).toString()));
        order.append(q.value(0).toString());
    }
    QList<MemField> fields;
    QStringList shown;
    const auto addColumns = [&](const auto &columns) {
        for (const OldEntryColumn &c : columns) {
            MemField f;
            f.name = QString::fromLatin1(c.field);
            f.type = declared.value(f.name, FieldType::String);
            f.displayLabel = QString::fromUtf8(c.caption);
            f.visible = c.visible;
            f.readOnly = c.readOnly;
            fields.append(f);
            shown.append(f.name);
        }
    };
    if (product)
        addColumns(kProductEntryColumns);
    else
        addColumns(kServiceEntryColumns);
    for (const QString &name : order) {
        // A grid column is already in the list; adding it a second time would name the same column
        // twice in Save's insert.
        if (shown.contains(name))
            continue;
        MemField f;
        f.name = name;
        f.type = declared.value(name);
        f.visible = false;
        f.readOnly = true;
        fields.append(f);
    }
    lines.setFields(fields);
    // A line typed, changed or deleted makes a saved bill an edited one again.
    const auto touched = [this](MemTable &) {
        // An opened or already edited bill keeps its state; just Idle and Saved turn into Edited.
        // The m_loading test keeps the posts made by Load, New and the write-backs in Save from
        // counting as the cashier's work.
        const int state = m_sale.GetEditState();
        if (!m_loading && (state == TDM_Sale::Idle || state == TDM_Sale::Saved))
            m_sale.SetEditState(TDM_Sale::Edited);
    };
    lines.afterPost = touched;
    lines.beforeDelete = touched;
}

void SaleOldEntryLines::Load(int billId)
{
    // Held until the function returns, also when a query raises, so the flag cannot stay set and
    // swallow later edits.
    const QScopedValueRollback loading(m_loading, true);
    for (int itemType : {1, 2}) {
        MemTable &lines = Lines(itemType == 1 ? ServicePage : ProductPage);
        lines.close();
        lines.open();
        // A bill id of 0 or below matches nothing and leaves both grids without a line, unlike
        // New, which gives each grid an empty one. Ordering by intID shows the lines in the order
        // they were first inserted.
        QSqlQuery q = m_db.query(QStringLiteral("select * from Sale_BillEntry where intItemType=? and intBillID>0 "
                                                "and intBillID=? order by intID"),
                                 {itemType, billId});
        lines.fillFromQuery(q, false);
        lines.first();
    }
}

void SaleOldEntryLines::New()
{
    // The post below fires the afterPost handler; without the flag, opening a new bill from the
    // idle state would mark it as edited at once.
    const QScopedValueRollback loading(m_loading, true);
    for (MemTable *lines : {&Lines(ServicePage), &Lines(ProductPage)}) {
        lines->close();
        lines->open();
        lines->append();
        lines->post();
    }
}

// Works in three steps whose order matters: write the lines and collect their ids, delete the
// stored lines that were not collected, then settle the employees, which need the final line ids.
// An exception on the way leaves before the commit at the end.
void SaleOldEntryLines::Save(int billId)
{
    DbTransaction tx(m_db);
    QList<int> kept;
    QList<QPair<MemTable *, int>> written;   // line table, row
    for (int itemType : {1, 2}) {
        MemTable &lines = Lines(itemType == 1 ? ServicePage : ProductPage);
        if (!lines.isActive())
            continue;
        // Comes before the rows are read, and outside the m_loading guard, so a post it triggers
        // counts as an edit by the cashier.
        lines.checkBrowseMode();
        QStringList columns;
        // The id is left out so that an update never changes it and an insert lets the database
        // assign it. The order of this list fixes the order of the values and of the placeholders
        // in both statements.
        for (const MemField &f : lines.fields())
            if (f.name != QLatin1String("intID"))
                columns.append(f.name);
        for (int row = 0; row < lines.rowCount(); ++row) {
            if (isBlankOldEntry(lines, row))
                continue;
            QVariantList values;
            for (const QString &c : columns) {
                // The bill and the item type come from the call and the page, not from the cells,
                // since a freshly added line may not hold them yet.
                if (c == QLatin1String("intBillID"))
                    values.append(billId);
                else if (c == QLatin1String("intItemType"))
                    values.append(itemType);
                else
                    values.append(lines.valueAt(row, lines.fieldIndex(c)));
            }
            int lineId = lines.valueAt(row, lines.fieldIndex(QStringLiteral("intID"))).toInt();
            if (lineId > 0) {
                QStringList sets;
                for (const QString &c : columns)
                    sets.append(c + QStringLiteral("=?"));
                // The two extra parameters belong to the where clause and must follow the column
                // values. Matching the bill as well keeps the update from touching a line of
                // another bill that has the same id.
                QVariantList params = values;
                params.append(lineId);
                params.append(billId);
                // A line whose row is gone (a save that was rolled back gave it
                // its id) is written again rather than lost.
                if (m_db.exec(QStringLiteral("update Sale_BillEntry set ") + sets.join(QLatin1Char(','))
                                  + QStringLiteral(" where intID=? and intBillID=?"),
                              params)
                    == 0)
                    lineId = 0;
            }
            // Reached by lines that were never saved and by those whose update matched no row,
            // because lineId was set back to 0 above.
            if (lineId <= 0) {
                const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
                m_db.exec(QStringLiteral("insert into Sale_BillEntry (") + columns.join(QLatin1Char(','))
                              + QStringLiteral(") values (") + marks + QLatin1Char(')'),
                          values);
                // Must be read straight after the insert, before another statement can change the
                // last inserted id.
                lineId = int(m_db.lastInsertId());
            }
            kept.append(lineId);
            written.append({&lines, row});
            lines.moveTo(row);
            // Writing the id back makes the next Save update this line instead of inserting it
            // again. The flag keeps this post from marking the bill as edited.
            const QScopedValueRollback loading(m_loading, true);
            lines.edit();
            lines.setValue(QStringLiteral("intID"), lineId);
            lines.setValue(QStringLiteral("intBillID"), billId);
            lines.setValue(QStringLiteral("intItemType"), itemType);
            lines.post();
        }
    }
    // Lines deleted from the grids leave the bill with their employees.
    QStringList marks;
    QVariantList gone{billId};
    for (int id : kept) {
        marks.append(QStringLiteral("?"));
        gone.append(id);
    }
    // With nothing kept the condition is dropped, and both deletes then cover all service and
    // product lines of the bill. Lines with another intItemType stay untouched.
    const QString notKept = kept.isEmpty() ? QString()
                                           : QStringLiteral(" and intID not in (") + marks.join(QLatin1Char(','))
            + QLatin1Char(')');
    // Has to run before the delete below, because its subselect finds the employees through the
    // very lines that delete removes.
    m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleEntryID in (select intID from Sale_BillEntry "
                             "where intBillID=? and intItemType in (1,2)")
                  + notKept + QLatin1Char(')'),
              gone);
    m_db.exec(QStringLiteral("delete from Sale_BillEntry where intBillID=? and intItemType in (1,2)") + notKept, gone);

    // The employees typed as codes become the line's employee rows with
    // their commission; the line then shows their names.
    for (const auto &[lines, row] : written) {
        const int lineId = lines->valueAt(row, lines->fieldIndex(QStringLiteral("intID"))).toInt();
        const QString typed = lines->valueAt(row, lines->fieldIndex(QStringLiteral("vhrEmployeeName"))).toString();
        // The employee rows must be in place before CalcEntryGainOld runs for the same line, as
        // its answer is the text of names the line shows from then on.
        m_sale.SyncEntryEmployees(billId, lineId, typed);
        const QString names = m_sale.CalcEntryGainOld(lineId);
        // Row and cell are changed together, so the stored line and the grid agree; when the text
        // is unchanged both writes are saved.
        if (names != typed) {
            m_db.exec(QStringLiteral("update Sale_BillEntry set vhrEmployeeName=? where intID=?"), {names, lineId});
            lines->moveTo(row);
            const QScopedValueRollback loading(m_loading, true);
            lines->edit();
            lines->setValue(QStringLiteral("vhrEmployeeName"), names);
            lines->post();
        }
    }
    tx.commit();
}

// Adds the amounts of both pages, services and products alike. A grid that is not open adds
// nothing, and an empty amount counts as 0.
double SaleOldEntryLines::QuantityTotal() const
{
    double total = 0;
    for (const MemTable *lines : {&m_services, &m_products})
        for (int row = 0; lines->isActive() && row < lines->rowCount(); ++row)
            total += lines->valueAt(row, lines->fieldIndex(QStringLiteral("decAmount"))).toDouble();
    return total;
}

} // namespace quellix
