/*
 * Runs the two line grids, services and products, and the received-money row of the old-style
 * cashier. Edits from the grids, the item pickers and the keyboard go to m_lines, which holds the
 * line tables and their rules; after a change the host is told and the footers are refreshed. The
 * received money is written to the bill row in m_sale, and RefreshReceiveField shows what the bill
 * then holds. Work that can fail runs inside runShown, which turns an exception into a message.
 * FormShow must run before the employee dialog can be used.
 */
#include "sale/ui/TFram_SaleOldEntry.h"

#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/gui/PickListDelegate.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/MoneyText.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/TfrmFastSelItem.h"
#include "sale/ui/TfrmSaleEntryEmployee.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The grids' model: edits go through the frame's line rules instead of
// straight into the table, and computed price cells look read-only.
class OldEntryGridModel : public MemTableModel
{
public:
    OldEntryGridModel(MemTable *table, TFram_SaleOldEntry *frame, int page, const bool *editable)
        : MemTableModel(table, frame), m_frame(frame), m_page(page), m_editable(editable)
    {
    }

    // A typed value goes to EditCell; other roles keep the base behaviour. The result tells the
    // view whether the value was taken.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return MemTableModel::setData(index, value, role);
        return m_frame->EditCell(m_page, index.row(), index.column(), value);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A price column that FormShow locked gets the tooltip colour, the one the received money
        // has when its account type makes it read-only.
        if (role == Qt::BackgroundRole && index.isValid()
            && table()->field(index.column()).name == QLatin1String("decPrice") && table()->field(index.column()).readOnly)
            return QApplication::palette().color(QPalette::ToolTipBase);
        // The discount total reads as money with thousands grouped.
        if (role == Qt::DisplayRole && index.isValid() && table()->field(index.column()).name == QLatin1String("decDiscountTotal")) {
            const QVariant v = table()->valueAt(index.row(), index.column());
            return v.isValid() ? FormatFloat(QStringLiteral("#,###.##"), v.toDouble()) : QString();
        }
        return MemTableModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = MemTableModel::flags(index);
        // Only takes the right to edit away. On an open bill the flags of the base model decide
        // alone.
        if (!*m_editable)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    TFram_SaleOldEntry *m_frame;
    int m_page;
    // Points at the frame's own flag, so SetEditable reaches both models without telling them.
    const bool *m_editable;
};

// The employee column: codes are typed, and the button beside them opens
// the line's employee dialog.
class OldEntryEmployeeDelegate : public QStyledItemDelegate
{
public:
    OldEntryEmployeeDelegate(std::function<void()> openDialog, QObject *parent)
        : QStyledItemDelegate(parent), m_openDialog(std::move(openDialog))
    {
    }

    // Each editor gets its own button, owned by the line edit and gone with it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        QAction *button = edit->addAction(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                          QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("EmployeeButton"));
        button->setToolTip(QStringLiteral("选择服务员工(&E)"));
        // The callback is copied into the lambda, so the button needs nothing from the delegate.
        // With the edit as context, the connection ends when the editor closes.
        const auto open = m_openDialog;
        QObject::connect(button, &QAction::triggered, edit, [open]() { open(); });
        return edit;
    }

private:
    std::function<void()> m_openDialog;
};

// Always two decimals and grouped thousands: 1234.5 reads as ￥1,234.50.
QString oldEntryMoney(double value) { return FormatFloat(QStringLiteral("￥#,##0.00"), value); }

