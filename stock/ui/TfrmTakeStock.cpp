/*
 * Runs the stock-taking bill: a header, lines comparing book and counted amounts, and the commands
 * to save, audit, void and browse. The form edits m_bill and m_lines in memory, and
 * TDM_Material_TakeStock does the loading, checking and storing, reporting refusals by exception.
 * A command usually changes these two and calls showBill, which redraws the whole form from them.
 * m_loaded tells whether a bill is open, m_modified whether it has unsaved edits, and m_showing
 * keeps redrawing from being taken for typing. Switching bills goes through LoadBill, which first
 * offers to save.
 */
#include "TfrmTakeStock.h"

#include "IStockFormServices.h"
#include "StockForms.h"
#include "core/gui/MessageService.h"
#include "core/gui/TDMSysGui.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "items/TDM_BaseData.h"
#include "stock/MaterialSettings.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A missing amount stays blank and differs from a counted zero, which shows as "0".
QString takeCellText(const QVariant &v) { return !v.isValid() || v.isNull() ? QString() : FloatToStr(v.toDouble()); }

QString operationFailed(const std::exception &e) { return QStringLiteral("不能操作  ") + QString::fromUtf8(e.what()); }

} // namespace

TfrmTakeStock::TfrmTakeStock(TDM_Material_TakeStock &takeStock, TDM_BaseData &baseData,
                             IStockFormServices *services, QWidget *parent)
    : StockBillDialog(parent), m_takeStock(takeStock), m_baseData(baseData), m_services(services)
{
    setWindowTitle(QStringLiteral("库存盘点"));
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [this, bar](const QString &text, const std::function<void()> &run) {
        return StockForms::AddButton(bar, text, this, run);
    };
    button(QStringLiteral("新增"), [this] { NewBill(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    button(QStringLiteral("保存"), [this] { SaveBill(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    button(QStringLiteral("删除"), [this] { DeleteBill(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bar->addSeparator();
    button(QStringLiteral("产品"), [this] { PickProducts(); })->setShortcut(QKeySequence(Qt::Key_F2));
    button(QStringLiteral("刷新产品信息"), [this] { RefreshProducts(); });
    bar->addSeparator();
    button(QStringLiteral("审核"), [this] { AuditBill(); });
    button(QStringLiteral("作废"), [this] { VoidBill(); });
    bar->addSeparator();
    btnFirst = button(QStringLiteral("最前"), [this] { GotoFirst(); });
    btnPrior = button(QStringLiteral("上条"), [this] { GotoPrior(); });
    btnNext = button(QStringLiteral("下条"), [this] { GotoNext(); });
    btnLast = button(QStringLiteral("最后"), [this] { GotoLast(); });
    button(QStringLiteral("转到"), [this] { GotoCode(); });
    button(QStringLiteral("查找"), [this] { FindBill(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    bar->addSeparator();
    button(QStringLiteral("退出"), [this] { close(); });

    QLabel *title = StockForms::TitleLabel(QStringLiteral("库存盘点"), this);

    auto *head = new QWidget(this);
    auto *g = new QGridLayout(head);
    edtCode = new QLineEdit(head);
    // Display only: readHeader does not read the code back into the bill.
    edtCode->setReadOnly(true);
    edtDate = new QDateTimeEdit(head);
    edtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDate->setCalendarPopup(true);
    cmbChecker = new QComboBox(head);
    cmbOperator = new QComboBox(head);
    edtRemark = new QLineEdit(head);
    edtRemark->setMaxLength(255);
    lblMen = new QLabel(head);
    lblMarks = new QLabel(head);
    lblMarks->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    g->addWidget(new QLabel(QStringLiteral("单据号："), head), 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("单据日期："), head), 0, 2);
    g->addWidget(edtDate, 0, 3);
    g->addWidget(lblMarks, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("盘点人："), head), 1, 0);
    g->addWidget(cmbChecker, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("经办人："), head), 1, 2);
    g->addWidget(cmbOperator, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("备注："), head), 2, 0);
    g->addWidget(edtRemark, 2, 1, 1, 3);
    g->addWidget(lblMen, 3, 0, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    m_grid = new QTableWidget(0, colCount, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("产品编码"), QStringLiteral("产品名称"), QStringLiteral("分类"),
                                       QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("单位"),
                                       QStringLiteral("账面数量"), QStringLiteral("实际数量"), QStringLiteral("差异数量")});
    m_grid->setColumnWidth(colName, 160);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("审核后，才计算库存并过账"));
    status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(bar);
    layout->addWidget(title);
    layout->addWidget(head);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);
    resize(860, 560);

    // The grid raises cellChanged for items set by code as well, so the flag has to filter out
    // those that come from redrawing.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_showing)
            cellEdited(row, column);
    });
    // Shared by the header inputs. The date needs the flag test, since dateTimeChanged also fires
    // when showBill sets it; activated and textEdited come from the user alone.
    auto touched = [this] {
        if (!m_showing)
            m_modified = true;
    };
    connect(edtDate, &QDateTimeEdit::dateTimeChanged, this, touched);
    connect(cmbChecker, qOverload<int>(&QComboBox::activated), this, touched);
    connect(cmbOperator, qOverload<int>(&QComboBox::activated), this, touched);
    connect(edtRemark, &QLineEdit::textEdited, this, touched);
}

void TfrmTakeStock::Execute(TDM_Material_TakeStock &takeStock, TDM_BaseData &baseData,
                            IStockFormServices *services, QWidget *parent)
{
    TfrmTakeStock form(takeStock, baseData, services, parent);
    form.Prepare();
    form.exec();
}

// Run before the form is shown. It fills the lists and leaves the form without a bill, so the
// inputs stay closed until one is created or loaded.
void TfrmTakeStock::Prepare()
{
    try {
        const bool dateReadOnly = m_takeStock.BillDateIsReadOnly();
        edtDate->setReadOnly(dateReadOnly);
        edtDate->setCalendarPopup(!dateReadOnly);
        if (dateReadOnly)
            edtDate->setStyleSheet(QStringLiteral("background: #ffffe1;"));
        for (QComboBox *box : {cmbChecker, cmbOperator}) {
            box->clear();
            // The blank entry with id 0 stands for nobody chosen, and showBill falls back to it.
            box->addItem(QString(), 0);
            // Shown as code and name, so code 01 and name X read "01.X"; the id travels as the
            // item's data.
            for (const TDM_Material_TakeStock::Employee &e : m_takeStock.Employees())
                box->addItem(e.code + QLatin1Char('.') + e.name, e.id);
        }
        m_bill = TDM_Material_TakeStock::Bill();
        m_lines.clear();
        m_loaded = false;
        showBill();
        (dateReadOnly ? static_cast<QWidget *>(cmbChecker) : static_cast<QWidget *>(edtDate))->setFocus();
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

void TfrmTakeStock::fail(const std::exception &e)
{
    MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
}

// ---- showing ---------------------------------------------------------------------------

void TfrmTakeStock::showBill()
{
    // Set for the whole redraw; otherwise filling the grid and the date would call cellEdited and
    // mark the bill as modified.
    m_showing = true;
    edtCode->setText(m_bill.code);
    edtDate->setDateTime(m_bill.date.isValid() ? m_bill.date : QDateTime());
    // findData gives -1 for an id not in the list, which is raised to 0, the blank entry.
    cmbChecker->setCurrentIndex(std::max(0, cmbChecker->findData(m_bill.checkerId)));
    cmbOperator->setCurrentIndex(std::max(0, cmbOperator->findData(m_bill.operatorId)));
    edtRemark->setText(m_bill.remark);
    const auto time = [](const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString(); };
    // One arg call with eight texts replaces them in a single pass, so a name containing "%2" is
    // not substituted again.
    lblMen->setText(QStringLiteral("制单人：%1 %2    修改人：%3 %4    审核人：%5 %6    作废人：%7 %8")
                        .arg(m_bill.createMan, time(m_bill.createTime), m_bill.editMan, time(m_bill.editTime), m_bill.auditMan,
                             time(m_bill.auditTime), m_bill.backOutMan, time(m_bill.backOutTime)));
    // A bill that is both audited and voided shows as voided.
    lblMarks->setText(m_bill.voided ? QStringLiteral("已作废") : m_bill.audited ? QStringLiteral("已审核") : QString());
    m_grid->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row)
        showLine(row);
    // The header can be edited only while a bill is open and not read-only; showLine applies the
    // same test to the cells.
    const bool open = m_loaded && !readOnly();
    for (QWidget *w : {static_cast<QWidget *>(edtDate), static_cast<QWidget *>(cmbChecker), static_cast<QWidget *>(cmbOperator),
                       static_cast<QWidget *>(edtRemark)})
        w->setEnabled(open);
    // With stored bills from 3 to 9, bill 3 turns off first and prior, and bill 9 turns off next
    // and last. An unsaved bill has id 0 and counts as lying after the last one, so it can only go
    // backwards.
    const int first = m_takeStock.GotoFirst();
    const int last = m_takeStock.GotoLast();
    btnFirst->setEnabled(m_bill.id == 0 || m_bill.id != first);
    btnPrior->setEnabled(m_bill.id == 0 || m_bill.id != first);
    btnNext->setEnabled(m_bill.id != 0 && m_bill.id != last);
    btnLast->setEnabled(m_bill.id != 0 && m_bill.id != last);
    m_showing = false;
}

void TfrmTakeStock::showLine(int row)
{
    // The previous value is put back at the end, because showBill calls this while its own redraw
    // is still going on.
    const bool was = m_showing;
    m_showing = true;
    const TDM_Material_TakeStock::Line &l = m_lines.at(row);
    // One text per grid column, in column order; a new column needs its text here and its heading
    // in the constructor.
    const QStringList texts{l.code, l.name, l.type, l.spec, l.model, l.unitName, takeCellText(l.bookAmount), takeCellText(l.trueAmount),
                            takeCellText(l.difference)};
    for (int c = 0; c < colCount; ++c) {
        // The grid owns its items, and setItem deletes the one it replaces.
        auto *item = new QTableWidgetItem(texts.at(c));
        // The product code and the counted amount are the two cells open to typing; the others
        // come from the product or are worked out.
        if (readOnly() || !m_loaded || (c != colCode && c != colTrue))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // Relies on the amount columns standing together at the end, from the book amount on.
        if (c >= colBook)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, c, item);
    }
    m_showing = was;
}

// Takes the header inputs into m_bill just before saving. The lines need no such step, as
// cellEdited writes them at once.
void TfrmTakeStock::readHeader()
{
    m_bill.date = edtDate->dateTime();
    m_bill.checkerId = cmbChecker->currentData().toInt();
    m_bill.operatorId = cmbOperator->currentData().toInt();
    m_bill.remark = edtRemark->text();
}

void TfrmTakeStock::SetCell(int row, int column, const QString &text)
{
    // Setting the text raises cellChanged, so this takes the same path as typing; a row outside
    // the grid is ignored.
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->item(row, column)->setText(text);
}

// Takes one typed cell into m_lines. A code fills the line with the product's data, a counted
// amount goes to SetTrueAmount.
void TfrmTakeStock::cellEdited(int row, int column)
{
    if (row < 0 || row >= m_lines.size())
        return;
    const QString text = m_grid->item(row, column)->text().trimmed();
    TDM_Material_TakeStock::Line &line = m_lines[row];
    m_modified = true;
    if (column == colCode) {
        const int id = m_baseData.FindItemId(text);
        // An unknown code, or a product FillLine refuses, removes the line. The reference to it is
        // dead from then on and must not be used further down.
        if (id <= 0 || !m_takeStock.FillLine(line, id)) {
            m_lines.removeAt(row);
        }
        // Keeps a blank line at the end for the next entry. From A and a blank, typing the code of
        // B gives A, B and a new blank; a wrong code in the blank removes it and then adds a fresh
        // one after A.
        if (m_lines.isEmpty() || m_lines.last().productId > 0)
            m_lines.append(TDM_Material_TakeStock::Line());
    } else if (column == colTrue) {
        TDM_Material_TakeStock::SetTrueAmount(line, text);
    } else {
        return;
    }
    // Queued, since the grid is still inside its cellChanged signal and a redraw would delete the
    // very item that raised it.
    QMetaObject::invokeMethod(this, [this] { showBill(); }, Qt::QueuedConnection);
}

// ---- commands --------------------------------------------------------------------------

bool TfrmTakeStock::askSave()
{
    // True means the caller may leave the current bill. Without an open bill or unsaved edits
    // there is nothing to ask.
    if (!m_modified || !m_loaded)
        return true;
    switch (MessageService::question(QStringLiteral("是否保存当前单据【") + m_bill.code + QStringLiteral("】？"),
                                     MessageService::hintCaption(), MessageService::Buttons::YesNoCancel, this)) {
    // A failed save keeps the user on the bill.
    case MessageService::Answer::Yes: return SaveBill();
    // Clearing the flag keeps the same question from coming up again for edits the user has given
    // up.
    case MessageService::Answer::No: m_modified = false; return true;
    default: return false;
    }
}

// Opens a stored bill, or a new one for id 0. Returns false if the user stays with the current
// bill, the bill is not found or loading throws.
bool TfrmTakeStock::LoadBill(int billId)
{
    if (!askSave())
        return false;
    try {
        if (billId > 0) {
            if (!m_takeStock.LoadBill(billId, m_bill, m_lines))
                return false;
        } else {
            m_bill = m_takeStock.NewBill();
            // A new bill starts with one blank line, so there is a cell to type the first code
            // into.
            m_lines = {TDM_Material_TakeStock::Line()};
        }
    } catch (const std::exception &e) {
        fail(e);
        return false;
    }
    // Both flags are set before showBill, which decides from m_loaded whether the inputs are open.
    m_loaded = true;
    m_modified = false;
    showBill();
    return true;
}

void TfrmTakeStock::NewBill()
{
    if (LoadBill(0))
        m_modified = true;
}

// Checks that the bill may still be changed, stores it and reads it back. Each failure shows its
// own message and returns false, which callers such as askSave and AuditBill take as a reason to
// stop.
bool TfrmTakeStock::SaveBill()
{
    if (!m_loaded)
        return false;
    try {
        // A new bill has no id yet, so there is nothing stored to check.
        if (m_bill.id > 0)
            m_takeStock.CheckCanEdit(m_bill.id);
    } catch (const std::exception &e) {
        MessageService::warning(operationFailed(e), MessageService::hintCaption(), this);
        return false;
    }
    readHeader();
    try {
        m_takeStock.SaveBill(m_bill, m_lines);
    } catch (const std::exception &e) {
        fail(e);
        return false;
    }
    m_modified = false;
    // Reads the bill back through the data module, not through this form's LoadBill, so no save
    // question can come up. It needs the id that storing a new bill puts into m_bill.
    m_takeStock.LoadBill(m_bill.id, m_bill, m_lines);
    // A blank line for further entries, added after the reload has replaced m_lines.
    m_lines.append(TDM_Material_TakeStock::Line());
    showBill();
    MessageService::information(QStringLiteral("保存成功"), MessageService::hintCaption(), this);
    return true;
}

void TfrmTakeStock::DeleteBill()
{
    if (!m_loaded)
        return;
    // Checked before the question, so the user is not asked to confirm something that will be
    // refused.
    if (m_bill.id > 0) {
        try {
            m_takeStock.CheckCanEdit(m_bill.id);
        } catch (const std::exception &e) {
            MessageService::warning(operationFailed(e), MessageService::hintCaption(), this);
            return;
        }
    }
    if (MessageService::question(QStringLiteral("是否确定要删除此单据？"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    try {
        // A bill that was not saved exists on the form alone; clearing it below is enough.
        if (m_bill.id > 0)
            m_takeStock.DeleteBill(m_bill.id);
    } catch (const std::exception &e) {
        fail(e);
        return;
    }
    m_modified = false;
    MessageService::information(QStringLiteral("删除成功"), MessageService::hintCaption(), this);
    // Back to the state Prepare leaves: no bill open and the inputs closed.
    m_bill = TDM_Material_TakeStock::Bill();
    m_lines.clear();
    m_loaded = false;
    showBill();
}

// Saves if needed, checks the entries, asks, audits and reloads. A failure at any step leaves the
// bill open for the user to put right.
void TfrmTakeStock::AuditBill()
{
    if (!m_loaded || readOnly())
        return;
    // The audit works on the stored bill by its id, so pending edits and new bills have to be
    // saved first. SaveBill shows its own messages.
    if ((m_modified || m_bill.id == 0) && !SaveBill())
        return;
    try {
        m_takeStock.CheckEntries(m_bill.id);
    } catch (const std::exception &e) {
        MessageService::warning(operationFailed(e), MessageService::hintCaption(), this);
        // Reloaded whether the check passes or fails, so the user sees the stored bill before
        // deciding.
        LoadBill(m_bill.id);
        return;
    }
    LoadBill(m_bill.id);
    if (MessageService::question(QStringLiteral("确定要审核此单据吗?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // The wait form has to be closed on both ways out, and before a message box opens.
    TDMSysGui::ShowWaitForm();
    try {
        m_takeStock.AuditBill(m_bill.id);
    } catch (const std::exception &e) {
        TDMSysGui::CloseWaitForm();
        fail(e);
        return;
    }
    TDMSysGui::CloseWaitForm();
    MessageService::information(QStringLiteral("审核成功"), MessageService::hintCaption(), this);
    // Loads the bill again so that the auditor, the time and the mark appear and the inputs follow
    // the new state.
    LoadBill(m_bill.id);
}

void TfrmTakeStock::VoidBill()
{
    // Needs a stored bill. Read-only bills are not turned away here as AuditBill does;
    // CheckCanVoid decides.
    if (!m_loaded || m_bill.id <= 0)
        return;
    try {
        m_takeStock.CheckCanVoid(m_bill.id);
    } catch (const std::exception &e) {
        fail(e);
        return;
    }
    if (MessageService::question(QStringLiteral("是否确定要作废此单据？"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    try {
        m_takeStock.VoidBill(m_bill.id);
    } catch (const std::exception &e) {
        fail(e);
        return;
    }
    MessageService::information(QStringLiteral("作废成功"), MessageService::hintCaption(), this);
    // Brings in the voided mark, who voided the bill and when.
    LoadBill(m_bill.id);
}

// Fills the lines again from their products, for example after a product was renamed. The result
// stays in memory until the bill is saved.
void TfrmTakeStock::RefreshProducts()
{
    if (!m_loaded)
        return;
    try {
        if (m_bill.id > 0)
            m_takeStock.CheckCanEdit(m_bill.id);
    } catch (const std::exception &e) {
        MessageService::warning(operationFailed(e), MessageService::hintCaption(), this);
        return;
    }
    // The blank entry line has no product and is passed over.
    for (TDM_Material_TakeStock::Line &line : m_lines)
        if (line.productId > 0)
            m_takeStock.FillLine(line, line.productId);
    m_modified = true;
    showBill();
}

void TfrmTakeStock::PickProducts()
{
    // The picker belongs to m_services, which may be null; the command then does nothing.
    if (!m_loaded || readOnly() || !m_services)
        return;
    // The callback runs for a picked product and returns whether it was taken. The grid is redrawn
    // once, after the picker returns.
    m_services->PickProducts([this](int productId) {
        try {
            // Checked per pick, as the stored bill could change while the picker is open.
            if (m_bill.id > 0)
                m_takeStock.CheckCanEdit(m_bill.id);
        } catch (const std::exception &e) {
            MessageService::warning(operationFailed(e), MessageService::hintCaption(), this);
            return false;
        }
        TDM_Material_TakeStock::Line line;
        if (!m_takeStock.FillLine(line, productId))
            return false;
        // The blank line at the end is used up before a line is added, then a new blank follows: A
        // and a blank become A, B and a blank.
        if (!m_lines.isEmpty() && m_lines.last().productId <= 0)
            m_lines.last() = line;
        else
            m_lines.append(line);
        m_lines.append(TDM_Material_TakeStock::Line());
        m_modified = true;
        return true;
    }, this);
    showBill();
}

void TfrmTakeStock::GotoFirst() { LoadBill(m_takeStock.GotoFirst()); }

void TfrmTakeStock::GotoPrior()
{
    // From an unsaved bill, going back means the last stored one.
    const int id = m_bill.id > 0 ? m_takeStock.GotoPrior(m_bill.id) : m_takeStock.GotoLast();
    // An id of 0 would make LoadBill start a new bill, so the move is dropped when there is no
    // bill to go to.
    if (id > 0)
        LoadBill(id);
}

void TfrmTakeStock::GotoNext()
{
    const int id = m_takeStock.GotoNext(m_bill.id);
    if (id > 0)
        LoadBill(id);
}

void TfrmTakeStock::GotoLast()
{
    const int id = m_takeStock.GotoLast();
    if (id > 0)
        LoadBill(id);
}

void TfrmTakeStock::GotoCode()
{
    // The base dialog asks for the code and gets the lookup as a function; only a positive result
    // is loaded.
    const int id = goToCode([this](const QString &code) { return m_takeStock.GotoBillCode(code); });
    if (id > 0)
        LoadBill(id);
}

// Opens the bill search with the columns listed here, then loads the chosen bill or starts a new
// one, as the user decided.
void TfrmTakeStock::FindBill()
{
    // StockForms::Field takes no display format, so it is added here.
    auto field = [](const char *name, FieldType t, const char *title, const QString &format = QString(), bool visible = true) {
        TQueryField f = StockForms::Field(name, t, title, visible);
        f.displayFormat = format;
        return f;
    };
    // A Delphi-style pattern in which "nn" means minutes, unlike the Qt pattern used in showBill.
    const QString time = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    const QList<TQueryField> fields{
        field("intID", FieldType::Integer, "", QString(), false),
        field("vhrBillCode", FieldType::String, "单据号"),
        field("dtmBillDate", FieldType::DateTime, "单据日期", QStringLiteral("yyyy年mm月dd日")),
        field("intAccountYear", FieldType::Integer, "年份"),
        field("intAccountPeriod", FieldType::Integer, "月份"),
        field("vhrInventorycheckerName", FieldType::String, "盘点人"),
        field("vhrOperatorName", FieldType::String, "经办人"),
        field("vhrCreateMan", FieldType::String, "制单人"),
        field("dtmCreateDT", FieldType::DateTime, "制单时间", time),
        field("vhrEditMan", FieldType::String, "修改人"),
        field("dtmEditDT", FieldType::DateTime, "修改时间", time),
        field("dtmAuditTime", FieldType::DateTime, "审核时间", time),
        field("vhrAuditMan", FieldType::String, "审核人"),
        field("dtmBackOutTime", FieldType::DateTime, "作废时间", time),
        field("vhrBackOutMan", FieldType::String, "作废人"),
        field("vhrRemark", FieldType::String, "备注")};
    bool startNew = false;
    const int chosen = chooseBill(m_takeStock.QuerySource(), TDM_Material_TakeStock::FindSql(), QString(), fields, startNew);
    // A chosen bill comes first; startNew counts only when none was chosen. Cancelling leaves the
    // current bill as it is.
    if (chosen > 0)
        LoadBill(chosen);
    else if (startNew)
        NewBill();
}

} // namespace quellix
