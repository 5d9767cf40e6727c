/*
 * Loads the business status of a date range and shows it in four grids, from which it is printed,
 * sent by SMS or exported. btnRefClick stores the sheet's result in m_loaded, and fill copies that
 * into the visible grids and a hidden combined one. The receipt, the SMS figures and the list of
 * printable lines come from m_loaded, the export from the hidden grid, so each shows the last
 * successful load. The slots for these actions run through guarded, which turns exceptions into
 * message boxes.
 */
#include "TfrmSaleStatus.h"

#include "Tfm_SaleStatusPrintRangeSetting.h"

#include "core/gui/MessageService.h"
#include "core/gui/TfrmWaiting.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "members/ui/TFrmSMSSendContent.h"
#include "reports/ui/TfrmBusiness_Day_Ref.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Flattens one grid into rows for SheetGrid. A line without a positive code gets a null Code cell;
// no column of gridColumns shows Code.
SheetRows gridRows(const SaleStatusSheet::Grid &grid)
{
    SheetRows rows;
    rows.fields = {QStringLiteral("Code"), QStringLiteral("Type"), QStringLiteral("Item"), QStringLiteral("Value")};
    // The value stays a figure (a count whole), so the export sums it.
    for (const SaleStatusSheet::Line &l : grid)
        rows.rows.push_back({l.code > 0 ? QVariant(l.code) : QVariant(), l.type, l.item, l.Value()});
    return rows;
}

QList<SheetGrid::Column> gridColumns()
{
    return {{QStringLiteral("Type"), QStringLiteral("类别"), {}, {}},
            {QStringLiteral("Item"), QStringLiteral("项目"), {}, {}},
            {QStringLiteral("Value"), QStringLiteral("数值"), &SaleStatusSheet::Line::TextOf, {}}};
}

// Wraps body in a callable that reports exceptions in a message box over owner, since none may
// escape into Qt's event loop. It only builds the callable: connect and invokeMethod run it later,
// while eventFilter runs it at once with a second pair of parentheses. Types other than the two
// caught still pass through.
template <class F>
auto guarded(QWidget *owner, F body)
{
    return [owner, body] {
        try {
            body();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), owner);
        } catch (const std::exception &e) {
            MessageService::error(QString::fromUtf8(e.what()), MessageService::hintCaption(), owner);
        }
    };
}

} // namespace

// Replaceable hook around the SMS dialog. Numbers and content go in as proposals and come back as
// the user left them; btnSMSClick goes on only when the result is 1.
std::function<int(QStringList &, QString &, QWidget *)> TfrmSaleStatus::ShowSMSContent =
    [](QStringList &numbers, QString &content, QWidget *parent) {
        return TFrmSMSSendContent::Execute(QStringLiteral("在【系统运行参数】中可以设置老板接收短信的电话号码"), numbers, content,
                                           parent);
    };

