/*
 * Runs one report statement, keeps its rows and shows them in the grid as the stored layout and
 * columns say. The first showing goes through ShowReport, which runs the query and then lets
 * ApplyLayout build the grid columns and call fill. A later run from ChangeConditions keeps those
 * columns, and RunQuery refills the grid by itself once m_laidOut is set. The query has to come
 * before the layout, because columns are matched to the result's fields by position.
 */
#include "TfrmReport.h"

#include "BusyCursor.h"
#include "ReportCells.h"
#include "TfrmReportParam.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/SheetGrid.h"
#include "reports/framework/IReportContext.h"

#include <QHeaderView>
#include <QToolBar>

namespace quellix {

namespace {

// 0x00BBGGRR as the stored layouts keep colours.
QColor colorOf(int value) { return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff); }

// Starts from the font it is given and changes only what the layout states, so an unset name, size
// or style leaves that part of the font as it was. A size of 0 or less is passed over, since Qt
// accepts only positive point sizes.
QFont fontOf(QFont font, const ReportFont &f)
{
    if (!f.name.isEmpty())
        font.setFamily(f.name);
    if (f.size && *f.size > 0)
        font.setPointSize(*f.size);
    // Letters in lower case only; anything else changes nothing.
    if (f.style) {
        if (f.style->contains(QLatin1Char('b')))
            font.setBold(true);
        if (f.style->contains(QLatin1Char('i')))
            font.setItalic(true);
        if (f.style->contains(QLatin1Char('u')))
            font.setUnderline(true);
        if (f.style->contains(QLatin1Char('s')))
            font.setStrikeOut(true);
    }
    return font;
}



} // namespace

TfrmReport::TfrmReport(TDM_StoredReports &reports, IReportContext &context, const QString &title, int reportId,
                       const QString &conditionText, const QString &storedSql, const ReportStatement &statement,
                       QWidget *parent)
    : ReportSheetForm(context, parent), m_reports(reports), m_reportId(reportId), m_storedSql(storedSql),
      m_statement(statement)
{
    setObjectName(QStringLiteral("frmReport"));
    SetTitle(title);
    setWindowTitle(QStringLiteral("报表浏览"));
    SetCondition(conditionText);
    actPageSetup->setText(QStringLiteral("页面设置(&U)"));
    actConditions = new QAction(QStringLiteral("条件"), this);
    actConditions->setObjectName(QStringLiteral("TBFind"));
    // value(0) is null on an empty tool bar, and insertAction then appends, so the command comes
    // first either way.
    toolBar->insertAction(toolBar->actions().value(0), actConditions);
    connect(actConditions, &QAction::triggered, this, &TfrmReport::ChangeConditions);
}

void TfrmReport::showEvent(QShowEvent *event)
{
    ReportSheetForm::showEvent(event);
    // A dialog gets a show event again when it is hidden and shown or restored, and the flag keeps
    // the query to the first one.
    if (!m_shown) {
        m_shown = true;
        ShowReport();
    }
}

void TfrmReport::ShowReport()
{
    // Set here too, so a caller that runs the report before showing it does not make showEvent run
    // it a second time.
    m_shown = true;
    SetMakeDate(m_context.Now());
    if (RunQuery())
        ApplyLayout();
}

