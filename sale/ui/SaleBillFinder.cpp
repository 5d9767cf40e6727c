/*
 * Shows a query list over the saved bills and returns what the cashier decided. One column table
 * supplies both the fields of the SQL and the display of the list, so the two cannot drift apart.
 * The callbacks fill the Choice and accept the dialog; when neither viewing nor adding succeeds,
 * the result keeps billId 0 and newBill false.
 */
#include "sale/ui/SaleBillFinder.h"

#include "core/widgets/TfQueryList.h"
#include "sale/TDM_Sale.h"

namespace quellix {

namespace {

// The list's columns: a field, its kind, its title (none: hidden) and format.
QList<TQueryField> finderFields()
{
    using T = FieldType;
    const auto field = [](const char *name, T type, const char *title, const char *format = "") {
        TQueryField f;
        f.field.name = QLatin1String(name);
        f.field.type = type;
        f.field.displayLabel = QString::fromUtf8(title);
        // An empty title hides the column but leaves it in the query. intID depends on this:
        // OnView reads it from the current row.
        f.field.visible = *title != 0;
        f.displayFormat = QString::fromUtf8(format);
        if (type == T::Float)
            f.alignment = Qt::AlignRight;
        return f;
    };
    return {
        field("intID", T::Integer, ""),
        field("vhrBillCode", T::String, "单据号"),
        field("vhrAddCode", T::String, "附加号"),
        field("vhrBuyerCardCode", T::String, "会员卡号"),
        field("vhrBuyerCode", T::String, "顾客编码"),
        field("vhrBuyerName", T::String, "顾客姓名"),
        field("decSaleTotal", T::Float, "消费合计", "#,##0.00"),
        field("decDiscountTotal", T::Float, "折后合计", "#,##0.00"),
        field("decPreferentialMoney", T::Float, "优惠金额", "#,##0.00"),
        field("decAccountReceivable", T::Float, "应收金额", "#,##0.00"),
        field("vhrFillMan", T::String, "制单人"),
        field("dtmFillDate", T::DateTime, "制单时间", "yyyy年MM月dd日"),
        field("vhrAccountMan", T::String, "结算人"),
        field("dtmAccountTime", T::DateTime, "结算时间", "yyyy-MM-dd hh:NN:ss"),
        field("vhrRemark", T::String, "说明"),
    };
}

} // namespace

SaleBillFinder::Choice SaleBillFinder::Execute(TDM_Sale &sale, const QString &title, const std::function<bool()> &mayLeave,
                                               QWidget *parent)
{
    const QList<TQueryField> fields = finderFields();
    QStringList columns;
    for (const TQueryField &f : fields)
        columns << f.field.name;
    TfQueryList list(sale.QuerySource(), parent);
    Choice choice;
    // The callbacks refer to local variables, which works because the list does not outlive this
    // call. They have to be set before ShowQuery.
    list.OnView = [&list, &choice, &mayLeave] {
        MemTable &rows = list.Data();
        const int id = rows.isEmpty() ? 0 : rows.asInteger(QStringLiteral("intID"));
        // The id is tested first, so an empty list, which gives 0, does not ask mayLeave. When
        // mayLeave refuses, the dialog is not accepted and the choice stays unchanged.
        if (id > 0 && mayLeave()) {
            choice.billId = id;
            list.accept();
        }
    };
    list.OnAdd = [&list, &choice] {
        choice.newBill = true;
        list.accept();
    };
    list.OnDelete = [] {};
    list.ShowQuery(title, TDM_Sale::BillFinderSql(columns), QString(), fields, false, true);
    return choice;
}

} // namespace quellix
