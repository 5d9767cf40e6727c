/*
 * Runs the window that sums up one employee's sales over a range of days. Query checks the inputs,
 * keeps the service's answer in m_result and from it fills the grid and the total boxes. The
 * receipt reads its items from m_result but its totals back out of the boxes, while the chart
 * reads m_result alone, so both depend on a query having run. The card checkbox steers the query,
 * the boxes, the receipt's lines and its height alike.
 */
#include "TfrmEmpSaleTotal.h"

#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kTitle = QStringLiteral("员工业绩汇总表");

// These captions are also the keys of m_totals and the object names of the boxes, and their order
// is the order down the screen. showTotals looks up each key without a null check, so a caption
// changed here must change there and in ReportHtml too.
const QStringList kTotalCaptions{
    QStringLiteral("服务项目业绩"), QStringLiteral("销售产品业绩"), QStringLiteral("指定客单数"),
    QStringLiteral("指定客业绩"),   QStringLiteral("非指定客单数"), QStringLiteral("非指定客业绩"),
    QStringLiteral("账单总数"),     QStringLiteral("总业绩"),       QStringLiteral("总提成额"),
    QStringLiteral("项目产品数量"), QStringLiteral("办卡提成额"),   QStringLiteral("存款提成额"),
    QStringLiteral("账单提成额")};

