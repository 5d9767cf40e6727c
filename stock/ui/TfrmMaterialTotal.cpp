/*
 * Reports quantities and money per product over a date range, as a query list with its own filter
 * panel. The constructor adds the panel, Prepare fills the bill types, and Search turns the
 * filters into SQL and runs it through the base class. Prepare should come before the first
 * Search, since until then the type box is empty and counts as every type.
 */
#include "TfrmMaterialTotal.h"

#include "StockForms.h"
#include "stock/MaterialReports.h"
#include "stock/TDM_Material.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace quellix {

TfrmMaterialTotal::TfrmMaterialTotal(TDM_Material &material, QDate today, QWidget *parent)
    : TfQueryList(material.QuerySource(), parent), m_material(material)
{
    StockForms::AsReport(*this);
    // The summary finds with its own filters only.
    if (auto *bar = findChild<QToolBar *>())
        for (QAction *a : bar->actions())
            if (bar->widgetForAction(a) == btnFind)
                a->setVisible(false);
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    // Both ends start at the same day, so the first search covers that single day.
    edtFrom = new QDateEdit(today, panel);
    edtTo = new QDateEdit(today, panel);
    for (QDateEdit *e : {edtFrom, edtTo}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    cmbType = new QComboBox(panel);
    cmbType->setMinimumWidth(140);
    auto *search = new QPushButton(QStringLiteral("查找"), panel);
    row->addWidget(new QLabel(QStringLiteral("日期 从"), panel));
    row->addWidget(edtFrom);
    row->addWidget(new QLabel(QStringLiteral("到"), panel));
    row->addWidget(edtTo);
    row->addWidget(new QLabel(QStringLiteral("单据类型"), panel));
    row->addWidget(cmbType);
    row->addWidget(search);
    row->addStretch();
    StockForms::InsertFilterPanel(*this, panel);
    connect(search, &QPushButton::clicked, this, [this] { Search(); });
}

void TfrmMaterialTotal::Prepare(bool loadAtOnce)
{
    cmbType->clear();
    // The blank first entry carries 0, which Search reads as no restriction on the type.
    cmbType->addItem(QString(), 0);
    for (const auto &[id, caption] : m_material.ManageTypes())
        cmbType->addItem(caption, id);
    setWindowTitle(QStringLiteral("产品汇总"));
    if (loadAtOnce)
        Search();
}

// Builds the statement anew each time, because the type, its caption and the dates all go into it.
// The result is that of RunQuery.
bool TfrmMaterialTotal::Search()
{
    using T = FieldType;
    // Without a current entry the data is invalid and converts to 0, the same as the blank entry.
    const int type = cmbType->currentData().toInt();
    const QString typeText = type > 0 ? cmbType->currentText() : QStringLiteral("所有");
    QVariantList params;
    const QString sql = MaterialReports::TotalSql(type, typeText, edtFrom->date(), edtTo->date(), params);
    QList<TQueryField> f{StockForms::Field("单据类型", T::String, "单据类型"),
                         StockForms::Field("intID", T::Integer, "", false),
                         StockForms::Field("名称", T::String, "名称", true, 2),
                         StockForms::Field("编码", T::String, "编码"),
                         StockForms::Field("分类", T::String, "分类"),
                         StockForms::Field("单位", T::String, "单位"),
                         StockForms::Field("入库数量", T::Float, "入库|数量", true, 1),
                         StockForms::Field("入库金额", T::Float, "入库|金额", true, 1),
                         StockForms::Field("出库数量", T::Float, "出库|数量", true, 1),
                         StockForms::Field("出库金额", T::Float, "出库|金额", true, 1),
                         StockForms::Field("成本金额", T::Float, "出库|成本金额", true, 1),
                         StockForms::Field("合计数量", T::Float, "合计|数量", true, 1),
                         StockForms::Field("合计金额", T::Float, "合计|金额", true, 1)};
    // Tag 1 marks the quantity and money columns set above; they show 1234.5 as 1,234.50.
    for (TQueryField &field : f)
        if (field.tag == 1)
            field.displayFormat = QStringLiteral("#,##0.00");
    // Qualified because the Prepare(bool) of this class hides the one of the base.
    TfQueryList::Prepare(QStringLiteral("产品汇总"), sql, QString(), f, false, false, params);
    // A readable form of the filters to go with the result; the actual restriction is already in
    // the SQL, so RunQuery gets an empty condition.
    const QString condition = QStringLiteral("单据类型是") + typeText + QStringLiteral(" 单据日期是从") +
                              edtFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到") +
                              edtTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    return RunQuery(QString(), {}, condition);
}

void TfrmMaterialTotal::Execute(TDM_Material &material, const QDate &today, bool loadAtOnce, QWidget *parent)
{
    TfrmMaterialTotal report(material, today, parent);
    // With loadAtOnce the query runs before the window appears; otherwise the user starts it with
    // the search button.
    report.Prepare(loadAtOnce);
    report.exec();
}

} // namespace quellix