TfrmSaleStatus::TfrmSaleStatus(SaleStatusSheet &sheet, TDM_Business_Day *figures, ISMSClient *sms,
                               const QDate &businessDate, QWidget *parent)
    : QDialog(parent), m_sheet(sheet), m_figures(figures), m_sms(sms)
{
    setObjectName(QStringLiteral("frmSaleStatus"));
    setWindowTitle(QStringLiteral("经营状况"));
    auto *menu = new QMenuBar(this);
    QMenu *op = menu->addMenu(QStringLiteral("操作"));
    mnuBusiness_Day_Ref = op->addAction(QStringLiteral("刷新经营状况"));
    op->addSeparator();
    N2 = op->addAction(QStringLiteral("设置打印经营状况的范围..."));
    N3 = op->addAction(QStringLiteral("经营状况打印预览..."));

    DBDTEH_Find = new QDateEdit(businessDate, this);
    DBDTEH_FindEnd = new QDateEdit(businessDate, this);
    for (QDateEdit *e : {DBDTEH_Find, DBDTEH_FindEnd}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        // Routes the keys of both date edits through eventFilter, where Enter starts a load.
        e->installEventFilter(this);
    }
    DBDTEH_Find->setObjectName(QStringLiteral("DBDTEH_Find"));
    DBDTEH_FindEnd->setObjectName(QStringLiteral("DBDTEH_FindEnd"));
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default otherwise, and Enter elsewhere in the form
        // could then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnRef = button(QStringLiteral("提取数据"), "btnRef");
    Btn_PrintReport = button(QStringLiteral("打印报表"), "Btn_PrintReport");
    btnSMS = button(QStringLiteral("发送给老板"), "btnSMS");
    btnExcel = button(QStringLiteral("导出Excel"), "btnExcel");
    btnCancel = button(QStringLiteral("退出"), "btnCancel");

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral(" 从 "), this));
    top->addWidget(DBDTEH_Find);
    top->addWidget(new QLabel(QStringLiteral(" 到 "), this));
    top->addWidget(DBDTEH_FindEnd);
    top->addSpacing(12);
    for (QPushButton *b : {btnRef, Btn_PrintReport, btnSMS, btnExcel, btnCancel})
        top->addWidget(b);
    top->addStretch(1);

    auto *grids = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto *box = new QGroupBox(SaleStatusSheet::GridCaptions[i], this);
        Grids[i] = new SheetGrid(box);
        Grids[i]->setObjectName(QStringLiteral("DBGridEh%1").arg(i + 1));
        Grids[i]->SetColumns(gridColumns());
        Grids[i]->verticalHeader()->setVisible(false);
        Grids[i]->verticalHeader()->setDefaultSectionSize(20);
        Grids[i]->horizontalHeader()->setStretchLastSection(true);
        // The group box names the grid; the name stays in the export.
        Grids[i]->SetColumnHidden(QStringLiteral("Type"), true);
        (new QVBoxLayout(box))->addWidget(Grids[i]);
        // Two by two: index 2, the third grid, lands in row 1, column 0.
        grids->addWidget(box, i / 2, i % 2);
    }
    // Never shown and in no layout; it holds the rows of all four grids together so that
    // btnExcelClick can export them as one sheet.
    GridAll = new SheetGrid(this);
    GridAll->setObjectName(QStringLiteral("GridAll"));
    GridAll->SetColumns(gridColumns());
    GridAll->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    resize(1000, 700);

    setTabOrder(DBDTEH_Find, DBDTEH_FindEnd);
    setTabOrder(DBDTEH_FindEnd, btnRef);
    connect(btnRef, &QPushButton::clicked, this, guarded(this, [this] { btnRefClick(); }));
    connect(Btn_PrintReport, &QPushButton::clicked, this, guarded(this, [this] { PrintReport(false); }));
    connect(btnSMS, &QPushButton::clicked, this, guarded(this, [this] { btnSMSClick(); }));
    connect(btnExcel, &QPushButton::clicked, this, guarded(this, [this] { btnExcelClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mnuBusiness_Day_Ref, &QAction::triggered, this, guarded(this, [this] { mnuBusiness_Day_RefClick(); }));
    connect(N2, &QAction::triggered, this, guarded(this, [this] { PrintRangeClick(); }));
    connect(N3, &QAction::triggered, this, guarded(this, [this] { PrintReport(true); }));
    // Both collaborators may be null; the command that needs one is then disabled, and its handler
    // tests the pointer again for direct calls.
    mnuBusiness_Day_Ref->setEnabled(m_figures != nullptr);
    btnSMS->setEnabled(m_sms != nullptr);
}

void TfrmSaleStatus::Execute(SaleStatusSheet &sheet, TDM_Business_Day *figures, ISMSClient *sms, const QDate &businessDate,
                             QWidget *parent)
{
    // Done before the form exists, and so ahead of its first load.
    sheet.ReadNewAccountStyle();
    TfrmSaleStatus form(sheet, figures, sms, businessDate, parent);
    form.exec();
}

void TfrmSaleStatus::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again; only the first one loads. The call
    // is queued so that it runs from the event loop after this event is done, and btnRefClick then
    // finds the form visible and can put up its waiting window.
    if (m_shown)
        return;
    m_shown = true;
    // Showing the sheet loads it at once.
    QMetaObject::invokeMethod(this, guarded(this, [this] { btnRefClick(); }), Qt::QueuedConnection);
}

