/*
 * Turns the rows of a ChartSource into a line or bar chart beside the controls that choose its
 * axes and series, and lets the user print it or save it as a picture. SetDataSet() fills the
 * controls from the source's fields, the other setters store a choice and show it in its control,
 * and Draw() then rebuilds the chart from the stored choices and the ticked list entries. Handlers
 * of user input end in that same Draw(), so no chart state is patched in place. Saving and
 * printing both take their image from Picture(). The dialog wraps one such frame and runs the
 * calls in the order they need.
 */
#include "TFram_DrawChart.h"

#include "core/gui/MessageService.h"
#include "core/tools/ReplacingFile.h"
#include "core/widgets/GridPrint.h"

#include <algorithm>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace quellix {

TFram_DrawChart::TFram_DrawChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fram_DrawChart"));
    auto *kindBox = new QGroupBox(QStringLiteral("统计图类型"), this);
    m_line = new QRadioButton(QStringLiteral("折线图"), kindBox);
    m_bar = new QRadioButton(QStringLiteral("柱型图"), kindBox);
    // Checked before the toggled handlers are connected below, so building the frame does not run
    // them.
    m_line->setChecked(true);
    auto *kindLayout = new QVBoxLayout(kindBox);
    kindLayout->addWidget(m_line);
    kindLayout->addWidget(m_bar);
    m_xValue = new QComboBox(this);
    m_xValue->setObjectName(QStringLiteral("ComboBox_XValue"));
    m_xLabel = new QComboBox(this);
    m_xLabel->setObjectName(QStringLiteral("ComboBox_XLabel"));
    m_plotted = new QListWidget(this);
    m_plotted->setObjectName(QStringLiteral("CheckListBox_Fields"));
    auto *draw = new QToolButton(this);
    draw->setText(QStringLiteral("画图"));
    auto *print = new QToolButton(this);
    print->setText(QStringLiteral("打印"));
    auto *save = new QToolButton(this);
    save->setText(QStringLiteral("另存为"));
    for (QToolButton *b : {draw, print, save})
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("统计图"));
    QFont titleFont = m_chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->legend()->setVisible(true);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // The chart was made without a parent; the view takes ownership of it here and frees it.
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);

    auto *side = new QVBoxLayout;
    side->addWidget(kindBox);
    side->addWidget(new QLabel(QStringLiteral("水平轴(列)"), this));
    side->addWidget(m_xValue);
    side->addWidget(new QLabel(QStringLiteral("X标签"), this));
    side->addWidget(m_xLabel);
    side->addWidget(new QLabel(QStringLiteral("图例项(行)"), this));
    side->addWidget(m_plotted, 1);
    auto *tools = new QHBoxLayout;
    tools->addWidget(draw);
    tools->addWidget(print);
    tools->addWidget(save);
    side->addLayout(tools);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(m_view, 1);

    // A switch between the two buttons emits toggled from both, one going off and one going on.
    // Acting only on the one going on draws once per switch.
    connect(m_line, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_kind = 0;
            Draw();
        }
    });
    connect(m_bar, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_kind = 1;
            Draw();
        }
    });
    // activated reports the user's choices only. Filling the box or moving its index from code
    // does not reach this handler, so SetDataSet() and select() cannot overwrite the stored field.
    connect(m_xValue, &QComboBox::activated, this, [this] {
        m_xValueField = fieldOf(m_xValue);
        Draw();
    });
    connect(m_xLabel, &QComboBox::activated, this, [this] {
        m_xLabelField = fieldOf(m_xLabel);
        Draw();
    });
    connect(m_plotted, &QListWidget::itemChanged, this, [this] { Draw(); });
    connect(draw, &QToolButton::clicked, this, [this] { Draw(); });
    connect(print, &QToolButton::clicked, this, [this] { Print(); });
    connect(save, &QToolButton::clicked, this, [this] { saveAs(); });
}

