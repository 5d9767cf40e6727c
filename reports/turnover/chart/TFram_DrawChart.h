#pragma once

#include "ChartSource.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QListWidget;
class QRadioButton;
class QToolButton;

class QChart;
class QChartView;

namespace quellix {

// The chart and its controls: the kind (line or bar), the x values, the
// x labels and the plotted fields; one series per plotted field.
class TFram_DrawChart : public QWidget
{
    Q_OBJECT
public:
    using Plotted = ChartPlotted;

    explicit TFram_DrawChart(QWidget *parent = nullptr);

    void SetDataSet(const ChartSource *source);
    void SetXLabelField(const QString &field);
    void SetXValueField(const QString &field);
    void SetPlottedFields(const Plotted &fields);
    // 0 line ("折线图"), 1 bar ("柱型图").
    void SetSeriesKind(int kind);
    void SetTitle(const QString &title);

    void Draw();
    // Prints the chart unless a print is already running.
    void Print();
    // Writes the chart as a picture (PNG, or BMP by the name's ending):
    // false when it could not be encoded; a file not written whole raises
    // EFileWrite and the old one stays.
    bool SaveAsBitmap(const QString &fileName);
    // The chart as a picture of its current size.
    QImage Picture();

    QChart *Chart() const { return m_chart; }
    QComboBox *XValueBox() const { return m_xValue; }
    QComboBox *XLabelBox() const { return m_xLabel; }
    QListWidget *PlottedList() const { return m_plotted; }
    QRadioButton *LineButton() const { return m_line; }
    QRadioButton *BarButton() const { return m_bar; }
    int SeriesCount() const;

private:
    void saveAs();
    static void select(QComboBox *box, const QString &field);
    QString fieldOf(QComboBox *box) const;

    const ChartSource *m_source = nullptr;
    int m_kind = 0;
    QString m_xLabelField;
    QString m_xValueField;
    bool m_plottedSet = false;
    bool m_printing = false;
    Plotted m_plottedFields;
    QRadioButton *m_line = nullptr;
    QRadioButton *m_bar = nullptr;
    QComboBox *m_xValue = nullptr;
    QComboBox *m_xLabel = nullptr;
    QListWidget *m_plotted = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
};

// "统计图": the chart frame in a fixed-size window.
class TfrmDrawChart : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDrawChart(QWidget *parent = nullptr);
    TFram_DrawChart *Frame() const { return m_frame; }

    static void Execute(const ChartSource &source, const QString &xLabelField, const QString &xValueField,
                        const TFram_DrawChart::Plotted &plotted, int kind, const QString &title,
                        QWidget *parent = nullptr);

private:
    TFram_DrawChart *m_frame = nullptr;
};

} // namespace quellix
