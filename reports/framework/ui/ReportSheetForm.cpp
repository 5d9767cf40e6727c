/*
 * Lays out a report window around one SheetGrid and carries the sheet's texts, page layout and
 * chart description from the setters to printing and charting. The text setters keep each value
 * beside its label, because PrintHeading joins the kept values and does not read the labels. The
 * Pick methods ask the user and hand an accepted choice to the matching Apply method, which a
 * caller may also use directly. PageSetup stores the layout in m_page, and PrintTo puts it on
 * whatever printer it is given. DrawChart takes its rows from the virtual ChartData, so a report
 * with a chart has to override that.
 */
#include "ReportSheetForm.h"

#include "TfReprotGridSet.h"

#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "core/widgets/TfrmSetDBGEhCols.h"
#include "reports/framework/IReportContext.h"
#include "reports/turnover/ui/ChartWindow.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace quellix {

namespace {
// Shared by the make-date label and PrintHeading, so the window and the printed sheet show the
// moment in the same form.
const QString kMoment = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// Shop name and maker are read from the context once, here, so an open window keeps them even if
// the context later reports others. The page is A4 portrait with 1 mm margins until PageSetup
// replaces it.
ReportSheetForm::ReportSheetForm(IReportContext &context, QWidget *parent)
    : QDialog(parent), m_context(context),
      m_page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(1.0, 1.0, 1.0, 1.0), QPageLayout::Millimeter)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1000, 700);
    m_shopName = context.ShopName();
    m_maker = context.UserName();
    m_makeDate = context.Now();

    auto *menuBar = new QMenuBar(this);
    mnuFormat = menuBar->addMenu(QStringLiteral("设置(&S)"));
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    // Menu and tool bar entries are separate QAction objects on the same slots, so hiding or
    // disabling one leaves the other as it was. actPrint, for instance, is the menu entry and does
    // not control TBPrint.
    const auto item = [this](QMenu *menu, const QString &text, const char *name, void (ReportSheetForm::*slot)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(mnuFormat, QStringLiteral("表头颜色(&C)"), "mnuTitleColor", &ReportSheetForm::PickTitleColor);
    item(mnuFormat, QStringLiteral("表格颜色(O)"), "mnuGridColor", &ReportSheetForm::PickGridColor);
    item(mnuFormat, QStringLiteral("表头字体(&T)"), "mnuTitleFont", &ReportSheetForm::PickTitleFont);
    item(mnuFormat, QStringLiteral("表格字体(&G)"), "mnuGridFont", &ReportSheetForm::PickGridFont);
    item(mnuFormat, QStringLiteral("表格行高"), "mnuRowHeight", &ReportSheetForm::ChangeRowHeight);
    item(mnuFormat, QStringLiteral("添加/删除列(&A)..."), "mnuColumns", &ReportSheetForm::ChooseColumns);
    mnuFormat->addSeparator();
    actPageSetup = item(mnuFormat, QStringLiteral("打印设置(&U)"), "mnuPageSetup", &ReportSheetForm::PageSetup);
    // The chart of a report that has one; hidden until the report sets it.
    actDrawChart = item(mnuFormat, QStringLiteral("生成统计图(&D)..."), "mnuDrawChart", &ReportSheetForm::DrawChart);
    actDrawChart->setVisible(false);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QMenu *file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    // The file menu was appended after the settings menu; inserting its action before mnuFormat
    // moves it to the front.
    menuBar->insertMenu(mnuFormat->menuAction(), file);
    actPrint = item(file, QStringLiteral("打印(&P)..."), "mnuPrint", &ReportSheetForm::PrintReport);
    actExport = item(file, QStringLiteral("导出(&E)..."), "mnuExport", &ReportSheetForm::ExportReport);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("退出(&X)")), &QAction::triggered, this, &QDialog::reject);
    // No member keeps these two actions, so code that needs them has to find them by object name.
    for (const auto &[text, name, slot] : {std::tuple{QStringLiteral("打印"), "TBPrint", &ReportSheetForm::PrintReport},
                                            std::tuple{QStringLiteral("导出"), "TBExport", &ReportSheetForm::ExportReport}}) {
        QAction *a = toolBar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    }
    toolBar->addSeparator();
    const auto tool = [this](const QString &text, const char *name, void (ReportSheetForm::*slot)()) {
        QAction *a = toolBar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tool(QStringLiteral("表头"), "TBTitleFont", &ReportSheetForm::PickTitleFont);
    tool(QStringLiteral("表格"), "TBGridFont", &ReportSheetForm::PickGridFont);
    tool(QStringLiteral("行高"), "TBRowHeight", &ReportSheetForm::ChangeRowHeight);
    tool(QStringLiteral("设置"), "TBPageSetup", &ReportSheetForm::PageSetup);
    tbDrawChart = tool(QStringLiteral("统计图"), "TBDrawChart", &ReportSheetForm::DrawChart);
    tbDrawChart->setVisible(false);
    toolBar->addSeparator();
    actClose = toolBar->addAction(QStringLiteral("关闭"));
    actClose->setObjectName(QStringLiteral("TBClose"));
    connect(actClose, &QAction::triggered, this, &QDialog::reject);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle->font();
    // Scales the label's own size, so a 10 pt font gives a 16 pt title.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblCondition = new QLabel(this);
    lblCondition->setObjectName(QStringLiteral("lblCondition"));
    lblCondition->setAlignment(Qt::AlignCenter);
    lblCondition->setWordWrap(true);
    lblShop = new QLabel(m_shopName, this);
    lblShop->setObjectName(QStringLiteral("lblShop"));
    lblMaker = new QLabel(QStringLiteral("制表：") + m_maker, this);
    lblMaker->setObjectName(QStringLiteral("lblMaker"));
    lblMakeDate = new QLabel(this);
    lblMakeDate->setObjectName(QStringLiteral("lblMakeDate"));
    // Goes through the setter to get the caption and format, which needs lblMakeDate to exist
    // already.
    SetMakeDate(m_makeDate);

    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEhReport"));

    auto *info = new QHBoxLayout;
    info->addWidget(lblShop);
    info->addStretch(1);
    info->addWidget(lblMaker);
    info->addSpacing(24);
    info->addWidget(lblMakeDate);
    auto *sheet = new QVBoxLayout;
    sheet->addWidget(lblTitle);
    sheet->addWidget(lblCondition);
    sheet->addLayout(info);
    sheet->addWidget(m_grid, 1);
    // The sheet has stretch 1, so a panel that a subclass inserts through Body() without stretch
    // leaves the remaining width to the grid.
    m_body = new QHBoxLayout;
    m_body->addLayout(sheet, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addLayout(m_body, 1);
}

void ReportSheetForm::SetTitle(const QString &title)
{
    m_title = title;
    lblTitle->setText(title);
    setWindowTitle(title);
}

void ReportSheetForm::SetCondition(const QString &text)
{
    m_condition = text;
    lblCondition->setText(text);
}

void ReportSheetForm::SetMakeDate(const QDateTime &moment)
{
    m_makeDate = moment;
    lblMakeDate->setText(QStringLiteral("制表日期：") + moment.toString(kMoment));
}

// The header is coloured by style sheet, which its palette does not report back, so the colour is
// kept for PickTitleColor to start from. color.name() has the form #rrggbb, so an alpha part is
// dropped.
void ReportSheetForm::ApplyTitleColor(const QColor &color)
{
    m_titleColor = color;
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(color.name()));
}