bool TfrmSaleStatus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == DBDTEH_Find || watched == DBDTEH_FindEnd)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded(this, [this] { btnRefClick(); })();
            // Swallows the key, so neither the date edit nor the dialog acts on the same Enter
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSaleStatus::btnRefClick()
{
    btnRef->setEnabled(false);
    TfrmWaiting wait(this);
    wait.setAnimationFile(ProgramHome::file(QStringLiteral("AVI/write.avi")));
    wait.setWaitText(QStringLiteral("正在组织数据，请稍等... ..."));
    // Load blocks the event loop, so the waiting window is painted directly with repaint; a queued
    // paint would come too late. A form that is not visible loads without the window.
    if (isVisible()) {
        wait.show();
        wait.repaint();
    }
    // If Load throws, m_loaded and the grids keep the previous result. The button is enabled again
    // before the exception goes on to the caller, normally guarded, which shows it.
    try {
        m_loaded = m_sheet.Load(DBDTEH_Find->date(), DBDTEH_FindEnd->date());
    } catch (...) {
        btnRef->setEnabled(true);
        throw;
    }
    fill();
    btnRef->setEnabled(true);
}

// Must follow each change of m_loaded, or the grids and the export would lag behind the receipt.
// The combined rows are appended in grid order, 1 to 4, and take their field names from the first
// grid, as gridRows gives the same fields for each.
void TfrmSaleStatus::fill()
{
    SheetRows all;
    for (int i = 0; i < 4; ++i) {
        const SheetRows rows = gridRows(m_loaded.grids[i]);
        const int value = Grids[i]->ColumnOf(QStringLiteral("Value"));
        Grids[i]->SetCellDress([value](int, int column, CellDress &cell) {
            if (column == value)
                cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
        });
        Grids[i]->Fill(rows, false);
        Grids[i]->setColumnWidth(Grids[i]->ColumnOf(QStringLiteral("Item")), 280);
        if (all.fields.isEmpty())
            all.fields = rows.fields;
        for (std::size_t r = 0; r < rows.rows.size(); ++r)
            all.rows.push_back(rows.rows[r]);
    }
    GridAll->Fill(all, false);
}

// Asks the sheet for the unprinted keys on each call, so a print range saved in between counts
// without loading the figures again.
QString TfrmSaleStatus::ReceiptText() const { return SaleStatusSheet::PrintBody(m_loaded, m_sheet.UnprintedKeys()); }