bool TfrmReport::RunQuery()
{
    const BusyCursor busy;
    try {
        m_rows = m_reports.Run(m_statement);
    } catch (const Exception &e) {
        // The kept rows go as well as the grid's, so Rows() does not return the last result under
        // new conditions.
        m_rows = SheetRows();
        Grid()->Clear();
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    if (m_laidOut)
        fill();
    return true;
}

void TfrmReport::ApplyLayout()
{
    const ReportLayout l = m_reports.Layout(m_reportId);
    if (l.titleRowHeight)
        ApplyTitleRowHeight(*l.titleRowHeight);
    if (l.titleColor)
        ApplyTitleColor(colorOf(*l.titleColor));
    if (l.rowHeight)
        ApplyRowHeight(*l.rowHeight);
    if (l.gridColor)
        ApplyGridColor(colorOf(*l.gridColor));
    // Stretched sections share the width of the grid, and fill then leaves the stored widths
    // unused.
    if (l.autoFitWidth && *l.autoFitWidth)
        Grid()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ApplyTitleFont(fontOf(Grid()->horizontalHeader()->font(), l.titleFont));
    if (l.titleFont.color) {
        QPalette p = Grid()->horizontalHeader()->palette();
        p.setColor(QPalette::ButtonText, colorOf(*l.titleFont.color));
        Grid()->horizontalHeader()->setPalette(p);
    }
    ApplyGridFont(fontOf(Grid()->font(), l.rowFont));
    if (l.rowFont.color) {
        QPalette p = Grid()->palette();
        p.setColor(QPalette::Text, colorOf(*l.rowFont.color));
        Grid()->setPalette(p);
    }

    // The columns, bound to the result's columns by position; a report
    // without column rows shows every column under its own name.
    m_columns = m_reports.Columns(m_reportId);
    QList<SheetGrid::Column> columns;
    if (m_columns.isEmpty()) {
        for (const QString &f : m_rows.fields)
            columns << SheetGrid::Column{f, f, {}, {}};
    } else {
        for (const ReportColumn &c : m_columns) {
            // With 4 fields, positions 0 to 3 are bound and a stored 4 or -1 is left out. fill
            // repeats this test, so both count the same grid columns.
            if (c.colIndex < 0 || c.colIndex >= m_rows.fields.size())
                continue;
            SheetGrid::Column g;
            g.field = m_rows.fields[c.colIndex];
            g.title = c.title;
            g.hidden = !c.visible;
            const QString format = c.format;
            g.show = [format](const QVariant &v) { return ReportCells::Text(format, v); };
            columns << g;
        }
    }
    Grid()->SetColumns(columns);
    m_laidOut = true;
    fill();
}

void TfrmReport::fill()
{
    SheetGrid *grid = Grid();
    // Each shown column's cells take its stored alignment, far down as well.
    QList<Qt::Alignment> alignments;
    // Hidden columns get an entry too, because they keep their place in the grid. With 4 fields
    // and stored positions 0, 9 and 2, the list has two entries, for grid columns 0 and 1.
    for (const ReportColumn &c : m_columns)
        if (c.colIndex >= 0 && c.colIndex < m_rows.fields.size())
            alignments << ReportCells::Alignment(c.alignment);
    const int dataRows = m_rows.size();
    grid->SetCellDress([alignments, dataRows](int row, int col, CellDress &cell) {
        if (row < dataRows && col < alignments.size())
            cell.alignment = alignments[col];
    });
    grid->Fill(m_rows, false);
    if (m_columns.isEmpty())
        return;
    int col = 0;
    for (const ReportColumn &c : m_columns) {
        if (c.colIndex < 0 || c.colIndex >= m_rows.fields.size())
            continue;
        if (c.width > 0 && grid->horizontalHeader()->sectionResizeMode(col) != QHeaderView::Stretch)
            grid->setColumnWidth(col, c.width);
        grid->SetColumnTitleAlignment(col, ReportCells::Alignment(c.titleAlignment));
        ++col;
    }
}

void TfrmReport::ChangeConditions()
{
    if (m_storedSql.isEmpty())
        return;
    // Without parameters the same statement is run again, which amounts to a refresh; a cancelled
    // dialog leaves the statement, condition text and rows as they are.
    if (m_reports.HasParams(m_reportId, m_storedSql)) {
        TfrmReportParam dialog(m_reports, m_reportId, m_storedSql, this);
        if (dialog.Execute() != QDialog::Accepted)
            return;
        m_statement = dialog.Statement();
        SetCondition(dialog.ConditionText());
    }
    SetMakeDate(m_context.Now());
    RunQuery();
}

} // namespace quellix