void ReportSheetForm::ApplyGridColor(const QColor &color)
{
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Base, color);
    m_grid->setPalette(p);
}

void ReportSheetForm::ApplyTitleFont(const QFont &font) { m_grid->horizontalHeader()->setFont(font); }

void ReportSheetForm::ApplyGridFont(const QFont &font) { m_grid->setFont(font); }

void ReportSheetForm::ApplyRowHeight(int height) { m_grid->verticalHeader()->setDefaultSectionSize(height); }

// This is a lower limit, so a header whose titles need more height can still grow beyond it.
void ReportSheetForm::ApplyTitleRowHeight(int height) { m_grid->horizontalHeader()->setMinimumHeight(height); }

void ReportSheetForm::PickTitleColor()
{
    // Until ApplyTitleColor has run, m_titleColor is invalid and the palette's button colour is
    // the starting point.
    const QColor start = m_titleColor.isValid() ? m_titleColor : m_grid->horizontalHeader()->palette().color(QPalette::Button);
    const QColor c = QColorDialog::getColor(start, this);
    // A cancelled colour dialog returns an invalid colour, which leaves the header as it is.
    if (c.isValid())
        ApplyTitleColor(c);
}

void ReportSheetForm::PickGridColor()
{
    const QColor c = QColorDialog::getColor(m_grid->palette().color(QPalette::Base), this);
    if (c.isValid())
        ApplyGridColor(c);
}

