#pragma once

#include "reports/framework/TDM_CodedReports.h"

#include <QDateTime>
#include <QDialog>
#include <QPageLayout>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolBar;
class QAction;
class QPrinter;

namespace quellix {

struct ChartSource;
class IReportContext;
class SheetGrid;

// A report window laid out like the printed sheet: title, condition line,
// shop name, maker and make date around a read-only grid with a footer
// row, with the format commands (colours, fonts, row height, columns),
// page set-up, print (to PDF as well) and export that every report shares.
class ReportSheetForm : public QDialog
{
    Q_OBJECT
public:
    explicit ReportSheetForm(IReportContext &context, QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    // Shows the condition line and keeps it.
    void SetCondition(const QString &text);
    // Shows the moment as the make date and keeps it.
    void SetMakeDate(const QDateTime &moment);
    QString Title() const { return m_title; }
    QString Condition() const { return m_condition; }
    QDateTime MakeDate() const { return m_makeDate; }
    SheetGrid *Grid() const { return m_grid; }

    // The format commands; each changes this window only.
    void PickTitleColor();
    void PickGridColor();
    void PickTitleFont();
    void PickGridFont();
    void ChangeRowHeight();
    void ChooseColumns();
    void PageSetup();
    void PrintReport();
    // Prints the sheet on `printer`, each page with its number.
    void PrintTo(QPrinter &printer, const QString &heading);
    void ExportReport();
    // The page as printed: title, condition, shop, maker and date over the grid.
    QString PrintHeading() const;
    const QPageLayout &PageLayout() const { return m_page; }

    // The report's chart: with one, "统计图" and "生成统计图(&D)..." show
    // and open the chart window over the report's current rows.
    void SetChart(const CodedChart &chart);
    void SetChartLabelField(const QString &field);
    const CodedChart &Chart() const { return m_chart; }
    void DrawChart();

    void ApplyTitleColor(const QColor &color);
    void ApplyGridColor(const QColor &color);
    void ApplyTitleFont(const QFont &font);
    void ApplyGridFont(const QFont &font);
    void ApplyRowHeight(int height);
    void ApplyTitleRowHeight(int height);

    QLabel *lblTitle = nullptr;
    QLabel *lblCondition = nullptr;
    QLabel *lblShop = nullptr;
    QLabel *lblMaker = nullptr;
    QLabel *lblMakeDate = nullptr;
    QToolBar *toolBar = nullptr;
    QMenu *mnuFormat = nullptr;
    QAction *actPrint = nullptr;
    QAction *actExport = nullptr;
    QAction *actClose = nullptr;
    QAction *actPageSetup = nullptr;
    QAction *actDrawChart = nullptr;
    QAction *tbDrawChart = nullptr;

protected:
    // Where a report puts its left panel, before the grid.
    QHBoxLayout *Body() const { return m_body; }
    // The rows the chart draws; a report with a chart gives its own.
    virtual ChartSource ChartData() const;
    IReportContext &m_context;

private:
    QString m_title;
    QString m_condition;
    QString m_shopName;
    QString m_maker;
    QDateTime m_makeDate;
    SheetGrid *m_grid = nullptr;
    QHBoxLayout *m_body = nullptr;
    QPageLayout m_page;
    QColor m_titleColor;
    CodedChart m_chart;
};

} // namespace quellix
