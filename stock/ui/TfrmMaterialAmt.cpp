/*
 * Shows the current stock as a read-only report on top of TfQueryList. The constructor keeps the
 * product statement and strips the editing buttons; Prepare builds the columns and the final
 * statement from it, so it must run before the window is shown. Execute does these steps in order
 * and returns when the window is closed.
 */
#include "TfrmMaterialAmt.h"

#include "StockForms.h"
#include "stock/MaterialReports.h"

#include <QToolButton>

namespace quellix {

TfrmMaterialAmt::TfrmMaterialAmt(IQuerySource &source, const QString &productItemSql, QWidget *parent)
    : TfQueryList(source, parent), m_productItemSql(productItemSql)
{
    StockForms::AsReport(*this);
}

void TfrmMaterialAmt::Prepare(bool openFind, bool loadAtOnce)
{
    using T = FieldType;
    // Quantity and money are marked for a total; cost price and lower limit are not, since adding
    // them across products would mean nothing. The id is carried along but hidden.
    QList<TQueryField> f{StockForms::Field("intID", T::Integer, "", false),
                         StockForms::Field("vhrCode", T::String, "编码"),
                         StockForms::Field("vhrName", T::String, "名称"),
                         StockForms::Field("vhrUnit", T::String, "单位"),
                         StockForms::Field("decTotalAmount", T::Float, "库存量", true, 1),
                         StockForms::Field("decCostPrice", T::Float, "成本单价"),
                         StockForms::Field("decTotalMoney", T::Float, "金额", true, 1),
                         StockForms::Field("vhrShortCode", T::String, "简码"),
                         StockForms::Field("vhrType", T::String, "分类"),
                         StockForms::Field("vhrRemark", T::String, "说明"),
                         StockForms::Field("vhrSpec", T::String, "规格"),
                         StockForms::Field("vhrModel", T::String, "型号"),
                         StockForms::Field("decLowerLimit", T::Float, "下限"),
                         StockForms::Field("vhrProducer", T::String, "生产商"),
                         StockForms::Field("vhrProvider", T::String, "供应商"),
                         StockForms::Field("vhrProducingArea", T::String, "产地")};
    // Goes by type and not by the sum mark, so the two columns without a total get the format as
    // well: 1234.5 reads 1,234.50.
    for (TQueryField &field : f)
        if (field.field.type == FieldType::Float)
            field.displayFormat = QStringLiteral("#,##0.00");
    TfQueryList::Prepare(QStringLiteral("库存表"), MaterialReports::MaterialAmtSql(m_productItemSql), QString(), f, openFind,
                         loadAtOnce);
}

void TfrmMaterialAmt::Execute(IQuerySource &source, const QString &productItemSql, bool openFind, bool loadAtOnce, QWidget *parent)
{
    TfrmMaterialAmt report(source, productItemSql, parent);
    report.Prepare(openFind, loadAtOnce);
    report.exec();
}

} // namespace quellix