QString TFram_DrawChart::fieldOf(QComboBox *box) const
{
    // An entry without a field stands for its own text.
    const QVariant data = box->currentData();
    return data.isValid() ? data.toString() : box->currentText();
}

// An unknown field falls back to entry 0, the blank one that SetDataSet() puts first.
void TFram_DrawChart::select(QComboBox *box, const QString &field)
{
    const int i = box->findData(field);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

// Keeps the pointer, not a copy: the source must outlive every later Draw(). Call this before the
// other field setters, because they look up or tick the entries created here.
void TFram_DrawChart::SetDataSet(const ChartSource *source)
{
    m_source = source;
    // Setting an item's data, flags or check state emits itemChanged, which would call Draw() for
    // each item while the list is only partly filled.
    const QSignalBlocker block(m_plotted);
    m_xValue->clear();
    m_xLabel->clear();
    m_plotted->clear();
    if (!source)
        return;
    // The blank entries carry an empty field name. For the label it means row numbers, for the x
    // value it means points in row order.
    m_xLabel->addItem(QString(), QString());
    m_xValue->addItem(QString(), QString());
    for (const ChartSource::Field &f : source->fields) {
        if (!f.visible)
            continue;
        // Any visible field can label the x axis, but only a numeric one can be plotted or give x
        // values, so a date field needs its numeric flag set to be offered there.
        m_xLabel->addItem(f.label, f.name);
        if (!f.numeric)
            continue;
        m_xValue->addItem(f.label, f.name);
        auto *item = new QListWidgetItem(f.label, m_plotted);
        item->setData(Qt::UserRole, f.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Stores the field and moves the box without drawing; the caller calls Draw() once all choices are
// set.
void TFram_DrawChart::SetXLabelField(const QString &field)
{
    m_xLabelField = field;
    select(m_xLabel, field);
}

void TFram_DrawChart::SetXValueField(const QString &field)
{
    m_xValueField = field;
    select(m_xValue, field);
}

// Ticks the entries whose field name matches the second part of a pair. Draw() reads the ticks
// back, so series follow the list's order and take the list's captions, and a field that has no
// entry is not plotted. The first call also lets Draw() start working.
void TFram_DrawChart::SetPlottedFields(const Plotted &fields)
{
    m_plottedFields = fields;
    m_plottedSet = true;
    const QSignalBlocker block(m_plotted);
    for (int i = 0; i < m_plotted->count(); ++i) {
        QListWidgetItem *item = m_plotted->item(i);
        const QString name = item->data(Qt::UserRole).toString();
        const bool on = std::any_of(fields.begin(), fields.end(), [&](const auto &p) { return p.second == name; });
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Kind 1 is bars and any other value becomes 0, lines. The buttons' signals are blocked because
// their handlers would draw at once.
void TFram_DrawChart::SetSeriesKind(int kind)
{
    m_kind = kind == 1 ? 1 : 0;
    const QSignalBlocker b1(m_line), b2(m_bar);
    (m_kind == 1 ? m_bar : m_line)->setChecked(true);
}

void TFram_DrawChart::SetTitle(const QString &title) { m_chart->setTitle(title); }

// Bars share a single series with one set per field, while lines have a series per field: three
// plotted fields count as 1 in a bar chart and 3 in a line chart.
int TFram_DrawChart::SeriesCount() const { return int(m_chart->series().size()); }

void TFram_DrawChart::Draw()
{
    // Until SetPlottedFields() has run, the chart is left as it stands.
    if (!m_plottedSet)
        return;
    m_chart->removeAllSeries();
    // A removed axis is handed back to us, not freed with the chart.
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_plottedFields.clear();
    for (int i = 0; i < m_plotted->count(); ++i) {
        QListWidgetItem *item = m_plotted->item(i);
        if (item->checkState() == Qt::Checked)
            m_plottedFields << qMakePair(item->text(), item->data(Qt::UserRole).toString());
    }
    // The old series and axes are already gone here, so unticking the last field leaves an empty
    // chart.
    if (!m_source || m_plottedFields.isEmpty())
        return;
    const SheetRows &rows = m_source->rows;
    QStringList labels;
    for (std::size_t r = 0; r < rows.rows.size(); ++r)
        labels << (m_xLabelField.isEmpty() ? QString::number(r + 1) : rows.value(r, m_xLabelField).toString());
    // Both limits start at 0, so the y axis takes in zero and low <= 0 <= high holds throughout.
    // Values 20 and 50 give low 0 and high 50.
    double low = 0, high = 0;
    // Dates become milliseconds since the epoch so that they can serve as coordinates; a value
    // that does not convert to a number counts as 0.
    const auto valueAt = [&rows](std::size_t r, const QString &field) {
        const QVariant v = rows.value(r, field);
        return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate
            ? double(v.toDateTime().toMSecsSinceEpoch())
            : v.toDouble();
    };
    if (m_kind == 1) {
        auto *series = new QBarSeries;
        for (const auto &[caption, field] : m_plottedFields) {
            auto *set = new QBarSet(caption);
            for (std::size_t r = 0; r < rows.rows.size(); ++r) {
                const double v = valueAt(r, field);
                *set << v;
                low = std::min(low, v);
                high = std::max(high, v);
            }
            series->append(set);
        }
        // Series and axis must both belong to the chart before attachAxis() can join them, hence
        // the order of these calls. The chart owns them from then on.
        m_chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(labels);
        m_chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto *y = new QValueAxis;
        // Leaves a tenth of headroom: a high of 50 gives 0 to 55. The limits are equal only when
        // both are 0, and the range is then 0 to 1 so that it has some height.
        y->setRange(low, high > low ? high * 1.1 : low + 1);
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%g"));
        m_chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
    } else {
        // Without an x value field the points stand in row order under
        // their labels.
        const bool byValue = !m_xValueField.isEmpty();
        QAbstractAxis *x = nullptr;
        // Days on the x axis read as days, not as their count of
        // milliseconds.
        const bool byDate = byValue && std::any_of(m_source->fields.begin(), m_source->fields.end(), [this](const auto &f) {
            return f.name == m_xValueField && f.dateTime;
        });
        if (byDate) {
            auto *days = new QDateTimeAxis;
            days->setFormat(QStringLiteral("yyyy-MM-dd"));
            // One tick per row within 2 to 8: a single row gets 2, five rows get 5, a month of 31
            // days gets 8.
            days->setTickCount(int(std::clamp<std::size_t>(rows.rows.size(), 2, 8)));
            x = days;
        } else if (byValue) {
            x = new QValueAxis;
        } else {
            auto *categories = new QBarCategoryAxis;
            categories->append(labels);
            x = categories;
        }
        m_chart->addAxis(x, Qt::AlignBottom);
        auto *y = new QValueAxis;
        m_chart->addAxis(y, Qt::AlignLeft);
        double xLow = 0, xHigh = 0;
        // Unlike the y limits, the x limits start from the first point. Starting from 0 would
        // stretch a date axis back to 1970.
        bool first = true;
        for (const auto &[caption, field] : m_plottedFields) {
            auto *series = new QLineSeries;
            series->setName(caption);
            series->setPointsVisible(true);
            for (std::size_t r = 0; r < rows.rows.size(); ++r) {
                // Row numbers from 0 match the positions at which a category axis centres its
                // labels, so point r stands over label r.
                const double xv = byValue ? valueAt(r, m_xValueField) : double(r);
                const double v = valueAt(r, field);
                series->append(xv, v);
                low = std::min(low, v);
                high = std::max(high, v);
                xLow = first ? xv : std::min(xLow, xv);
                xHigh = first ? xv : std::max(xHigh, xv);
                first = false;
            }
            m_chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
        // A single x value would give a range of no width, so it is widened by 86400000
        // milliseconds, one day, for dates and by 1 for numbers. A category axis needs no range
        // here, since it takes its own from the labels.
        if (byDate)
            x->setRange(QDateTime::fromMSecsSinceEpoch(qint64(xLow)),
                        QDateTime::fromMSecsSinceEpoch(qint64(xHigh > xLow ? xHigh : xLow + 86400000.0)));
        else if (byValue)
            x->setRange(xLow, xHigh > xLow ? xHigh : xLow + 1);
        y->setRange(low, high > low ? high * 1.1 : low + 1);
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%g"));
    }
    m_chart->legend()->setVisible(true);
    m_view->update();
}

QImage TFram_DrawChart::Picture()
{
    // The chart as the view shows it; a view never shown gets a size of
    // its own first.
    if (!m_view->isVisible())
        m_view->resize(800, 500);
    // The legend and axes lay themselves out from posted events.
    QCoreApplication::processEvents();
    // The image has the view's current size, so it follows the layout on screen.
    return m_view->grab().toImage();
}

// Returns false only when the image cannot be encoded; a failed write surfaces as the EFileWrite
// that saveAs() catches. A name ending in .bmp, in any letter case, gives a BMP, and any other
// name a PNG.
bool TFram_DrawChart::SaveAsBitmap(const QString &fileName)
{
    const bool bmp = fileName.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
    // Encoded in memory, then the file replaced whole: a full disk keeps
    // the picture that was there.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Picture().save(&buffer, bmp ? "BMP" : "PNG"))
        return false;
    ReplacingFile::Replace(fileName, bytes);
    return true;
}

void TFram_DrawChart::saveAs()
{
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), QString(),
                                                QStringLiteral("图片(*.png);;图片(*.bmp)"));
    if (name.isEmpty())
        return;
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".png");
    bool saved = false;
    try {
        saved = SaveAsBitmap(name);
    } catch (const EFileWrite &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    if (saved)
        MessageService::information(QStringLiteral("  保存成功"), MessageService::hintCaption(), this);
    else
        MessageService::error(QStringLiteral("图片保存失败"), MessageService::hintCaption(), this);
}

void TFram_DrawChart::Print()
{
    // Picture() processes pending events, so another click on the print button can arrive while a
    // print is under way; the flag turns it away.
    if (m_printing)
        return;
    m_printing = true;
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    if (GridPrint::ChoosePrinter(this, printer)) {
        const QImage image = Picture();
        // The painter is local to this block, so it ends the print job before the flag is cleared
        // and before the printer is destroyed.
        QPainter painter(&printer);
        const QRect page = painter.viewport();
        // Fits the image to the page without distortion, from the top left corner: 800x500 on a
        // 2000x1200 page is scaled by 2.4, the smaller ratio, to 1920x1200.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), size), image);
    }
    m_printing = false;
}

TfrmDrawChart::TfrmDrawChart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDrawChart"));
    setWindowTitle(QStringLiteral("统计图"));
    m_frame = new TFram_DrawChart(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    setFixedSize(960, 640);
}

// Blocks until the dialog closes, which keeps the caller's source alive for as long as the frame
// points to it. The data set comes first because the setters search its entries, and Draw() comes
// last because none of them draws.
void TfrmDrawChart::Execute(const ChartSource &source, const QString &xLabelField, const QString &xValueField,
                            const TFram_DrawChart::Plotted &plotted, int kind, const QString &title, QWidget *parent)
{
    TfrmDrawChart window(parent);
    TFram_DrawChart *f = window.Frame();
    f->SetDataSet(&source);
    f->SetXLabelField(xLabelField);
    f->SetXValueField(xValueField);
    f->SetPlottedFields(plotted);
    f->SetSeriesKind(kind);
    f->SetTitle(title);
    f->Draw();
    window.exec();
}

} // namespace quellix
