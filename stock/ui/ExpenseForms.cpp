/*
 * Lets the user enter, save, audit, void, delete and browse shop income and expense bills one at a
 * time, and audit many at once. The bill window keeps the current bill in m_bill: showBill copies
 * it to the widgets, readBill copies the widgets back just before a save, and TDM_Expense does the
 * storing. m_state tells whether the screen holds unsaved work (New or Changed), and NewBill,
 * Navigate, GotoBill and FindBill ask about that work through confirmLeave before they replace the
 * bill. After an audit or a void the bill is loaded again, so the stamp and the locked fields
 * follow the stored data. The batch and go-to dialogs run modally from the bill window, and
 * Register ties that window to function 601.
 */
#include "ExpenseForms.h"

#include "core/gui/FunctionRegistry.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/TfQueryList.h"
#include "StockForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kExpenseCaption = QStringLiteral("店内收入、支出");

// The windows cannot do without these: a start-up that forgot one is told
// when the window opens, not at a button.
const ExpenseFormServices &complete(const ExpenseFormServices &services)
{
    // Runs in the constructors' initializer lists, so a null pointer throws before any widget code
    // uses it. When both are missing, the message names "expense".
    if (!services.expense || !services.host)
        throw Exception(QStringLiteral("程序运行所需的模块没有接入，程序不能启动：店内收支(") +
                        (services.expense ? QStringLiteral("host") : QStringLiteral("expense")) + QLatin1Char(')'));
    return services;
}

// The item-name editor of the lines, with the earlier names to pick from.
class ItemNameDelegate : public QStyledItemDelegate
{
public:
    // The completer is shared by the editors of the column and belongs to the dialog, so it
    // outlives each short-lived line edit.
    ItemNameDelegate(QCompleter *names, QObject *parent) : QStyledItemDelegate(parent), m_names(names) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(50);
        edit->setCompleter(m_names);
        Q_UNUSED(option);
        Q_UNUSED(index);
        return edit;
    }

private:
    QCompleter *m_names;
};

QString expenseMoneyText(double v) { return QStringLiteral("￥") + QLocale(QLocale::English).toString(v, 'f', 2); }

} // namespace

// ---- the bill ------------------------------------------------------------------