// A widget counts as within itself, and a null widget is within nothing.
bool oldEntryIsWithin(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// The next control of the window after `from` and its children, as Tab
// would reach it.
void oldEntryFocusAfter(QWidget *from)
{
    // Goes round the focus chain once. When it comes back to the start without finding a control
    // that can take the focus, the focus stays where it is.
    for (QWidget *next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        // As Tab does, a part that hands its focus to another (the edit of a
        // read-only spin box) is passed over.
        if (oldEntryIsWithin(next, from) || next->focusProxy() || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible()
            || !next->isEnabled())
            continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

} // namespace

TFram_SaleOldEntry::TFram_SaleOldEntry(TDM_Sale &sale, SaleOldEntryLines &lines, Host &host, QWidget *parent)
    : QWidget(parent), m_sale(sale), m_host(host), m_lines(lines)
{
    setObjectName(QStringLiteral("Fram_SaleOldEntry"));
    // The default picker, which does not use the position it is given. As a replaceable function
    // it can be exchanged without touching quickPick.
    QuickPick = [this](const QString &key, bool product, const QPoint &) {
        return TfrmFastSelItem::Execute(m_sale, key, product, this);
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageC_Entry = new QTabWidget(this);
    PageC_Entry->setObjectName(QStringLiteral("PageC_Entry"));
    layout->addWidget(PageC_Entry, 1);
    // The order fixes the tab numbers: services become tab 0 and products tab 1, which ActivePage
    // and SetActivePage count on.
    buildGrid(SaleOldEntryLines::ServicePage);
    buildGrid(SaleOldEntryLines::ProductPage);

    auto *receiveRow = new QHBoxLayout();
    lb_Receive = new QLabel(QStringLiteral("实收"), this);
    Edit_ReceiveMoney = new QDoubleSpinBox(this);
    Edit_ReceiveMoney->setObjectName(QStringLiteral("Edit_ReceiveMoney"));
    Edit_ReceiveMoney->setRange(0, 99999999);
    Edit_ReceiveMoney->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Edit_ReceiveMoney->setGroupSeparatorShown(true);
    lb_Receive->setBuddy(Edit_ReceiveMoney);
    lb_Give = new QLabel(QStringLiteral("找零"), this);
    Edit_GiveMoney = new QDoubleSpinBox(this);
    Edit_GiveMoney->setObjectName(QStringLiteral("Edit_GiveMoney"));
    // The change may be negative, so the range runs both ways, unlike that of the received money.
    Edit_GiveMoney->setRange(-99999999, 99999999);
    Edit_GiveMoney->setReadOnly(true);
    Edit_GiveMoney->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Edit_GiveMoney->setFocusPolicy(Qt::NoFocus);
    receiveRow->addWidget(lb_Receive);
    receiveRow->addWidget(Edit_ReceiveMoney);
    receiveRow->addWidget(lb_Give);
    receiveRow->addWidget(Edit_GiveMoney);
    receiveRow->addStretch(1);
    layout->addLayout(receiveRow);
    Edit_ReceiveMoney->installEventFilter(this);
    // Catches leaving by the mouse as well as by keys. After Enter the filter has already called
    // receiveTyped, so this second call finds the bill holding the same amount and does nothing.
    connect(Edit_ReceiveMoney, &QDoubleSpinBox::editingFinished, this, &TFram_SaleOldEntry::receiveTyped);
    // A grid left recomputes its first line, the bill totals and the change.
    m_focusFollow = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        for (int page : {SaleOldEntryLines::ServicePage, SaleOldEntryLines::ProductPage}) {
            QTableView *grid = Grid(page);
            // Opening a cell editor moves the focus to a child of the grid, which does not count
            // as leaving. Focus lost to nothing, as when the application is left, does.
            if (old && oldEntryIsWithin(old, grid) && !(now && oldEntryIsWithin(now, grid))) {
                runShown([&] { m_lines.GridLeft(page); });
                refreshFooters();
                RefreshReceiveField();
            }
        }
    });
}

TFram_SaleOldEntry::~TFram_SaleOldEntry()
{
    // A frame going while shown leaves a grid or the received money here,
    // while it is whole, so their slots still see all of it; the focus
    // signal, which any window sends, is cut before the children go.
    hide();
    disconnect(m_focusFollow);
}

// Builds one page: the grid over the line table of m_lines, its delegates and its footer label.
// The table belongs to m_lines; the model made here only works on it and is kept in m_models to
// make indexes from.
void TFram_SaleOldEntry::buildGrid(int page)
{
    const bool product = page == SaleOldEntryLines::ProductPage;
    auto *tab = new QWidget(PageC_Entry);
    auto *box = new QVBoxLayout(tab);
    auto *grid = new QTableView(tab);
    grid->setObjectName(product ? QStringLiteral("DBGE_ProductEntry") : QStringLiteral("DBGE_ServiceEntry"));
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    MemTable &lines = m_lines.Lines(page);
    auto *model = new OldEntryGridModel(&lines, this, page, &m_editable);
    m_models[page] = model;
    grid->setModel(model);
    // The item column's list starts empty and is filled by refreshPickLists.
    m_pick[page] = new PickListDelegate(grid);
    grid->setItemDelegateForColumn(0, m_pick[page]);
    const int employees = lines.fieldIndex(QStringLiteral("vhrEmployeeName"));
    grid->setItemDelegateForColumn(employees, new OldEntryEmployeeDelegate([this]() { EmployeeButton(); }, grid));
    // Fields not meant to be seen are hidden rather than left out. Column numbers thus stay equal
    // to field numbers, which EditCell and the model rely on.
    for (int c = 0; c < lines.fieldCount(); ++c)
        grid->setColumnHidden(c, !lines.field(c).visible);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Every shown column fits the cashier's grid area on a 1024-wide screen.
    grid->horizontalHeader()->setDefaultSectionSize(58);
    grid->setColumnWidth(0, 150);
    grid->setColumnWidth(employees, 120);
    // Lets eventFilter see Enter, Tab and letters before the grid does.
    grid->installEventFilter(this);
    box->addWidget(grid, 1);
    m_footers[page] = new QLabel(tab);
    m_footers[page]->setObjectName(product ? QStringLiteral("FooterProduct") : QStringLiteral("FooterService"));
    box->addWidget(m_footers[page]);
    PageC_Entry->addTab(tab, product ? QStringLiteral("【产品销售】") : QStringLiteral("〖服务项目〗"));
    (product ? DBGE_ProductEntry : DBGE_ServiceEntry) = grid;
    // The footers follow every change of the lines.
    connect(model, &QAbstractItemModel::dataChanged, this, [this]() { refreshFooters(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this]() { refreshFooters(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this]() { refreshFooters(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this]() { refreshFooters(); });
}

QTableView *TFram_SaleOldEntry::Grid(int page) const
{
    return page == SaleOldEntryLines::ProductPage ? DBGE_ProductEntry : DBGE_ServiceEntry;
}

// Anything but tab 1 counts as the services page, including the -1 of a tab widget without a
// current tab.
int TFram_SaleOldEntry::ActivePage() const { return PageC_Entry->currentIndex() == 1 ? 1 : 0; }

void TFram_SaleOldEntry::SetActivePage(int page) { PageC_Entry->setCurrentIndex(page == 1 ? 1 : 0); }

// An EAbort ends the work silently, and an Exception is shown to the cashier; anything else passes
// through. The caller carries on either way, so a method that must know whether the work finished
// sets a flag inside it, as EditCell and ValidateLines do.
void TFram_SaleOldEntry::runShown(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

void TFram_SaleOldEntry::FormShow()
{
    // The setting counts pages from 1: 1 opens the services and 2 the products. An unset 0 becomes
    // -1, which SetActivePage turns into the services.
    SetActivePage(m_sale.GetNumber(SaleSettings::SaleBillStartItemMode) - 1);
    // Made once and kept for later showings. The event filter is how the frame learns that the
    // dialog was closed.
    if (!m_employees) {
        m_employees = new TfrmSaleEntryEmployee(m_sale, this);
        m_employees->installEventFilter(this);
    }
    const bool priceReadOnly = m_sale.GetFlag(SaleSettings::IsPriceReadOnly);
    for (int page : {SaleOldEntryLines::ServicePage, SaleOldEntryLines::ProductPage}) {
        MemTable &lines = m_lines.Lines(page);
        // Read anew at each showing, so a changed option takes effect without rebuilding the
        // grids.
        lines.fieldDef(lines.fieldIndex(QStringLiteral("decPrice"))).readOnly = priceReadOnly;
    }
    refreshPickLists();
    refreshFooters();
    RefreshReceiveField();
}

void TFram_SaleOldEntry::refreshPickLists()
{
    runShown([&] {
        for (int page : {SaleOldEntryLines::ServicePage, SaleOldEntryLines::ProductPage}) {
            QStringList texts, keys;
            m_lines.PickList(page, texts, keys);
            // The old entries go first, as the delegate is kept between calls. Texts and keys run
            // in parallel: entry i of one belongs to entry i of the other.
            m_pick[page]->clear();
            for (int i = 0; i < texts.size(); ++i)
                m_pick[page]->add(texts.at(i), keys.at(i));
            // Changing the delegate's list does not tell the view anything, so the repaint is
            // asked for here.
            Grid(page)->viewport()->update();
        }
    });
}

// Gives one text per field, empty where a column has no figure, so a text's position is its column
// number. The quantity is a plain number and the two totals are money.
QStringList TFram_SaleOldEntry::FooterTexts(int page) const
{
    const bool product = page == SaleOldEntryLines::ProductPage;
    MemTable &lines = m_lines.Lines(page);
    QStringList texts(lines.fieldCount());
    // The caption takes the first column on the products page and the third on the services page.
    texts[product ? 0 : 2] = QStringLiteral("合计");
    const int amount = lines.fieldIndex(QStringLiteral("decAmount"));
    texts[amount] = FloatToStr(m_lines.Sum(page, QStringLiteral("decAmount")));
    texts[lines.fieldIndex(QStringLiteral("decTotal"))] = oldEntryMoney(m_lines.Sum(page, QStringLiteral("decTotal")));
    texts[lines.fieldIndex(QStringLiteral("decDiscountTotal"))] =
        oldEntryMoney(m_lines.Sum(page, QStringLiteral("decDiscountTotal")));
    return texts;
}

// Rewrites both footers from the line tables. Since each call starts from the current sums,
// calling it once too often does no harm, and many methods do so after work that may have failed
// halfway.
void TFram_SaleOldEntry::refreshFooters()
{
    for (int page : {SaleOldEntryLines::ServicePage, SaleOldEntryLines::ProductPage}) {
        if (!m_footers[page])
            continue;
        MemTable &lines = m_lines.Lines(page);
        const QStringList texts = FooterTexts(page);
        QStringList shown;
        for (int c = 0; c < texts.size(); ++c) {
            if (texts.at(c).isEmpty())
                continue;
            // The caption stands alone; each figure follows the label of its column, because the
            // footer is one line of text and not aligned with the grid.
            shown.append(texts.at(c) == QStringLiteral("合计") ? texts.at(c) : lines.field(c).label() + QLatin1Char(' ') + texts.at(c));
        }
        m_footers[page]->setText(shown.join(QStringLiteral("    ")));
    }
}

// ---- the window's commands -------------------------------------------------------------

void TFram_SaleOldEntry::AddLine()
{
    if (!m_editable)
        return;
    const int page = ActivePage();
    runShown([&] {
        const int row = m_lines.AddLine(page);
        // The new line's item column becomes current, which is the column quickPick works in, so
        // the cashier can type a letter at once.
        Grid(page)->setCurrentIndex(m_models[page]->index(row, 0));
        Grid(page)->setFocus();
        // Inside the guarded work, so the host hears of a line only when it was really added.
        lineChanged();
    });
}

void TFram_SaleOldEntry::DeleteLine()
{
    if (!m_editable)
        return;
    const int page = ActivePage();
    const QModelIndex at = Grid(page)->currentIndex();
    runShown([&] {
        // With no current cell in the grid, the table's own current row is deleted.
        m_lines.DeleteLine(page, at.isValid() ? at.row() : m_lines.Lines(page).currentRow());
        lineChanged();
    });
    refreshFooters();
}

QString TFram_SaleOldEntry::PickerCaption() const
{
    return ActivePage() == SaleOldEntryLines::ProductPage ? QStringLiteral("选择产品项目...") : QStringLiteral("选择服务项目...");
}

void TFram_SaleOldEntry::ItemPicked(int itemId)
{
    // An id of 0 or less means that nothing was picked.
    if (!m_editable || itemId <= 0)
        return;
    const int page = ActivePage();
    runShown([&] {
        MemTable &lines = m_lines.Lines(page);
        // The empty line a bill starts with takes the first item.
        int row = lines.rowCount() - 1;
        // Only the last line is looked at. With three lines and the last one blank, row 2 takes
        // the item; with the last one filled, a fourth is added. An empty table gives row -1 and
        // also gets a new line.
        if (row < 0 || !m_lines.IsBlankLine(page, row))
            row = m_lines.AddLine(page);
        m_lines.SetItem(page, row, itemId);
        Grid(page)->setCurrentIndex(m_models[page]->index(row, 0));
        lineChanged();
    });
    refreshPickLists();
    refreshFooters();
}

// Called by the model for each value typed into a cell. Returns false when the line rules raised
// an exception, which the cashier has then already read.
bool TFram_SaleOldEntry::EditCell(int page, int row, int column, const QVariant &value)
{
    bool done = false;
    runShown([&] {
        MemTable &lines = m_lines.Lines(page);
        m_lines.SetCell(page, row, lines.field(column).name, value);
        // Set before the host is told, so a failure in the host's answer does not make a value
        // already written look refused.
        done = true;
        lineChanged();
    });
    refreshFooters();
    return done;
}

// The window's command for the employee dialog. EmployeeButton repeats the two checks because the
// button in the cell calls it directly.
void TFram_SaleOldEntry::SelectEmployees()
{
    if (m_host.IsBackOut()) {
        MessageService::information(QStringLiteral("单据已作废！"), MessageService::hintCaption(), this);
        return;
    }
    if (m_host.IsAccounted()) {
        MessageService::information(QStringLiteral("单据已结算！"), MessageService::hintCaption(), this);
        return;
    }
    EmployeeButton();
}

void TFram_SaleOldEntry::EmployeeButton()
{
    const int page = ActivePage();
    const QModelIndex at = Grid(page)->currentIndex();
    // The current cell decides, and without one the table's current row. The range is checked
    // further down, before the row is used.
    const int row = at.isValid() ? at.row() : m_lines.Lines(page).currentRow();
    if (m_host.IsBackOut()) {
        MessageService::information(QStringLiteral("单据已作废"), MessageService::hintCaption(), this);
        return;
    }
    if (m_host.IsAccounted()) {
        MessageService::information(QStringLiteral("单据已结算"), MessageService::hintCaption(), this);
        return;
    }
    MemTable &lines = m_lines.Lines(page);
    // A line without an item has nobody to assign, so the button does nothing there.
    if (row < 0 || row >= lines.rowCount()
        || lines.valueAt(row, lines.fieldIndex(QStringLiteral("intItemID"))).toInt() < 1)
        return;
    // The dialog writes the line's employee rows at once, so the line must
    // exist in the database first.
    if (billEditing()) {
        if (!m_host.SaveBill())
            return;
        // The save may have changed the lines, so the row is checked again before it is used.
        if (row >= lines.rowCount())
            return;
        Grid(page)->setCurrentIndex(m_models[page]->index(row, 0));
    }
    // Read only after the save, since a line not yet stored has no id to give the dialog. An id of
    // 0 or less ends here.
    const int lineId = lines.valueAt(row, lines.fieldIndex(QStringLiteral("intID"))).toInt();
    if (lineId <= 0 || !m_employees)
        return;
    // Kept for refreshLineEmployees, which runs when the dialog hides; by then another page or row
    // may be current.
    m_employeeLine = lineId;
    m_employeePage = page;
    m_employees->SetKind(page);
    m_employees->ShowLine(lineId, lines.valueAt(row, lines.fieldIndex(QStringLiteral("vhrItemCode"))).toString(),
                          lines.valueAt(row, lines.fieldIndex(QStringLiteral("vhrItemName"))).toString());
}

// Brings the names the dialog stored back into the grid. It runs at each hiding of the dialog and
// does nothing before a first line was opened in it.
void TFram_SaleOldEntry::refreshLineEmployees()
{
    if (m_employeeLine <= 0)
        return;
    runShown([&] {
        MemTable &lines = m_lines.Lines(m_employeePage);
        // Found by id, not by the row remembered, because lines may have been added, deleted or
        // reloaded meanwhile. A line no longer there is passed over.
        const int row = lines.findRow(lines.fieldIndex(QStringLiteral("intID")), m_employeeLine);
        if (row < 0)
            return;
        const QString names = m_sale.GetLineEmployeeNames(m_employeeLine);
        if (names == lines.valueAt(row, lines.fieldIndex(QStringLiteral("vhrEmployeeName"))).toString())
            return;
        // The database already holds the names: showing them is no edit.
        const int state = m_sale.GetEditState();
        lines.moveTo(row);
        lines.edit();
        lines.setValue(QStringLiteral("vhrEmployeeName"), names);
        lines.post();
        // Writing the row can mark the bill as changed, so the state read before the write is put
        // back.
        m_sale.SetEditState(state);
    });
}

// True in the two states in which the bill is being worked on. Repricing, and the save before the
// employee dialog, happen only then.
bool TFram_SaleOldEntry::billEditing() const
{
    const int state = m_host.EditState();
    return state == TDM_Sale::Opened || state == TDM_Sale::Edited;
}

void TFram_SaleOldEntry::lineChanged()
{
    m_host.LineChanged();
}

void TFram_SaleOldEntry::BillShown()
{
    refreshFooters();
    RefreshReceiveField();
}

bool TFram_SaleOldEntry::ValidateLines()
{
    // The check can move the current row of either table, so both rows are remembered and put back
    // when it succeeds.
    int rows[2] = {m_lines.Lines(0).currentRow(), m_lines.Lines(1).currentRow()};
    SaleOldEntryLines::Failure failure;
    bool ok = false;
    // Starts true and is cleared only when Validate returns. After an exception the cashier has
    // already had a message, and no second one follows from an unfilled failure.
    bool raised = true;
    runShown([&] {
        // Product lines take part only while their tab is visible.
        ok = m_lines.Validate(PageC_Entry->isTabVisible(SaleOldEntryLines::ProductPage), failure);
        raised = false;
    });
    if (raised)
        return false;
    if (!ok) {
        MessageService::information(failure.message, MessageService::hintCaption(), this);
        // The page is switched before the cell is chosen, as a grid on a hidden tab cannot take
        // the focus.
        SetActivePage(failure.page);
        QTableView *grid = Grid(failure.page);
        grid->setCurrentIndex(m_models[failure.page]->index(failure.row, failure.column));
        grid->setFocus();
        return false;
    }
    // A row is put back only if it still exists; -1 means that the table had no current row.
    for (int page : {0, 1})
        if (rows[page] >= 0 && rows[page] < m_lines.Lines(page).rowCount())
            m_lines.Lines(page).moveTo(rows[page]);
    refreshFooters();
    return true;
}

void TFram_SaleOldEntry::SetEditable(bool on)
{
    // Both models read this flag through their pointer, so it is set before the grids are
    // repainted.
    m_editable = on;
    for (int page : {0, 1}) {
        Grid(page)->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        Grid(page)->viewport()->update();
    }
    // Opening the bill does not open this field by itself: the account type can keep it read-only.
    // Without an active bill type 1 is assumed, as in RefreshReceiveField.
    Edit_ReceiveMoney->setReadOnly(!on || SaleOldEntryLines::ReceiveFor(m_sale.ADOQ_Bill().isActive()
                                                                             ? m_sale.ADOQ_Bill().asInteger(QStringLiteral("intAccountType"))
                                                                             : 1)
                                              .readOnly);
}

void TFram_SaleOldEntry::Rediscount()
{
    // Looking at a bill that is not being worked on must not reprice it.
    if (!billEditing())
        return;
    runShown([&] { m_lines.Rediscount(); });
    lineChanged();
    refreshFooters();
    RefreshReceiveField();
}

void TFram_SaleOldEntry::CardChanged()
{
    // The grids price by the card and show what it can pay; a count card's
    // uses left after this bill show at once.
    Rediscount();
    // Also needed when Rediscount returned early because the bill is not being edited.
    runShown([&] { m_lines.CalcGiveMoney(); });
    RefreshReceiveField();
}

void TFram_SaleOldEntry::RecalcTotals()
{
    runShown([&] {
        // Both steps share one guard: if the totals fail, the change is not worked out either.
        m_lines.CalcBillTotals();
        m_lines.CalcGiveMoney();
    });
    refreshFooters();
    RefreshReceiveField();
}

// Takes the amount from the field into the bill. Returns false only when the uses were refused,
// which tells eventFilter to keep the focus here; a closed bill or an unchanged amount counts as
// taken.
bool TFram_SaleOldEntry::receiveTyped()
{
    bool taken = true;
    runShown([&] {
        MemTable &bill = m_sale.ADOQ_Bill();
        if (!m_editable || !bill.isActive() || bill.isEmpty()
            || bill.asFloat(QStringLiteral("decReceiveMoney")) == Edit_ReceiveMoney->value())
            return;
        if (bill.asInteger(QStringLiteral("intAccountType")) == 4) {
            // More uses than the card holds are not taken: the field goes
            // back to the uses it had before the cashier reads why.
            const QString refusal = m_lines.UsesRefusal(Edit_ReceiveMoney->value());
            if (!refusal.isEmpty()) {
                taken = false;
                RefreshReceiveField();
                // The warning takes the focus from the field, which can call this method again.
                // The field has gone back to the bill's value by then, so that inner call ends at
                // once.
                MessageService::warning(refusal, MessageService::hintCaption(), window());
                Edit_ReceiveMoney->setFocus();
                Edit_ReceiveMoney->selectAll();
                return;
            }
        }
        bill.edit();
        bill.setValue(QStringLiteral("decReceiveMoney"), Edit_ReceiveMoney->value());
        bill.post();
        // After the post, so the change is worked out from the amount just stored.
        m_lines.CalcGiveMoney();
        if (bill.asInteger(QStringLiteral("intAccountType")) == 4)
            m_host.PushTotalsToPay();
        RefreshReceiveField();
    });
    return taken;
}

// Sets the captions, the visibility, the format and the values of the row by the bill's account
// type. Without a bill it shows type 1 with zeros.
void TFram_SaleOldEntry::RefreshReceiveField()
{
    MemTable &bill = m_sale.ADOQ_Bill();
    const int type = bill.isActive() && !bill.isEmpty() ? bill.asInteger(QStringLiteral("intAccountType")) : 1;
    const SaleOldEntryLines::ReceivePresentation p = SaleOldEntryLines::ReceiveFor(type);
    lb_Receive->setText(p.receiveLabel);
    // A type without a caption of its own leaves the one shown before.
    if (!p.giveLabel.isEmpty())
        lb_Give->setText(p.giveLabel);
    for (QWidget *w : std::initializer_list<QWidget *>{lb_Receive, Edit_ReceiveMoney, lb_Give, Edit_GiveMoney})
        w->setVisible(p.visible);
    // Two reasons lock the field, the account type and a closed bill, but only the first changes
    // its colour below.
    Edit_ReceiveMoney->setReadOnly(p.readOnly || !m_editable);
    QPalette palette = Edit_ReceiveMoney->palette();
    palette.setColor(QPalette::Base, p.readOnly ? QApplication::palette().color(QPalette::ToolTipBase)
                                                : QApplication::palette().color(QPalette::Base));
    Edit_ReceiveMoney->setPalette(palette);
    // The steps below can each change the field's value, and none of these changes comes from the
    // cashier.
    const QSignalBlocker blockReceive(Edit_ReceiveMoney);
    if (p.wholeNumbers) {
        Edit_ReceiveMoney->setDecimals(0);
        Edit_ReceiveMoney->setPrefix(QString());
        // Uses are whole numbers from 1 up, so a bill still holding 0 shows 1 in the field.
        Edit_ReceiveMoney->setMinimum(1);
        Edit_GiveMoney->setDecimals(0);
        Edit_GiveMoney->setPrefix(QString());
    } else {
        Edit_ReceiveMoney->setDecimals(2);
        Edit_ReceiveMoney->setPrefix(QStringLiteral("￥"));
        Edit_ReceiveMoney->setMinimum(0);
        Edit_GiveMoney->setDecimals(2);
        Edit_GiveMoney->setPrefix(QStringLiteral("￥"));
    }
    // Set after the decimals and the minimum, because a spin box rounds and limits a value by the
    // settings it has at that moment: 12.34 set while it has no decimals would become 12.
    Edit_ReceiveMoney->setValue(bill.isActive() && !bill.isEmpty() ? bill.asFloat(QStringLiteral("decReceiveMoney")) : 0);
    Edit_GiveMoney->setValue(bill.isActive() && !bill.isEmpty() ? bill.asFloat(QStringLiteral("decGiveMoney")) : 0);
}

// ---- keys ------------------------------------------------------------------------------------

bool TFram_SaleOldEntry::quickPick(int page, const QString &letter)
{
    QTableView *grid = Grid(page);
    const QModelIndex at = grid->currentIndex();
    // Works in the item column only, on an open bill, and only for characters of kind 2. Any other
    // key is left to the grid.
    if (!m_editable || !at.isValid() || at.column() != 0 || MoneyText::GetTextCharKind(letter) != 2)
        return false;
    const QRect cell = grid->visualRect(at);
    // The lower left corner of the cell in screen coordinates, for a picker that wants to open
    // beneath it.
    const QPoint below = grid->viewport()->mapToGlobal(cell.bottomLeft());
    const int itemId = QuickPick ? QuickPick(letter, page == SaleOldEntryLines::ProductPage, below) : 0;
    if (itemId > 0) {
        runShown([&] {
            m_lines.SetItem(page, at.row(), itemId);
            lineChanged();
        });
        refreshFooters();
    }
    // The key is used up even when nothing was picked; passed on, it would start the cell's editor
    // with the letter in it.
    return true;
}

// Lets Enter or Tab out of the grid: in an employee column of a blank line there is nothing more
// to enter, so the focus goes to the next control. False leaves the key to its usual meaning.
bool TFram_SaleOldEntry::leaveEmployeeColumn(int page)
{
    QTableView *grid = Grid(page);
    const QModelIndex at = grid->currentIndex();
    if (!at.isValid())
        return false;
    MemTable &lines = m_lines.Lines(page);
    const QString field = lines.field(at.column()).name;
    if (field != QLatin1String("intEmployeeID") && field != QLatin1String("vhrEmployeeName"))
        return false;
    if (!m_lines.IsBlankLine(page, at.row()))
        return false;
    oldEntryFocusAfter(grid);
    return true;
}

bool TFram_SaleOldEntry::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog has closed. The event itself is only watched, so false lets it go on.
    if (watched == m_employees && event->type() == QEvent::Hide) {
        refreshLineEmployees();
        return false;
    }
    if (watched == Edit_ReceiveMoney && event->type() == QEvent::FocusIn) {
        // Entering the field can change what the bill holds, so the field is shown again before
        // the cashier types.
        runShown([&] { m_lines.ReceiveEntered(); });
        RefreshReceiveField();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Tab leaves the received money as Enter does. What was typed is taken
    // before the focus moves: a count card's uses change the pay panel, and
    // the next field is the one of the panel as it then stands.
    if (watched == Edit_ReceiveMoney && (enter || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier))) {
        // A refused amount keeps the focus in the field. The key is used up either way, so the
        // default Tab cannot move the focus a second time.
        if (receiveTyped())
            oldEntryFocusAfter(Edit_ReceiveMoney);
        return true;
    }
    for (int page : {SaleOldEntryLines::ServicePage, SaleOldEntryLines::ProductPage}) {
        if (watched != Grid(page))
            continue;
        if ((enter || key->key() == Qt::Key_Tab) && leaveEmployeeColumn(page))
            return true;
        if (enter) {
            // Enter moves on like Tab in the old-style cashier.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // The Tab sent here passes through this filter again, but not as Enter, so it cannot
            // repeat itself. It carries no text, so quickPick is skipped and the grid moves to the
            // next cell.
            QApplication::sendEvent(Grid(page), &tab);
            return true;
        }
        // Exactly one character without any modifier; a letter typed with Shift or Ctrl goes to
        // the grid as usual.
        if (key->modifiers() == Qt::NoModifier && key->text().size() == 1 && quickPick(page, key->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quellix