QString currency(double v) { return QStringLiteral("￥") + QString::number(v, 'f', 2); }
QString plain(double v) { return QString::number(v, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

} // namespace

TfrmEmpSaleTotal::TfrmEmpSaleTotal(const TurnoverSheetServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("frmEmpSaleTotal"));
    setWindowTitle(kTitle);
    // Both dates start on the business clock's day; the system clock stands in when no context was
    // handed over.
    const QDate today = (m_s.context ? m_s.context->GetNow() : QDateTime::currentDateTime()).date();
    m_employee = new QComboBox(this);
    PickList employees;
    // The pick list's text is what the user sees, and its id travels as item data, which Query
    // reads back through currentData.
    m_s.saleSummary->Employees(employees);
    for (const PickItem &e : employees)
        m_employee->addItem(e.text, e.id);
    m_from = new QDateEdit(today, this);
    m_to = new QDateEdit(today, this);
    for (QDateEdit *e : {m_from, m_to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_card = new QCheckBox(QStringLiteral("办卡充值提成"), this);
    m_card->setChecked(true);
    m_query = new QPushButton(QStringLiteral("开始查询"), this);
    m_preview = new QPushButton(QStringLiteral("打印预览"), this);
    m_chart = new QPushButton(QStringLiteral("统计图"), this);
    m_export = new QPushButton(QStringLiteral("导出Excel"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Push buttons in a QDialog are auto-default, so Enter in a date field would otherwise press
    // one of them.
    for (QPushButton *b : {m_query, m_preview, m_chart, m_export, close})
        b->setAutoDefault(false);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("员工"), this));
    filters->addWidget(m_employee);
    filters->addWidget(new QLabel(QStringLiteral("日期"), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("到"), this));
    filters->addWidget(m_to);
    filters->addWidget(m_card);
    filters->addStretch(1);
    filters->addWidget(m_query);

    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh_Items"));
    m_grid->verticalHeader()->setVisible(true);
    using C = SheetGrid::Column;
    // A null amount leaves the cell empty while a real zero shows "0.00", so the two can be told
    // apart in the grid.
    const auto money00 = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); };
    // The first value of each column is a field name of the result rows. ReportHtml and ChartData
    // read the same names, so renaming a field means changing all three places.
    m_grid->SetColumns({C{QStringLiteral("vhrItemName"), QStringLiteral("项目"), {}, {}},
                        C{QStringLiteral("intBillCount"), QStringLiteral("单数"), SheetGrid::Count, SheetGrid::CountSum},
                        C{QStringLiteral("decAmount"), QStringLiteral("数量"), {},
                          [](double v) { return QString::number(v, 'g', 12); }},
                        C{QStringLiteral("decTurnoverMoney"), QStringLiteral("业绩"), money00,
                          [](double v) { return QString::number(v, 'f', 2); }},
                        C{QStringLiteral("decGainMoney"), QStringLiteral("提成额"), money00,
                          [](double v) { return QString::number(v, 'f', 2); }}},
                       QStringLiteral("合计"), 0);

    auto *totals = new QGridLayout;
    for (int i = 0; i < kTotalCaptions.size(); ++i) {
        auto *box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setObjectName(kTotalCaptions.at(i));
        m_totals.insert(kTotalCaptions.at(i), box);
        totals->addWidget(new QLabel(kTotalCaptions.at(i), this), i, 0);
        totals->addWidget(box, i, 1);
    }
    // The empty row after the last box takes up the spare height, which keeps the boxes together
    // at the top.
    totals->setRowStretch(int(kTotalCaptions.size()), 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(totals);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_preview);
    bottom->addWidget(m_chart);
    bottom->addWidget(m_export);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(960, 600);

    connect(m_query, &QPushButton::clicked, this, [this] { Query(); });
    connect(m_preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(m_chart, &QPushButton::clicked, this, [this] { ShowChart(); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// The form lives on the stack and exec blocks, so the call returns once the window has closed, and
// the figures go with it.
void TfrmEmpSaleTotal::Execute(const TurnoverSheetServices &services, QWidget *parent)
{
    TfrmEmpSaleTotal form(services, parent);
    form.exec();
}

QString TfrmEmpSaleTotal::TotalText(const QString &caption) const
{
    // value() gives a null pointer for an unknown caption without adding it to the map, as
    // operator[] would; such a caption then reads as empty text.
    QLineEdit *box = m_totals.value(caption);
    return box ? box->text() : QString();
}

// Old figures are removed before the new ones are asked for. If the service throws, boxes, grid
// and m_result are all empty, so the receipt and the chart can't show the previous employee's
// figures under the newly chosen name.
void TfrmEmpSaleTotal::Query()
{
    // Shows the warning first and then moves the focus, so the user lands on the field to correct.
    // It returns nothing, which lets each check leave Query in a single statement.
    const auto fail = [this](const QString &text, QWidget *focus) {
        MessageService::warning(text, MessageService::hintCaption(), this);
        focus->setFocus();
    };
    if (!m_from->date().isValid())
        return fail(QStringLiteral("请输入开始日期"), m_from);
    if (!m_to->date().isValid())
        return fail(QStringLiteral("请输入结束日期"), m_to);
    // The index is -1 when nothing is selected, which includes an empty employee list.
    if (m_employee->currentIndex() < 0)
        return fail(QStringLiteral("请选择员工"), m_employee);
    // The button stays off until the end, past the catch, so a failed query can be tried again.
    m_query->setEnabled(false);
    for (QLineEdit *box : m_totals)
        box->clear();
    m_result = {};
    m_grid->Clear();
    try {
        m_result = m_s.saleSummary->Query(m_employee->currentData().toInt(), m_from->date(), m_to->date(),
                                          m_card->isChecked());
        // The grid and the boxes both take their figures from m_result, so it has to be assigned
        // before either is filled.
        m_grid->Fill(m_result.items, true);
        showTotals();
        // With no data rows there is no cell to select; the count is of data rows, so a totals row
        // alone doesn't qualify.
        if (m_grid->DataRowCount() > 0)
            m_grid->setCurrentCell(0, 0);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    m_query->setEnabled(true);
}

// Writes the totals of m_result into the boxes as finished text. ReportHtml prints that text
// unchanged, so a format changed here changes the receipt as well.
void TfrmEmpSaleTotal::showTotals()
{
    const EmployeeSaleSummary::Totals &t = m_result.totals;
    m_totals[QStringLiteral("服务项目业绩")]->setText(currency(t.serviceTurnover));
    m_totals[QStringLiteral("销售产品业绩")]->setText(currency(t.productTurnover));
    m_totals[QStringLiteral("指定客单数")]->setText(QString::number(t.designatedBills));
    m_totals[QStringLiteral("指定客业绩")]->setText(currency(t.designatedTurnover));
    m_totals[QStringLiteral("非指定客单数")]->setText(QString::number(t.walkInBills));
    m_totals[QStringLiteral("非指定客业绩")]->setText(currency(t.walkInTurnover));
    m_totals[QStringLiteral("账单总数")]->setText(QString::number(t.bills));
    m_totals[QStringLiteral("总业绩")]->setText(currency(t.turnover));
    m_totals[QStringLiteral("总提成额")]->setText(currency(t.gain));
    m_totals[QStringLiteral("项目产品数量")]->setText(plain(t.amount));
    // With the card commissions asked for, an employee without any shows
    // ¥0.00 as one with commissions of 0 does; without them they stay empty.
    const auto cardGain = [this](const QVariant &gain) {
        return m_card->isChecked() ? currency(gain.toDouble()) : QString();
    };
    m_totals[QStringLiteral("办卡提成额")]->setText(cardGain(t.cardIssueGain));
    m_totals[QStringLiteral("存款提成额")]->setText(cardGain(t.depositGain));
    m_totals[QStringLiteral("账单提成额")]->setText(currency(t.billGain));
}

// The receipt is one page whose length grows with its content: 84 mm, or 94 mm with the two card
// lines, plus 9 mm for each item. Three items with card commissions give 94 + 27 = 121 mm. A line
// added to ReportHtml needs room here.
double TfrmEmpSaleTotal::ReportHeightMm() const
{
    return (m_card->isChecked() ? 94.0 : 84.0) + 9.0 * double(m_result.items.rows.size());
}

QString TfrmEmpSaleTotal::ReportHtml() const
{
    // The second argument is a key of m_totals, not the text to print; TotalText turns it into
    // what the box shows.
    const auto line = [this](const QString &caption, const QString &box) {
        return QStringLiteral("<tr><td>%1</td><td align=right>%2</td></tr>").arg(caption.toHtmlEscaped(), TotalText(box).toHtmlEscaped());
    };
    QString html = QStringLiteral("<html><body style='font-size:8pt'><h4 align=center>员工服务销售汇总</h4>");
    html += QStringLiteral("<p>员工:%1<br>从%2到%3</p><table width=100%>")
                .arg(m_employee->currentText().toHtmlEscaped(), m_from->date().toString(QStringLiteral("yy-M-d")),
                     m_to->date().toString(QStringLiteral("yy-M-d")));
    // The printed captions may differ from the keys beside them, some by just a space, so only the
    // first of each pair can be reworded freely.
    html += line(QStringLiteral("总单数:"), QStringLiteral("账单总数")) + line(QStringLiteral("总业绩:"), QStringLiteral("总业绩")) +
        line(QStringLiteral("服务项目业绩:"), QStringLiteral("服务项目业绩")) +
        line(QStringLiteral("销售产品业绩:"), QStringLiteral("销售产品业绩")) +
        line(QStringLiteral("指定客 单数:"), QStringLiteral("指定客单数")) +
        line(QStringLiteral("非指定客单数:"), QStringLiteral("非指定客单数")) +
        line(QStringLiteral("指定客 业绩:"), QStringLiteral("指定客业绩")) +
        line(QStringLiteral("非指定客业绩:"), QStringLiteral("非指定客业绩")) +
        line(QStringLiteral("总提成额:"), QStringLiteral("总提成额")) + line(QStringLiteral("总数量:"), QStringLiteral("项目产品数量")) +
        line(QStringLiteral("账单提成额:"), QStringLiteral("账单提成额"));
    // These are the two lines that the taller base height in ReportHeightMm makes room for, so
    // both methods must test the same checkbox.
    if (m_card->isChecked())
        html += line(QStringLiteral("办卡提成额:"), QStringLiteral("办卡提成额")) +
            line(QStringLiteral("充值提成额:"), QStringLiteral("存款提成额"));
    html += QStringLiteral("</table><p>项目 |单数|数量| 业绩 | 提成</p><table width=100%>");
    for (std::size_t r = 0; r < m_result.items.rows.size(); ++r) {
        const SheetRows &rows = m_result.items;
        // All five texts go into one arg() call, which replaces the markers in a single pass, so a
        // "%2" inside an item name stays as it is. Null amounts print as 0.00 here, while the grid
        // leaves them empty.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(rows.value(r, QStringLiteral("vhrItemName")).toString().toHtmlEscaped(),
                         QString::number(rows.value(r, QStringLiteral("intBillCount")).toInt()),
                         plain(rows.value(r, QStringLiteral("decAmount")).toDouble()),
                         QString::number(rows.value(r, QStringLiteral("decTurnoverMoney")).toDouble(), 'f', 2),
                         QString::number(rows.value(r, QStringLiteral("decGainMoney")).toDouble(), 'f', 2));
    }
    return html + QStringLiteral("</table></body></html>");
}

void TfrmEmpSaleTotal::Preview()
{
    m_preview->setEnabled(false);
    // Text and height are taken once and captured by value, so each time the preview draws, it
    // draws the same receipt.
    const QString html = ReportHtml();
    const double height = ReportHeightMm();
    GridPrint::ShowPreview(this, [html, height](QPrinter &printer) {
        // The paper is 56 mm wide, and margins of 2 mm leave 52 mm for the text. Size and margins
        // come before the painter is opened because the layout below takes its width from the
        // painter's viewport.
        printer.setPageSize(QPageSize(QSizeF(56, height), QPageSize::Millimeter));
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
        QTextDocument doc;
        doc.setHtml(html);
        QPainter painter(&printer);
        // The document is laid out to the printable area in device units. No further page is
        // started, so whatever doesn't fit the computed height would be lost.
        doc.setPageSize(painter.viewport().size());
        doc.drawContents(&painter);
    });
    m_preview->setEnabled(true);
}

// Hands the queried items to the chart with a caption for each field. intBillID and intItemID are
// listed too, though the grid has no column for them.
ChartSource TfrmEmpSaleTotal::ChartData() const
{
    ChartSource source;
    source.rows = m_result.items;
    source.fields = {{QStringLiteral("intBillID"), QStringLiteral("intBillID"), true, false},
                     {QStringLiteral("intItemID"), QStringLiteral("intItemID"), true, false},
                     {QStringLiteral("vhrItemName"), QStringLiteral("项目"), false, true},
                     {QStringLiteral("intBillCount"), QStringLiteral("单数"), true, true},
                     {QStringLiteral("decAmount"), QStringLiteral("数量"), true, true},
                     {QStringLiteral("decTurnoverMoney"), QStringLiteral("业绩"), true, true},
                     {QStringLiteral("decGainMoney"), QStringLiteral("提成额"), true, true}};
    return source;
}

void TfrmEmpSaleTotal::ShowChart()
{
    const ChartSource source = ChartData();
    // Here the caption comes first and the field name second, the reverse of the order in
    // ChartData; the field names must be among those listed there.
    ChartWindow::Execute(source, QStringLiteral("vhrItemName"), QString(),
                         {{QStringLiteral("单数"), QStringLiteral("intBillCount")},
                          {QStringLiteral("数量"), QStringLiteral("decAmount")},
                          {QStringLiteral("业绩"), QStringLiteral("decTurnoverMoney")},
                          {QStringLiteral("提成额"), QStringLiteral("decGainMoney")}},
                         1, windowTitle(), this);
}

} // namespace quellix