TfrmExpenseBill::TfrmExpenseBill(const ExpenseFormServices &services, int billId, int defaultType, QWidget *parent)
    : QDialog(parent), m_s(complete(services)), m_defaultType(defaultType)
{
    setWindowTitle(kExpenseCaption);
    resize(760, 520);
    auto *root = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    // Takes steps of the form void(), each run through guarded(). The inner lambda copies the
    // member pointer, because the constructor's locals are gone when the button is clicked.
    const auto button = [&](const QString &caption, void (TfrmExpenseBill::*slot)()) {
        auto *b = new QPushButton(caption, this);
        // Push buttons in a QDialog are auto-default, so Enter could press one; here Enter is
        // needed to walk through the fields.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
        bar->addWidget(b);
        m_buttons.append(b);
    };
    button(QStringLiteral("新建"), &TfrmExpenseBill::NewBill);
    {
        // Wired by hand because SaveBill returns bool and does not fit the helper's pointer type.
        // The result is not needed here, as SaveBill reports a failure itself.
        auto *b = new QPushButton(QStringLiteral("保存"), this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this] { guarded([this] { SaveBill(); }); });
        bar->addWidget(b);
        m_buttons.append(b);
    }
    button(QStringLiteral("删除"), &TfrmExpenseBill::DeleteBill);
    button(QStringLiteral("审核"), &TfrmExpenseBill::AuditBill);
    button(QStringLiteral("作废"), &TfrmExpenseBill::VoidBill);
    button(QStringLiteral("批量审核..."), &TfrmExpenseBill::BatchAudit);
    for (auto [caption, selector] : {std::pair{QStringLiteral("首张"), TDM_Expense::First},
                                     std::pair{QStringLiteral("上张"), TDM_Expense::Previous},
                                     std::pair{QStringLiteral("下张"), TDM_Expense::Next},
                                     std::pair{QStringLiteral("末张"), TDM_Expense::Last}}) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        // The init-capture copies the selector, since C++17 does not let a lambda capture a
        // structured binding by its name.
        connect(b, &QPushButton::clicked, this, [this, sel = selector] { guarded([this, sel] { Navigate(sel); }); });
        bar->addWidget(b);
        m_buttons.append(b);
    }
    button(QStringLiteral("转到"), &TfrmExpenseBill::GotoBill);
    button(QStringLiteral("查找"), &TfrmExpenseBill::FindBill);
    button(QStringLiteral("插行"), &TfrmExpenseBill::InsertLine);
    button(QStringLiteral("删行"), &TfrmExpenseBill::DeleteLine);
    {
        auto *b = new QPushButton(QStringLiteral("关闭"), this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this] {
            if (confirmLeave())
                reject();
        });
        bar->addWidget(b);
        m_buttons.append(b);
    }
    // Sized to their captions, so the whole bar fits a 1024-wide screen.
    for (QPushButton *b : m_buttons)
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 22);
    bar->addStretch();
    root->addLayout(bar);

    auto *head = new QGridLayout;
    m_code = new QLineEdit(this);
    m_code->setReadOnly(true);
    m_type = new QComboBox(this);
    QStringList names;
    TDM_Expense::GetBillTypeNames(names);
    m_type->addItems(names);
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    m_date->setCalendarPopup(true);
    m_doMan = new QComboBox(this);
    // Index 0 is the blank entry with id 0, meaning no employee. readBill and showBill both rely
    // on it being first.
    m_doMan->addItem(QString(), 0);
    // Each entry shows two texts joined by a space and carries the id as its data. readBill splits
    // the text at the first space again, so the first part must not contain one.
    for (const QVariantList &e : m_s.expense->ResponsibleEmployees())
        m_doMan->addItem(e.at(1).toString() + QStringLiteral(" ") + e.at(2).toString(), e.at(0));
    m_remark = new QLineEdit(this);
    m_remark->setMaxLength(200);
    m_fillMan = new QLineEdit(this);
    m_editMan = new QLineEdit(this);
    m_editTime = new QLineEdit(this);
    for (QLineEdit *e : {m_fillMan, m_editMan, m_editTime})
        e->setReadOnly(true);
    m_stamp = new QLabel(this);
    m_stamp->setStyleSheet(QStringLiteral("color: red; font-size: 20px; font-weight: bold;"));
    head->addWidget(new QLabel(QStringLiteral("单据号"), this), 0, 0);
    head->addWidget(m_code, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("单据类型"), this), 0, 2);
    head->addWidget(m_type, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("单据日期"), this), 0, 4);
    head->addWidget(m_date, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("经办人"), this), 1, 0);
    head->addWidget(m_doMan, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("说明"), this), 1, 2);
    head->addWidget(m_remark, 1, 3, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("制单人"), this), 2, 0);
    head->addWidget(m_fillMan, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("最后修改人"), this), 2, 2);
    head->addWidget(m_editMan, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("修改日期"), this), 2, 4);
    head->addWidget(m_editTime, 2, 5);
    head->addWidget(m_stamp, 0, 6, 3, 1);
    root->addLayout(head);

    m_lines = new QTableWidget(0, 2, this);
    m_lines->setHorizontalHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("金额")});
    m_lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_lines->setColumnWidth(1, 140);
    root->addWidget(m_lines, 1);
    m_total = new QLabel(this);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    root->addWidget(m_total);

    // These signals also fire when showBill fills the widgets; m_loading makes changed() ignore
    // them then. The remark uses textEdited, which setText does not raise.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] { changed(); });
    connect(m_doMan, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(m_remark, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(m_lines, &QTableWidget::cellChanged, this, [this] {
        changed();
        updateTotal();
    });
    // Earlier item names are offered while a name is typed.
    m_itemNames = new QCompleter(m_s.expense->ItemNames(), this);
    m_itemNames->setCaseSensitivity(Qt::CaseInsensitive);
    m_lines->setItemDelegateForColumn(0, new ItemNameDelegate(m_itemNames, this));
    // eventFilter sees the keys of these five widgets only; a new header field has to be added
    // here and to the focus chain there.
    for (QWidget *w : {static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_doMan),
                       static_cast<QWidget *>(m_remark), static_cast<QWidget *>(m_lines)})
        w->installEventFilter(this);
    setTabOrder(m_type, m_date);
    setTabOrder(m_date, m_doMan);
    setTabOrder(m_doMan, m_remark);
    setTabOrder(m_remark, m_lines);

    // An id of 0, or one that cannot be loaded, opens a new bill instead. m_state is still Showing
    // at this point, so NewBill asks nothing about saving.
    if (billId > 0 && m_s.expense->LoadBill(TDM_Expense::Exact, billId, m_bill)) {
        m_state = Showing;
        showBill();
    } else {
        NewBill();
    }
}