void ReportSheetForm::PickTitleFont()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_grid->horizontalHeader()->font(), this);
    // getFont hands back a font on cancel too, so ok is what tells a choice from a cancel.
    if (ok)
        ApplyTitleFont(f);
}

void ReportSheetForm::PickGridFont()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_grid->font(), this);
    if (ok)
        ApplyGridFont(f);
}

void ReportSheetForm::ChangeRowHeight()
{
    // The spin box behind Execute runs from 1 to 200, so a current height of 240 is shown, and
    // accepted, as 200. A size that is not positive is replaced by 15 first.
    int height = m_grid->verticalHeader()->defaultSectionSize();
    if (height <= 0)
        height = 15;
    if (TfReprotGridSet::Execute(height, this))
        ApplyRowHeight(height);
}

void ReportSheetForm::ChooseColumns()
{
    TfrmSetDBGEhCols dialog(this);
    dialog.SetGrid(m_grid);
    dialog.SetSaveBoxVisible(false);
    dialog.Execute();
}

void ReportSheetForm::PageSetup()
{
    // A temporary printer carries m_page into the dialog and back out. The dialog's changes land
    // on that printer, so m_page changes only once the user accepts.
    QPrinter printer;
    printer.setPageLayout(m_page);
    printer.setColorMode(QPrinter::Color);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_page = printer.pageLayout();
}

// Joins the parts with two spaces. Title A, condition B, shop C and maker D give "A  B  C  制表：D"
// followed by the make date; a blank condition is left out, so it adds no extra gap.
QString ReportSheetForm::PrintHeading() const
{
    QStringList parts{m_title};
    if (!m_condition.trimmed().isEmpty())
        parts << m_condition.trimmed();
    parts << m_shopName << QStringLiteral("制表：") + m_maker << QStringLiteral("制表日期：") + m_makeDate.toString(kMoment);
    return parts.join(QStringLiteral("  "));
}

void ReportSheetForm::PrintReport()
{
    // ShowPreview can be unset, and the print command then does nothing.
    if (!GridPrint::ShowPreview)
        return;
    // The heading is fixed before the preview opens, so repeated renderings carry the same text.
    // The callback also holds this window's pointer, so the window has to outlive its last call.
    const QString heading = PrintHeading();
    GridPrint::ShowPreview(this, [this, heading](QPrinter &printer) { PrintTo(printer, heading); });
}

void ReportSheetForm::PrintTo(QPrinter &printer, const QString &heading)
{
    // The printer comes from the caller and knows nothing of m_page, so the layout is set on each
    // call before the grid draws.
    printer.setPageLayout(m_page);
    printer.setColorMode(QPrinter::Color);
    // The page holds every row, also those not shown yet.
    m_grid->PrintTo(printer, heading);
}

void ReportSheetForm::ExportReport() { m_grid->ExportSheet(); }

// Replaces the whole description, label field included, so SetChartLabelField has to be called
// after it to have a lasting effect.
void ReportSheetForm::SetChart(const CodedChart &chart)
{
    m_chart = chart;
    actDrawChart->setVisible(chart.present());
    tbDrawChart->setVisible(chart.present());
}

void ReportSheetForm::SetChartLabelField(const QString &field) { m_chart.labelField = field; }

// Without an override the source has no fields, and DrawChart then labels each series with its
// bare field name.
ChartSource ReportSheetForm::ChartData() const { return {}; }

void ReportSheetForm::DrawChart()
{
    // The method is public and can be called while both chart actions are hidden, so it checks for
    // a chart itself.
    if (!m_chart.present())
        return;
    const ChartSource source = ChartData();
    ChartPlotted plotted;
    // Pairs each value field with its label from the source. A field "amount" labelled "Total" is
    // passed as ("Total", "amount"); a field the source does not list uses its own name for both.
    for (const QString &field : m_chart.valueFields) {
        const auto f = std::find_if(source.fields.begin(), source.fields.end(),
                                    [&field](const ChartSource::Field &x) { return x.name == field; });
        plotted << qMakePair(f != source.fields.end() ? f->label : field, field);
    }
    ChartWindow::Execute(source, m_chart.labelField, m_chart.valueField, plotted, m_chart.kind, m_title, this);
}

} // namespace quellix