void TfrmSaleStatus::PaintReceipt(QPrinter &printer)
{
    // The receipt printer's roll: 56 mm wide, as long as the sheet needs.
    printer.setPageSize(QPageSize(QSizeF(56, 350), QPageSize::Millimeter, QStringLiteral("Receipt56")));
    printer.setPageMargins(QMarginsF(0, 0, 3, 3), QPageLayout::Millimeter);
    // Opened only after page size and margins are set, so the viewport measured next is that of
    // the narrow roll. The painter ends with the method, which completes the print job.
    QPainter p(&printer);
    const QRect page = p.viewport();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(6.5);
    QFont bold = mono;
    bold.setBold(true);
    bold.setPointSizeF(8);
    int y = 0;
    // Both helpers draw one line at y and then move y down by the height of the font used, so the
    // order of the calls below is the order on the paper.
    auto centred = [&](const QString &text, const QFont &font) {
        p.setFont(font);
        const int h = p.fontMetrics().height();
        p.drawText(QRect(0, y, page.width(), h), Qt::AlignHCenter, text);
        y += h;
    };
    // TextDontClip lets a line wider than the roll run past its rectangle instead of being cut at
    // its edge; nothing is wrapped.
    auto left = [&](const QString &text) {
        p.setFont(mono);
        const int h = p.fontMetrics().height();
        p.drawText(QRect(0, y, page.width(), h), Qt::AlignLeft | Qt::TextDontClip, text);
        y += h;
    };
    // The receipt's template: its variables filled from the sheet.
    const QMap<QString, QString> values = {
        {QStringLiteral("[单位名称]"), m_sheet.ShopName()},
        {QStringLiteral("[统计范围]"), SaleStatusSheet::RangeText(m_loaded.first, m_loaded.last)},
        {QStringLiteral("[经营状况内容]"), ReceiptText()}};
    centred(values.value(QStringLiteral("[单位名称]")), bold);
    centred(QStringLiteral("经营状况汇总"), bold);
    // This is the range kept with the loaded result, so it fits the figures even when the date
    // edits were changed since.
    left(QStringLiteral("统计范围：") + values.value(QStringLiteral("[统计范围]")));
    // Each line needs its own call, because left gives the text a rectangle only one line high.
    for (const QString &line : values.value(QStringLiteral("[经营状况内容]")).split(QLatin1Char('\n')))
        left(line);
    left(QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TfrmSaleStatus::PrintReport(bool preview)
{
    if (preview) {
        // The preview gets a callback and draws into the printer it supplies. PaintReceipt opens
        // its own painter and starts at the top, so it can be called repeatedly. Without the hook
        // nothing happens.
        if (GridPrint::ShowPreview)
            GridPrint::ShowPreview(this, [this](QPrinter &printer) { PaintReceipt(printer); });
        return;
    }
    QPrinter printer;
    // Without a chooser hook the job goes to the default printer; a refused choice prints nothing.
    if (GridPrint::ChoosePrinter && !GridPrint::ChoosePrinter(this, printer))
        return;
    PaintReceipt(printer);
}

void TfrmSaleStatus::btnSMSClick()
{
    if (!m_sms)
        return;
    QStringList numbers;
    // An empty number is not proposed, so the dialog then opens with an empty list.
    const QString boss = m_sheet.BossMobile().trimmed();
    if (!boss.isEmpty())
        numbers << boss;
    QString content = SaleStatusSheet::SmsText(m_sheet.ShopName(), DBDTEH_Find->text(), DBDTEH_FindEnd->text(),
                                               m_loaded.grids[2]);
    if (!ShowSMSContent || ShowSMSContent(numbers, content, this) != 1)
        return;
    // Looks at the numbers as they came back from the dialog; blank entries do not count. The
    // question about missing text is asked only if there is someone to send to. With no number at
    // all the call still goes to SendOwnerSms, whose answer, if not empty, is shown.
    bool anyNumber = false;
    for (const QString &n : std::as_const(numbers))
        anyNumber = anyNumber || !n.trimmed().isEmpty();
    if (anyNumber && content.isEmpty()
        && MessageService::question(QStringLiteral("没有短信内容，是否继续发送？"), MessageService::hintCaption(), MessageService::Buttons::YesNo,
                                    this) != MessageService::Answer::Yes)
        return;
    const QString message = SaleStatusSheet::SendOwnerSms(*m_sms, numbers, content);
    if (!message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
}

void TfrmSaleStatus::btnExcelClick() { GridAll->ExportSheet(); }

void TfrmSaleStatus::mnuBusiness_Day_RefClick()
{
    if (m_figures)
        TfrmBusiness_Day_Ref::Execute(*m_figures, DBDTEH_Find->date(), DBDTEH_FindEnd->date(), this);
}

void TfrmSaleStatus::PrintRangeClick()
{
    // Offers only lines with a positive code, since the dialog builds its keys from grid and code.
    // Grids count from 0 here and from 1 there: code 12 in grids[2] becomes grid 3 and key 3012.
    // The lines come from the last load, so without one the tabs are empty.
    QList<Tfm_SaleStatusPrintRangeSetting::MainLine> lines;
    for (int grid = 0; grid < 4; ++grid)
        for (const SaleStatusSheet::Line &l : m_loaded.grids[grid])
            if (l.code > 0)
                lines.append({grid + 1, l.code, l.item.trimmed()});
    Tfm_SaleStatusPrintRangeSetting::Execute(m_sheet, lines, this);
}

} // namespace quellix