// The visible caption is the key, so changing a button's text also changes what callers must pass.
// An unknown caption gives nullptr.
QPushButton *TfrmExpenseBill::Button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Stops exceptions before they leave a slot, which Qt does not support, and shows them as a
// message. Nothing is rolled back: what the step did before the throw stays. If the delete in
// DeleteBill throws, for example, m_bill and m_state are still as they were.
void TfrmExpenseBill::guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    } catch (const std::exception &e) {
        MessageService::error(QString::fromUtf8(e.what()), QString(), this);
    }
}

// Returning true swallows the key, so neither the widget nor the dialog acts on Enter as well.
// Keys other than Return and Enter pass through untouched.
bool TfrmExpenseBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == m_remark) {
        // The question comes only when there is something to save; Enter is swallowed in either
        // case and the focus is not moved on.
        if ((m_state == New || m_state == Changed)
            && MessageService::question(QStringLiteral("是否保存此单据？"), QString(), MessageService::Buttons::YesNo, this)
                   == MessageService::Answer::Yes)
            guarded([this] { SaveBill(); });
        return true;
    }
    if (watched == m_lines) {
        // Enter in the amount of an empty line leaves the lines for the remark.
        const int row = m_lines->currentRow();
        // A row added by InsertLine has no items until something is typed, so a null item counts
        // as an empty cell.
        const bool empty = row >= 0 && (!m_lines->item(row, 0) || m_lines->item(row, 0)->text().isEmpty())
            && (!m_lines->item(row, 1) || m_lines->item(row, 1)->text().isEmpty());
        if (m_lines->currentColumn() == 1 && empty) {
            m_remark->setFocus();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (!m_date->date().isValid()) {
        m_date->setFocus();
        return true;
    }
    if (watched == m_type)
        m_date->setFocus();
    else if (watched == m_date)
        m_doMan->setFocus();
    else if (watched == m_doMan) {
        m_lines->setFocus();
        if (m_lines->rowCount() > 0)
            m_lines->setCurrentCell(0, 0);
    }
    return true;
}

// Only a bill that matches its stored form turns into Changed. A New bill stays New however much
// is typed, which NewBill uses to recognise it; New and Changed both count as unsaved elsewhere.
void TfrmExpenseBill::changed()
{
    if (m_loading)
        return;
    if (m_state == Showing || m_state == Saved)
        m_state = Changed;
}

// Adds up the cell texts, not m_bill, so edits that are not saved yet are included. Missing items
// are skipped and blank text counts as 0: "12.50", "" and "7.5" give ￥20.00.
void TfrmExpenseBill::updateTotal()
{
    double sum = 0;
    for (int row = 0; row < m_lines->rowCount(); ++row)
        if (QTableWidgetItem *item = m_lines->item(row, 1))
            sum += item->text().toDouble();
    m_total->setText(QStringLiteral("合计  ") + expenseMoneyText(sum));
}

// Redraws the whole window from m_bill, dropping whatever the widgets held. It does not touch
// m_state, so a caller that has switched bills must set the state itself.
void TfrmExpenseBill::showBill()
{
    // Without this flag, filling the widgets would fire their change signals and turn a Showing or
    // Saved bill into Changed.
    m_loading = true;
    m_code->setText(m_bill.vhrBillCode);
    // Index 0 stands for type 1 and index 1 for type 2; readBill does the reverse. The order of
    // the type names in the box must match.
    m_type->setCurrentIndex(m_bill.intBillType == 2 ? 1 : 0);
    m_date->setDate(m_bill.dtmBillDate.isValid() ? m_bill.dtmBillDate : QDate::currentDate());
    // findData gives -1 for an employee who is not in the list; qMax turns that into 0, the blank
    // entry.
    m_doMan->setCurrentIndex(qMax(0, m_doMan->findData(m_bill.intDoManID)));
    m_remark->setText(m_bill.vhrRemark);
    m_fillMan->setText(m_bill.vhrFillMan);
    m_editMan->setText(m_bill.vhrEditMan);
    m_editTime->setText(m_bill.dtmEditDT.isValid() ? m_bill.dtmEditDT.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
    // Voided is tested first, so a bill that is both audited and voided is stamped 作废.
    m_stamp->setText(m_bill.voided() ? QStringLiteral("作废") : m_bill.audited() ? QStringLiteral("已审") : QString());
    m_lines->setRowCount(0);
    for (const TDM_Expense::Bill::Line &l : m_bill.lines) {
        const int row = m_lines->rowCount();
        m_lines->insertRow(row);
        m_lines->setItem(row, 0, new QTableWidgetItem(l.vhrItemName));
        m_lines->setItem(row, 1, new QTableWidgetItem(QString::number(l.decPayMoney, 'f', 2)));
    }
    // The edit triggers stop typing in the cells but not the row buttons, so InsertLine and
    // DeleteLine test locked() for themselves.
    const bool locked = m_bill.locked();
    m_type->setEnabled(!locked);
    m_date->setReadOnly(locked);
    m_doMan->setEnabled(!locked);
    m_remark->setReadOnly(locked);
    m_lines->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    // Filling cells has already updated the total through cellChanged, but a bill without lines
    // sets no cell and would keep the previous bill's total.
    updateTotal();
    m_loading = false;
}

// Overwrites only the fields the user can edit; the id, the code and the names of who filled in
// and edited the bill stay as they are in m_bill. Each grid row becomes a line, blank rows
// included, with an empty name and 0 for missing cells.
void TfrmExpenseBill::readBill()
{
    m_bill.intBillType = m_type->currentIndex() == 1 ? 2 : 1;
    m_bill.dtmBillDate = m_date->date();
    m_bill.intDoManID = m_doMan->currentData().toInt();
    // Takes everything after the first space, so "07 Li Ming" gives "Li Ming". The blank entry
    // gives an empty name.
    m_bill.vhrDoMan = m_doMan->currentIndex() > 0 ? m_doMan->currentText().section(QLatin1Char(' '), 1) : QString();
    m_bill.vhrRemark = m_remark->text();
    m_bill.lines.clear();
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        TDM_Expense::Bill::Line l;
        l.vhrItemName = m_lines->item(row, 0) ? m_lines->item(row, 0)->text() : QString();
        l.decPayMoney = m_lines->item(row, 1) ? m_lines->item(row, 1)->text().toDouble() : 0;
        m_bill.lines.append(l);
    }
}

// True means the caller may replace the bill. Yes passes on the result of SaveBill, so a failed
// save keeps the user on the bill; No gives up the edits, and any other answer stays.
bool TfrmExpenseBill::confirmLeave()
{
    if (m_state != New && m_state != Changed)
        return true;
    switch (MessageService::question(QStringLiteral("是否保存当前单据？"), QString(), MessageService::Buttons::YesNoCancel, this)) {
    case MessageService::Answer::Yes:
        return SaveBill();
    case MessageService::Answer::No:
        return true;
    default:
        return false;
    }
}

void TfrmExpenseBill::NewBill()
{
    // A new, unsaved bill that still has rows is simply kept, without a question. If its rows were
    // all deleted, the code goes on to the save question and a fresh bill.
    if (m_state == New && m_bill.intID == 0 && m_lines->rowCount() > 0)
        return;
    if (!confirmLeave())
        return;
    m_bill = TDM_Expense::Bill();
    // Reads the names again, so items saved since the window opened are offered too. The model has
    // the completer as its parent, and setModel deletes such a model when the next one replaces
    // it.
    if (m_itemNames)
        m_itemNames->setModel(new QStringListModel(m_s.expense->ItemNames(), m_itemNames));
    // Any default other than 2 falls back to type 1.
    m_bill.intBillType = m_defaultType == 2 ? 2 : 1;
    m_bill.vhrBillCode = m_s.expense->GetNewBillCode();
    // The date comes from the host's business clock, the same one that VoidBill compares with.
    m_bill.dtmBillDate = m_s.host->Now().date();
    // One blank line to start typing in; it also makes the row test at the top of this method hold
    // for an untouched new bill.
    m_bill.lines.append(TDM_Expense::Bill::Line{});
    showBill();
    m_state = New;
    m_type->setFocus();
}

// True means nothing is left unsaved, which includes the case where there was nothing to save.
// False keeps confirmLeave and AuditBill from going on. A successful save also offers the audit,
// and declining it still returns true.
bool TfrmExpenseBill::SaveBill()
{
    if (m_state != New && m_state != Changed)
        return true;
    if (m_bill.locked()) {
        MessageService::information(QStringLiteral("不能保存!"), QString(), this);
        return false;
    }
    readBill();
    // Caught here rather than in guarded() so that callers get false. m_bill already holds the
    // screen's values, but m_state stays New or Changed, so the user can correct the bill and save
    // again.
    try {
        m_s.expense->SaveBill(m_bill);
    } catch (const Exception &e) {
        // The bill stays on screen unsaved, and the user is told why.
        MessageService::error(e.message(), QString(), this);
        if (!m_bill.dtmBillDate.isValid())
            m_date->setFocus();
        return false;
    }
    m_state = Saved;
    showBill();
    m_state = Saved;
    if (MessageService::question(QStringLiteral("保存成功,是否审核？"), QString(), MessageService::Buttons::YesNo, this)
        == MessageService::Answer::Yes) {
        // Goes by m_bill.intID, which for a new bill must have been filled in by the save above.
        // An exception from here leaves the method, but the state is already Saved, so the bill
        // does not count as unsaved.
        m_s.expense->AuditBill(m_bill.intID, m_s.host->UserName(), m_s.host->Now());
        // Reloads whatever the audit returned, so the stamp and the locks show the stored state.
        m_s.expense->LoadBill(TDM_Expense::Exact, m_bill.intID, m_bill);
        showBill();
        m_state = Showing;
    }
    return true;
}

void TfrmExpenseBill::DeleteBill()
{
    if (m_bill.locked()) {
        MessageService::information(QStringLiteral("不能删除!"), QString(), this);
        return;
    }
    // A bill without an id was never stored, so it is just dropped from the screen, without a
    // question.
    if (m_bill.intID == 0) {
        MessageService::information(QStringLiteral("单据删除成功!"), QString(), this);
    } else {
        if (MessageService::question(QStringLiteral("是否确定要删除此单据？"), QString(), MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        m_s.expense->DeleteBill(m_bill.intID);
        MessageService::information(QStringLiteral("单据删除成功!"), QString(), this);
    }
    // The bill is gone, so its edits must no longer count as unsaved. If the state stayed New,
    // NewBill below would return early and leave the deleted bill on screen; with Changed it would
    // offer to save it.
    m_state = Showing;
    // Moves to the last bill left, or to a new one when there is none.
    if (m_s.expense->LoadBill(TDM_Expense::Last, 0, m_bill))
        showBill();
    else
        NewBill();
}

void TfrmExpenseBill::AuditBill()
{
    // The audit works on the stored bill, so edits are saved first and a failed save ends it. If
    // the user already accepted the audit offered by SaveBill, the reloaded bill is caught by the
    // audited() test below.
    if ((m_state == New || m_state == Changed) && !SaveBill())
        return;
    if (m_bill.intID == 0)
        return;
    if (m_bill.audited()) {
        MessageService::information(QStringLiteral("此单据是已审核单据!"), QString(), this);
        return;
    }
    if (m_bill.voided()) {
        MessageService::information(QStringLiteral("此单据是已作废单据!"), QString(), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定要审核此单据吗?"), QString(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // On false the window stays as it was and no success message appears.
    if (m_s.expense->AuditBill(m_bill.intID, m_s.host->UserName(), m_s.host->Now())) {
        m_s.expense->LoadBill(TDM_Expense::Exact, m_bill.intID, m_bill);
        showBill();
        m_state = Showing;
        MessageService::information(QStringLiteral("审核成功!"), QString(), this);
    }
}

// Voiding applies to a bill that is stored, audited and not yet voided; one that is not audited
// can be deleted instead. Voided is tested before audited, so a voided bill gets its own message
// whatever audited() says.
void TfrmExpenseBill::VoidBill()
{
    if (m_bill.intID == 0) {
        MessageService::information(QStringLiteral("作废失败,此单据未保存."), QString(), this);
        return;
    }
    if (m_bill.voided()) {
        MessageService::information(QStringLiteral("此单据是已作废单据."), QString(), this);
        return;
    }
    if (!m_bill.audited()) {
        MessageService::information(QStringLiteral("作废失败,此单据未审核,可以删除."), QString(), this);
        return;
    }
    const QDate today = m_s.host->Now().date();
    // With the setting on, the bill's own date must equal the host's current date: yesterday's
    // bill is refused, and so is one dated tomorrow.
    if (m_s.host->OnlyBackOutToday() && m_bill.dtmBillDate != today) {
        MessageService::information(QStringLiteral("作废失败,只能作废当天的单据."), QString(), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定要作废此单据吗?"), QString(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // Comes last, so consent is sought only for a void that has passed the other tests and that
    // the user has confirmed.
    if (!m_s.host->ConfirmVoid(this))
        return;
    if (m_s.expense->VoidBill(m_bill.intID, m_s.host->UserName(), m_s.host->Now())) {
        m_s.expense->LoadBill(TDM_Expense::Exact, m_bill.intID, m_bill);
        showBill();
        m_state = Showing;
        MessageService::information(QStringLiteral("作废成功!"), QString(), this);
    }
}

void TfrmExpenseBill::Navigate(TDM_Expense::Selector selector)
{
    // Must come before the tests on intID: answering Yes can store a new bill and give it an id,
    // and the move then starts from that bill.
    if (!confirmLeave())
        return;
    // From a new bill, "previous" starts at the last bill and "next" at the first.
    TDM_Expense::Selector s = selector;
    if (m_bill.intID == 0 && selector == TDM_Expense::Previous)
        s = TDM_Expense::Last;
    if (m_bill.intID == 0 && selector == TDM_Expense::Next)
        s = TDM_Expense::First;
    // Loads into a local bill, so when there is none in that direction m_bill, the screen and the
    // state stay as they are, unsaved edits included.
    TDM_Expense::Bill bill;
    if (m_s.expense->LoadBill(s, m_bill.intID, bill)) {
        m_bill = bill;
        showBill();
        m_state = Showing;
    }
}

void TfrmExpenseBill::GotoBill()
{
    const QString code = TfrmExpenseGoto::Execute(this);
    // Cancelling and confirming a blank code both come back as an empty text.
    if (code.isEmpty())
        return;
    const int id = m_s.expense->FindBillByCode(code);
    // The code is looked up before the save question, so an unknown code ends here without asking
    // about the current bill.
    if (id <= 0 || !confirmLeave())
        return;
    if (m_s.expense->LoadBill(TDM_Expense::Exact, id, m_bill)) {
        showBill();
        m_state = Showing;
    }
}

void TfrmExpenseBill::FindBill()
{
    bool startNew = false;
    const int id = m_s.host->FindBill(*m_s.expense, this, startNew);
    // Takes precedence over any id returned. NewBill asks about unsaved work itself, so there is
    // no confirmLeave here.
    if (startNew) {
        NewBill();
        return;
    }
    if (id <= 0 || !confirmLeave())
        return;
    if (m_s.expense->LoadBill(TDM_Expense::Exact, id, m_bill)) {
        showBill();
        m_state = Showing;
    }
}

void TfrmExpenseBill::BatchAudit()
{
    TfrmExpenseAuditBatch::Execute(m_s, this);
    // The batch may have audited the bill on screen. It is reloaded only in the Showing state, as
    // a reload over New or Changed would wipe the user's edits.
    if (m_bill.intID > 0 && m_state == Showing && m_s.expense->LoadBill(TDM_Expense::Exact, m_bill.intID, m_bill))
        showBill();
}

void TfrmExpenseBill::InsertLine()
{
    if (m_bill.locked())
        return;
    // The row goes to the end, whatever row is current. insertRow creates no items and so raises
    // no cellChanged, which is why changed() is called by hand; the total is not affected.
    m_lines->insertRow(m_lines->rowCount());
    changed();
}

void TfrmExpenseBill::DeleteLine()
{
    // currentRow is -1 when no cell is current.
    if (m_bill.locked() || m_lines->currentRow() < 0)
        return;
    // Removing a row raises no cellChanged either, so both the state and the total have to be
    // updated here.
    m_lines->removeRow(m_lines->currentRow());
    changed();
    updateTotal();
}

// Blocks until the window is closed. The services are held as plain pointers, so their objects
// must live at least that long.
void TfrmExpenseBill::Execute(const ExpenseFormServices &services, int billId, int defaultType, QWidget *parent)
{
    TfrmExpenseBill form(services, billId, defaultType, parent);
    form.exec();
}

// ---- go to ----------------------------------------------------------------------

TfrmExpenseGoto::TfrmExpenseGoto(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("转到"));
    auto *layout = new QFormLayout(this);
    m_code = new QLineEdit(this);
    layout->addRow(QStringLiteral("请输入单据号："), m_code);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

QString TfrmExpenseGoto::Execute(QWidget *parent)
{
    TfrmExpenseGoto dlg(parent);
    // Trimming makes a code of spaces only equal to a cancel for the caller.
    return dlg.exec() == QDialog::Accepted ? dlg.m_code->text().trimmed() : QString();
}

// ---- batch audit --------------------------------------------------------------------

TfrmExpenseAuditBatch::TfrmExpenseAuditBatch(const ExpenseFormServices &services, QWidget *parent)
    : QDialog(parent), m_s(complete(services))
{
    setWindowTitle(QStringLiteral("店内开支单据批量审核"));
    resize(760, 420);
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("选择未审核的单据，然后进行审核。"), this));
    // Row n of the grid shows m_rows[n], and Audit finds the bill id by that index. Sorting the
    // grid or removing rows from it without changing m_rows would audit the wrong bills.
    m_rows = m_s.expense->UnauditedBills();
    const QStringList headers{QStringLiteral("选择"),   QStringLiteral("单据号"), QStringLiteral("单据类型"), QStringLiteral("单据日期"),
                              QStringLiteral("说明"),   QStringLiteral("经办人"), QStringLiteral("制单人"),   QStringLiteral("最后修改人")};
    m_grid = new QTableWidget(int(m_rows.size()), int(headers.size()), this);
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < m_rows.size(); ++row) {
        const QVariantMap &r = m_rows.at(row);
        auto *check = new QTableWidgetItem;
        // The tick box depends on the item's flags, not on the edit triggers, so it still works in
        // this otherwise read-only grid.
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Unchecked);
        m_grid->setItem(row, 0, check);
        // Same order as the headers after the tick column, hence c + 1 below. left(10) keeps the
        // yyyy-MM-dd part of a date and time in ISO form.
        const QStringList cells{r.value(QStringLiteral("vhrBillCode")).toString(),
                                TDM_Expense::BillTypeName(r.value(QStringLiteral("intBillType")).toInt()),
                                r.value(QStringLiteral("dtmBillDate")).toString().left(10),
                                r.value(QStringLiteral("vhrRemark")).toString(),
                                r.value(QStringLiteral("vhrDoMan")).toString(),
                                r.value(QStringLiteral("vhrFillMan")).toString(),
                                r.value(QStringLiteral("vhrEditMan")).toString()};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c + 1, new QTableWidgetItem(cells.at(c)));
    }
    m_grid->resizeColumnsToContents();
    m_grid->setColumnWidth(0, 44);
    // Column 4 is the remark (说明), which takes up the spare width.
    m_grid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    root->addWidget(m_grid, 1);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    root->addWidget(m_progress);
    auto *bar = new QHBoxLayout;
    const auto add = [&](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    add(QStringLiteral("全选"), [this] { SelectAll(); });
    add(QStringLiteral("反选"), [this] { InvertSelection(); });
    bar->addStretch();
    add(QStringLiteral("审核"), [this] { Audit(); });
    add(QStringLiteral("关闭"), [this] { reject(); });
    root->addLayout(bar);
}

void TfrmExpenseAuditBatch::SelectAll()
{
    // No null test is needed: the constructor puts a tick item in column 0 of every row.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        m_grid->item(row, 0)->setCheckState(Qt::Checked);
}

void TfrmExpenseAuditBatch::InvertSelection()
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QTableWidgetItem *item = m_grid->item(row, 0);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Audits the ticked bills one by one, in grid order. The first Exception ends the run: bills
// already done stay audited, the later ones are not touched, and the dialog stays open with the
// bar where it stopped.
void TfrmExpenseAuditBatch::Audit()
{
    QList<int> ticked;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        if (m_grid->item(row, 0)->checkState() == Qt::Checked)
            ticked.append(m_rows.at(row).value(QStringLiteral("intID")).toInt());
    if (ticked.isEmpty()) {
        // An empty grid has nothing to tick, so the hint to choose a bill is left out.
        if (m_grid->rowCount() > 0)
            MessageService::information(QStringLiteral("请选择单据,再审核"), QString(), this);
        return;
    }
    try {
        for (int i = 0; i < ticked.size(); ++i) {
            const int id = ticked.at(i);
            // A bill without a GUID gets one before its audit, in upper case with braces; an
            // existing one is kept.
            if (m_s.expense->GetBillGUID(id).isEmpty())
                m_s.expense->SetBillGUID(id, QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
            m_s.expense->AuditBill(id, m_s.host->UserName(), m_s.host->Now());
            // Integer percent: three bills give 33, 66 and 100. The last step is exactly 100 for
            // any count, which the test after the loop relies on.
            m_progress->setValue((i + 1) * 100 / int(ticked.size()));
        }
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
        return;
    }
    if (m_progress->value() >= 100) {
        MessageService::information(QStringLiteral("审核完成!"), QString(), this);
        accept();
    }
}

void TfrmExpenseAuditBatch::Execute(const ExpenseFormServices &services, QWidget *parent)
{
    TfrmExpenseAuditBatch dlg(services, parent);
    dlg.exec();
}

// ---- the function number ---------------------------------------------------------------

int ExpenseForms::ChooseBill(TDM_Expense &expense, QWidget *parent, bool &startNew)
{
    const auto field = [](const QString &name, FieldType type, bool visible = true) {
        TQueryField f;
        f.field.name = name;
        f.field.type = type;
        f.field.visible = visible;
        return f;
    };
    // The id is declared first and hidden from the user. The other columns are declared as text,
    // the dates among them.
    QList<TQueryField> fields{field(QStringLiteral("intID"), FieldType::Integer, false)};
    for (const char *name : {"单据号", "单据日期", "经办人", "说明", "制单人", "修改人", "修改时间", "单据类型"})
        fields.append(field(QString::fromUtf8(name), FieldType::String));
    TfQueryList list(expense.QuerySource(), parent);
    return StockForms::ChooseBill(list, kExpenseCaption, TDM_Expense::FindSql(), QString(), fields, startNew);
}

void ExpenseForms::Register(FunctionRegistry &registry, const Services &services)
{
    // The stock folder's list declares 601's place in the menu; this gives it its form.
    registry.RegisterFunction(601, [services](FunctionCall &call) {
        // Id 0 opens a new bill, and 1 is its default type.
        TfrmExpenseBill::Execute(services, 0, 1, call.parent);
        return true;
    });
}

} // namespace quellix
