/*
 * Shows the stock movement of one chosen month: opening stock, receipts, issues and closing stock.
 * The constructor puts a year and month panel into the report, and Search reads it, builds the
 * statement for that month and runs it. The find button is rewired so that it searches first when
 * nothing is open. Execute delays the first load until the window's event loop runs.
 */
#include "TfrmMaterialAmtTotal.h"

#include "StockForms.h"
#include "stock/MaterialReports.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace quellix {

TfrmMaterialAmtTotal::TfrmMaterialAmtTotal(IQuerySource &source, QDate today, QWidget *parent)
    : TfQueryList(source, parent)
{
    StockForms::AsReport(*this);
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    edtYear = new QSpinBox(panel);
    // The spin box forces values into this range, so a year before 1999 would start as 1999.
    edtYear->setRange(1999, 9999);
    edtYear->setValue(today.year());
    cmbMonth = new QComboBox(panel);
    for (int m = 1; m <= 12; ++m)
        cmbMonth->addItem(QString::number(m), m);
    // The list counts from 0 and months from 1: June is index 5. Search reads the month from the
    // item's data and needs no such shift.
    cmbMonth->setCurrentIndex(today.month() - 1);
    auto *search = new QPushButton(QStringLiteral("查找"), panel);
    row->addWidget(new QLabel(QStringLiteral("年份"), panel));
    row->addWidget(edtYear);
    row->addWidget(new QLabel(QStringLiteral("月份"), panel));
    row->addWidget(cmbMonth);
    row->addWidget(search);
    row->addStretch();
    StockForms::InsertFilterPanel(*this, panel);
    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    // "查询" runs the month first when nothing is loaded yet.
    disconnect(btnFind, nullptr, this, nullptr);
    // The base class's own handler had to be removed first, or a click would run both. If the
    // search fails, Find isn't opened over an empty list.
    connect(btnFind, &QToolButton::clicked, this, [this] {
        if (!IsOpen() && !Search())
            return;
        Find();
    });
}

bool TfrmMaterialAmtTotal::Search()
{
    using T = FieldType;
    // AmtTotalSql fills `params` to match its statement, so the two have to be passed on together.
    QVariantList params;
    const int year = edtYear->value();
    const int month = cmbMonth->currentData().toInt();
    const QString sql = MaterialReports::AmtTotalSql(year, month, params);
    QList<TQueryField> f{StockForms::Field("年份", T::Integer, "年份"),
                         StockForms::Field("月份", T::Integer, "月份"),
                         StockForms::Field("intID", T::Integer, "", false),
                         StockForms::Field("分类", T::String, "分类"),
                         StockForms::Field("编码", T::String, "编码"),
                         StockForms::Field("名称", T::String, "名称"),
                         StockForms::Field("规格", T::String, "规格"),
                         StockForms::Field("单位", T::String, "单位"),
                         StockForms::Field("上月结存数", T::Float, "上月结存数", true, 1),
                         StockForms::Field("当月入库数", T::Float, "当月入库数", true, 1),
                         StockForms::Field("当月出库数", T::Float, "当月出库数", true, 1),
                         StockForms::Field("当月结存数", T::Float, "当月结存数", true, 1)};
    for (TQueryField &field : f)
        if (field.tag == 1)
            field.displayFormat = QStringLiteral("#0.00");
    // The statement changes with the month, so each search prepares the list again. Both flags are
    // false because RunQuery does the loading, and its result tells the caller whether rows can be
    // searched. For March 2024 it also gets the text "2024年3月".
    TfQueryList::Prepare(QStringLiteral("库存统计表"), sql, QString(), f, false, false, params);
    return RunQuery(QString(), {}, QStringLiteral("%1年%2月").arg(year).arg(month));
}

void TfrmMaterialAmtTotal::Execute(IQuerySource &source, const QDate &today, bool openFind, bool loadAtOnce, QWidget *parent)
{
    TfrmMaterialAmtTotal report(source, today, parent);
    // Prepare, which also gets this title, runs only with the first search, so until then the
    // window would have none.
    report.setWindowTitle(QStringLiteral("库存统计表"));
    // The window is up before the month is read, so the search's wait
    // text and time show over it rather than over nothing.
    if (loadAtOnce || openFind)
        QTimer::singleShot(0, &report, [&report, loadAtOnce, openFind] {
            if (loadAtOnce)
                report.Search();
            if (openFind)
                report.Find();
        });
    report.exec();
}

} // namespace quellix
