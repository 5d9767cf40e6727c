/*
 * Runs one coded report in a window built from its description: Describe supplies the caption,
 * chart, filters, columns and note. Choices turns the filter widgets that exist into a
 * ReportChoices, and ExecuteQuery passes that to Run and keeps the answer in m_result. Filling,
 * sorting and charting all read m_result, so none of them queries again. Sorting hands fill a new
 * list of row indices and leaves the rows in m_result where they are. Column positions in
 * m_info.columns double as grid column numbers, so both have to stay in the same order.
 */
#include "TfrmCodedReport.h"

#include "core/tools/DelphiFormat.h"
#include "BusyCursor.h"
#include "ReportCells.h"

#include "core/widgets/SheetGrid.h"
#include "reports/framework/IReportContext.h"
#include "reports/turnover/chart/ChartSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quellix {

namespace {



QDateEdit *dateEdit(QWidget *parent, const QDate &date, const char *name)
{
    auto *d = new QDateEdit(date, parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// The order of calls matters. setColumns ends in itemTypeChanged, which reads the item type box
// made by buildFilters and adjusts the chart's label field; a SetChart call after it would
// overwrite that field.
TfrmCodedReport::TfrmCodedReport(TDM_CodedReports &reports, IReportContext &context, CodedReport report, QWidget *parent)
    : TfrmReportBase(context, parent), m_reports(reports), m_report(report), m_info(reports.Describe(report))
{
    setObjectName(QStringLiteral("frmCodedReport"));
    SetTitle(m_info.caption);
    SetChart(m_info.chart);
    buildFilters();
    setColumns();
    // The header reports sectionClicked only while its sections are clickable, and sorting hangs
    // on that signal.
    Grid()->horizontalHeader()->setSectionsClickable(true);
    connect(Grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmCodedReport::SortByColumn);
}

// The form lives on the stack and exec blocks, so reports and context need to last only until this
// call returns.
void TfrmCodedReport::Execute(TDM_CodedReports &reports, IReportContext &context, CodedReport report, QWidget *parent)
{
    TfrmCodedReport form(reports, context, report, parent);
    form.exec();
}

// Builds widgets for the filters the report lists, in their listed order. Choices later tests the
// widget pointers to learn which filters exist, so a new filter kind needs a case here and a
// matching read there.
void TfrmCodedReport::buildFilters()
{
    // Taken from the context's clock, the same one that ExecuteQuery uses for the make date.
    const QDate today = m_context.Now().date();
    QVBoxLayout *box = Filters();
    const auto labelled = [this, box](const QString &caption, QWidget *w) {
        box->addWidget(new QLabel(caption, grpCondition));
        box->addWidget(w);
    };
    for (const ReportFilter f : m_info.filters) {
        switch (f) {
        case ReportFilter::Dates:
        case ReportFilter::OptionalDates: {
            const bool optional = f == ReportFilter::OptionalDates;
            // Affects the caption above the dates of a plain Dates filter; with OptionalDates the
            // check box takes that place.
            const bool expense = m_report == CodedReport::ExpenseEntry || m_report == CodedReport::ExpenseItemTotal;
            dtBegin = dateEdit(grpCondition, today, "dtBegin");
            dtEnd = dateEdit(grpCondition, today, "dtEnd");
            auto *grid = new QGridLayout;
            if (optional) {
                chkDate = new QCheckBox(QStringLiteral("日期"), grpCondition);
                chkDate->setObjectName(QStringLiteral("chkDate"));
                // Ticked before the connections are made. That loses nothing, as both date boxes
                // start out enabled; later toggles switch them together.
                chkDate->setChecked(true);
                connect(chkDate, &QCheckBox::toggled, dtBegin, &QWidget::setEnabled);
                connect(chkDate, &QCheckBox::toggled, dtEnd, &QWidget::setEnabled);
                grid->addWidget(chkDate, 0, 0, 1, 2);
            } else {
                grid->addWidget(new QLabel(expense ? QStringLiteral("单据日期：") : QStringLiteral("从"), grpCondition), 0, 0, 1, 2);
            }
            grid->addWidget(dtBegin, 1, 0, 1, 2);
            grid->addWidget(new QLabel(optional ? QStringLiteral(" 至 ") : QStringLiteral(" 到 "), grpCondition), 2, 0);
            grid->addWidget(dtEnd, 3, 0, 1, 2);
            box->addLayout(grid);
            break;
        }
        case ReportFilter::Settlement:
            cbSettlement = new QComboBox(grpCondition);
            cbSettlement->setObjectName(QStringLiteral("cbSettlement"));
            // The number stored with each entry is what Choices reads back. The first entry added
            // becomes current, so the box starts at 0.
            for (int i = 0; i < 3; ++i)
                cbSettlement->addItem(TDM_CodedReports::SettlementCaption(i), i);
            labelled(QStringLiteral("结算情况"), cbSettlement);
            break;
        case ReportFilter::Operator:
            cbOperator = new QComboBox(grpCondition);
            cbOperator->setObjectName(QStringLiteral("cbOperator"));
            for (const auto &u : m_reports.Operators())
                cbOperator->addItem(u.second, u.first);
            // The blank entry with id 0 goes last and is selected, so the report starts with no
            // operator chosen. With five operators it sits at index 5 of 6 entries.
            cbOperator->addItem(QString(), 0);
            cbOperator->setCurrentIndex(cbOperator->count() - 1);
            labelled(QStringLiteral("操作员"), cbOperator);
            break;
        case ReportFilter::ItemType:
            cbItemType = new QComboBox(grpCondition);
            cbItemType->setObjectName(QStringLiteral("cbItemType"));
            cbItemType->addItem(QStringLiteral("服务项目"), 1);
            cbItemType->addItem(QStringLiteral("销售产品"), 2);
            cbItemType->addItem(QStringLiteral("全部"), 0);
            // Connected after the entries are added, because adding the first one already changes
            // the current index and would call itemTypeChanged before the grid has its columns.
            // The box starts at 服务项目, type 1.
            connect(cbItemType, &QComboBox::currentIndexChanged, this, [this] { itemTypeChanged(); });
            labelled(QStringLiteral("类型"), cbItemType);
            break;
        case ReportFilter::Employee:
        case ReportFilter::OneEmployee:
            cbEmployee = new QComboBox(grpCondition);
            cbEmployee->setObjectName(QStringLiteral("cbEmployee"));
            // Employee offers a blank entry with id 0 and starts on it. OneEmployee has none, so
            // it starts on the first employee, or on index -1 when the list is empty.
            if (f == ReportFilter::Employee)
                cbEmployee->addItem(QString(), 0);
            for (const auto &e : m_reports.Employees())
                cbEmployee->addItem(e.second, e.first);
            cbEmployee->setCurrentIndex(cbEmployee->count() > 0 ? 0 : -1);
            labelled(QStringLiteral("员工"), cbEmployee);
            break;
        case ReportFilter::WorkdayWindow:
            chkWorkday = new QCheckBox(QStringLiteral("查询存取款时,启用工作日开始时间"), grpCondition);
            // The long caption wraps inside the narrow panel.
            chkWorkday->setText(QStringLiteral("查询存取款时,\n启用工作日开始时间"));
            chkWorkday->setObjectName(QStringLiteral("chkWorkday"));
            chkWorkday->setChecked(true);
            box->addWidget(chkWorkday);
            break;
        case ReportFilter::Audit:
            cbAudit = new QComboBox(grpCondition);
            cbAudit->setObjectName(QStringLiteral("cbAudit"));
            for (int i = 0; i < 3; ++i)
                cbAudit->addItem(TDM_CodedReports::AuditCaption(i), i);
            // Starts on the last of the three entries, whose stored number is 2.
            cbAudit->setCurrentIndex(2);
            labelled(QStringLiteral("审核情况："), cbAudit);
            break;
        case ReportFilter::ExpenseItem:
            cbItem = new QComboBox(grpCondition);
            cbItem->setObjectName(QStringLiteral("cbItem"));
            // These entries carry no number, so Choices reads the text; the blank one comes first
            // and gives an empty item.
            cbItem->addItem(QString());
            cbItem->addItems(m_reports.ExpenseItems());
            labelled(QStringLiteral("收、支项目："), cbItem);
            break;
        case ReportFilter::BillType:
            chkBillType = new QCheckBox(QStringLiteral("单据类型："), grpCondition);
            chkBillType->setObjectName(QStringLiteral("chkBillType"));
            cbBillType = new QComboBox(grpCondition);
            cbBillType->setObjectName(QStringLiteral("cbBillType"));
            for (const auto &t : TDM_CodedReports::BillTypes())
                cbBillType->addItem(t.second, t.first);
            cbBillType->setCurrentIndex(-1);
            // The type box starts with nothing selected. Ticking the check box picks the first
            // type if none is chosen yet, and unticking keeps the choice for the next time.
            connect(chkBillType, &QCheckBox::toggled, this, [this](bool on) {
                if (on && cbBillType->currentIndex() < 0)
                    cbBillType->setCurrentIndex(0);
            });
            box->addWidget(chkBillType);
            box->addWidget(cbBillType);
            break;
        case ReportFilter::CardNo:
            edtCardNo = new QLineEdit(grpCondition);
            edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
            labelled(QStringLiteral("卡号："), edtCardNo);
            break;
        }
    }
    if (!m_info.note.isEmpty()) {
        auto *note = new QLabel(m_info.note, grpCondition);
        note->setObjectName(QStringLiteral("lblNote"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #a00000;"));
        box->addWidget(note);
    }
}

// Hidden columns are added too. SortByColumn and fill use a grid column number as an index into
// m_info.columns, so leaving one out here would shift those behind it.
void TfrmCodedReport::setColumns()
{
    QList<SheetGrid::Column> columns;
    for (const CodedColumn &c : m_info.columns) {
        SheetGrid::Column g;
        g.field = c.field;
        g.title = c.title;
        g.hidden = c.hidden;
        // Copied so that the function can hold its own format; the grid calls it after this loop
        // has ended.
        const QString format = c.format;
        g.show = [format](const QVariant &v) { return ReportCells::Text(format, v); };
        columns << g;
    }
    Grid()->SetColumns(columns);
    // Runs after SetColumns because it hides columns by field name, which needs the columns to be
    // there.
    itemTypeChanged();
}

// Type 1 hides the product column, type 2 the service column, and 0 shows both. The chart is
// labelled by product for type 2 and by service otherwise. SaleItemTypeTotal does the same with
// its category fields. Reports without the type box are left alone.
void TfrmCodedReport::itemTypeChanged()
{
    if (!cbItemType)
        return;
    const int type = cbItemType->currentData().toInt();
    const bool category = m_report == CodedReport::SaleItemTypeTotal;
    const QString service = category ? QStringLiteral("服务项目分类") : QStringLiteral("服务项目");
    const QString product = category ? QStringLiteral("销售产品分类") : QStringLiteral("销售产品");
    // A shown result belongs to the old choice.
    Grid()->Clear();
    Grid()->SetColumnHidden(service, type == 2);
    Grid()->SetColumnHidden(product, type == 1);
    if (Chart().present())
        SetChartLabelField(type == 2 ? product : service);
}

// Reads the widgets that buildFilters made. A choice without a widget keeps the value a new
// ReportChoices starts with.
ReportChoices TfrmCodedReport::Choices() const
{
    ReportChoices c;
    if (dtBegin) {
        // One test covers both boxes, as buildFilters makes them together. The dates are passed on
        // even with chkDate unticked; useDates carries that state.
        c.begin = dtBegin->date();
        c.end = dtEnd->date();
    }
    if (chkDate)
        c.useDates = chkDate->isChecked();
    if (cbSettlement)
        c.settlement = cbSettlement->currentData().toInt();
    if (cbOperator) {
        c.operatorId = cbOperator->currentData().toInt();
        c.operatorName = cbOperator->currentText();
    }
    if (cbItemType)
        c.itemType = cbItemType->currentData().toInt();
    // An empty employee list leaves the index at -1, and the id and name then stay at their
    // starting values.
    if (cbEmployee && cbEmployee->currentIndex() >= 0) {
        c.employeeId = cbEmployee->currentData().toInt();
        c.employeeName = cbEmployee->currentText();
    }
    if (chkWorkday)
        c.workdayWindow = chkWorkday->isChecked();
    if (cbAudit)
        c.audit = cbAudit->currentData().toInt();
    if (cbItem)
        c.item = cbItem->currentText().trimmed();
    // A type picked without ticking the box is still passed on, with useBillType false.
    if (chkBillType && cbBillType->currentIndex() >= 0) {
        c.useBillType = chkBillType->isChecked();
        c.billType = cbBillType->currentData().toInt();
        c.billTypeName = cbBillType->currentText();
    }
    if (edtCardNo)
        c.cardNo = edtCardNo->text();
    return c;
}

void TfrmCodedReport::ExecuteQuery()
{
    const BusyCursor busy;
    m_result = m_reports.Run(m_report, Choices());
    // With no column remembered, the first click on a title after a query sorts ascending,
    // whatever was sorted before.
    m_sortColumn = -1;
    // The identity order, 0, 1, 2 for three rows, shows the rows as Run returned them.
    std::vector<std::size_t> order(m_result.rows.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    fill(order);
    SetCondition(m_result.conditionText);
    // The make date moves to the time of this query, so a printed sheet shows when its figures
    // were fetched.
    SetMakeDate(m_context.Now());
}

// Works on a copy of the rows in the order Run gave them, whatever title the grid is sorted by.
// With four rows and row 3 a total, the points are 0, 1 and 2.
ChartSource TfrmCodedReport::ChartData() const
{
    ChartSource source;
    // Total rows are no points of their own.
    source.rows = m_result.rows;
    std::vector<std::size_t> points;
    for (std::size_t r = 0; r < m_result.rows.rows.size(); ++r)
        if (!m_result.summaryRows.contains(int(r)))
            points.push_back(r);
    source.rows.rows.reorder(points);
    for (const CodedColumn &c : m_info.columns) {
        const int field = source.rows.fieldIndex(c.field);
        // The first ten characters hold the day: "2024-05-01 00:00:00" is read as 2024-05-01. Text
        // that does not parse becomes an invalid date. The change is made in the copy, so the
        // grid's rows keep their text.
        const bool day = c.format == QStringLiteral("yyyy-MM-dd");
        // The days come as text; the chart places them by their date.
        if (day && field >= 0)
            for (std::size_t r = 0; r < source.rows.rows.size(); ++r)
                source.rows.rows.set(r, field,
                                     QDate::fromString(source.rows.rows.value(r, field).toString().left(10), Qt::ISODate));
        // Apart from days, a column counts as numeric when it has a format and alignment 1; one
        // without a format does not, even with that alignment.
        const bool numeric = day || (!c.format.isEmpty() && c.alignment == 1);
        // A column can be hidden by its description, by the result, or in the grid itself, as
        // itemTypeChanged does, so all three are checked.
        const bool shown = !c.hidden && !m_result.hiddenFields.contains(c.field)
            && !Grid()->isColumnHidden(Grid()->ColumnOf(c.field));
        // The bar in a title is dropped for the chart, so "A|B" becomes "AB".
        source.fields << ChartSource::Field{c.field, QString(c.title).replace(QLatin1Char('|'), QString()), numeric, shown, day};
    }
    return source;
}

bool TfrmCodedReport::SortsByTitle() const
{
    // Reports whose rows are built here, with total rows among them, keep
    // their order.
    return m_report != CodedReport::RevenueEntry && m_report != CodedReport::RevenueTotal
        && m_report != CodedReport::EmpGainTotal;
}

void TfrmCodedReport::SortByColumn(int column)
{
    if (!SortsByTitle() || column < 0 || column >= m_info.columns.size() || m_result.rows.rows.empty())
        return;
    // A second click on the same title turns the order round.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    // Set after the direction is worked out, since that compares with the previous column.
    // Clicking 3, 3, 5, 3 sorts ascending, descending, ascending, ascending.
    m_sortColumn = column;
    // The result may lack a field that the description lists; there is nothing to sort by then.
    const int field = m_result.rows.fieldIndex(m_info.columns[column].field);
    if (field < 0)
        return;
    std::vector<std::size_t> order(m_result.rows.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Each row's value made once, not at every comparison.
    std::vector<QVariant> keys(order.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = m_result.rows.rows.value(i, field);
    // Equal values are neither less nor greater, so the stable sort keeps them in Run's order in
    // both directions. Keys 5, 3, 5 give the order 1, 0, 2 ascending and 0, 2, 1 descending.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const QPartialOrdering o = QVariant::compare(keys[a], keys[b]);
        return m_sortAscending ? o == QPartialOrdering::Less : o == QPartialOrdering::Greater;
    });
    fill(order);
}

// Shows m_result in the given order. summaryRows are positions in m_result but serve here as grid
// rows, which agree only in the unsorted order; a report that gets total rows therefore has to be
// excluded in SortsByTitle.
void TfrmCodedReport::fill(const std::vector<std::size_t> &order)
{
    SheetGrid *grid = Grid();
    // Every cell takes its column's alignment, and total rows stand out from
    // the bills, as each cell is drawn.
    QList<Qt::Alignment> alignments;
    for (const CodedColumn &c : m_info.columns)
        alignments << ReportCells::Alignment(c.alignment);
    // Ten rows give eleven flags, the last at the footer's index. Positions outside that range are
    // skipped, so they cannot write past the vector.
    std::vector<bool> summary(m_result.rows.rows.size() + 1, false);
    for (const int row : m_result.summaryRows)
        if (row >= 0 && std::size_t(row) < summary.size())
            summary[std::size_t(row)] = true;
    const QColor info = palette().color(QPalette::ToolTipBase);
    // The footer follows the data directly: with ten rows, numbered 0 to 9, it is row 10.
    const int footerRow = int(order.size());
    // The footer cells take the report's texts, so the columns are fitted to
    // them in the one fitting the grid does when filled.
    QStringList footers;
    QVariantList footerValues;
    for (const CodedColumn &c : m_info.columns) {
        footers << m_result.footers.value(c.field);
        // A column without a footer value still adds an empty entry, so both lists can be indexed
        // by column number.
        const auto value = m_result.footerValues.constFind(c.field);
        footerValues << (value == m_result.footerValues.constEnd() ? QVariant() : QVariant(*value));
    }
    // The grid calls this while drawing, after fill has returned, so what it needs is captured by
    // value and not through references to locals.
    grid->SetCellDress([alignments, summary = std::move(summary), info, footerRow, footers,
                        footerValues](int row, int col, CellDress &cell) {
        if (col < alignments.size())
            cell.alignment = alignments[col];
        if (row < footerRow && summary[std::size_t(row)]) {
            // Background and text colour are set as a pair, so the text on a total row does not
            // depend on the palette's own text colour.
            cell.background = info;
            cell.foreground = Qt::black;
        }
        if (row == footerRow && col < footers.size()) {
            cell.text = footers[col];
            cell.value = footerValues[col];
        }
    });
    grid->FillRows(m_result.rows, true, order);
    for (const QString &hidden : m_result.hiddenFields)
        grid->SetColumnHidden(hidden, true);
    // Total rows may sit past the rows the fitting looks at.
    for (const int row : m_result.summaryRows)
        grid->FitColumnsToRow(row);
}

} // namespace quellix
