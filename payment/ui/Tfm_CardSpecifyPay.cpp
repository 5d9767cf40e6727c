/*
 * Shows a card's packages and accounts in a tree and lets the chosen node decide which of three
 * pages is seen and what fills its grids. Each typed count, tick, added or removed line goes to
 * the model. Where the model answers with a text, an empty one means the change was taken and the
 * grid is filled anew, while any other is shown as a warning. Grid rows are positions in
 * m_timeRows, m_lineRows and m_buyables, so each list must be renewed together with its grid.
 * While m_filling is set, cell changes are the form's own writing and not edits.
 */
#include "Tfm_CardSpecifyPay.h"

#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "payment/CardSpecifyPayTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace quellix {

namespace {

// The values are positions in m_pages, so the constructor has to add the pages in this order.
enum SpecifyPage { pageNote = 0, pageTimeItems = 1, pageAccount = 2 };
// Both column enums follow the order of the headings given to specifyGrid; a new column needs its
// place in the enum and in that list.
enum TimeColumn { tcIndex, tcCate, tcName, tcUnit, tcSurplus, tcMoney, tcConsume, tcTick, tcCount };
enum LineColumn { lcName, lcAmount, lcUnit, lcPrice, lcMoney, lcCount };

// Cells are read only unless asked otherwise, because a table item is editable by default in Qt
// and typing in a plain display column would otherwise be possible.
QTableWidgetItem *specifyCell(const QString &text, bool editable = false)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

// At most two decimals and no trailing zeros: 3 shows as "3" and 2.5 as "2.5". An edited cell is
// read back from this text.
QString specifyAmount(double value) { return FormatFloat(QStringLiteral("0.##"), value); }

// The last column takes whatever width is left, which is why the width lists in the constructor
// leave out the tick and money columns.
QTableWidget *specifyGrid(const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// The incoming value of usePurchasePrice is not read: the box starts from what the model loaded.
// If loading raises, the caller's variable stays as it was.
std::optional<QStringList> Tfm_CardSpecifyPay::Execute(const CardSpecifyPayServices &services, int card, bool &usePurchasePrice, bool newStyle,
                                                       bool priceEdit, int priceCate, const QStringList &existing,
                                                       QWidget *parent)
{
    Tfm_CardSpecifyPay dialog(services, card, newStyle, priceEdit, priceCate, existing, parent);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    usePurchasePrice = dialog.m_model.UsePurchasePrice();
    if (!confirmed)
        return std::nullopt;
    return dialog.m_model.Result();
}

// The order is load, create widgets, connect, then fill. The model must be loaded first because
// the check box and the category list are set from it, and the tree comes last because filling it
// reaches the grids, labels and buttons of the pages.
Tfm_CardSpecifyPay::Tfm_CardSpecifyPay(const CardSpecifyPayServices &services, int card, bool newStyle,
                                       bool priceEdit, int priceCate, const QStringList &existing, QWidget *parent)
    : QDialog(parent), m_model(services)
{
    // Loaded before any widget: a card the accounts cannot answer for keeps
    // the dialog from opening.
    m_model.Load(card, newStyle, priceEdit, priceCate, existing);

    setWindowTitle(specifytext::caption());
    resize(1040, 560);
    auto *layout = new QVBoxLayout(this);

    auto *options = new QHBoxLayout;
    m_purchasePrice = new QCheckBox(specifytext::usePurchasePrice());
    m_purchasePrice->setChecked(m_model.UsePurchasePrice());
    options->addWidget(m_purchasePrice);
    options->addStretch(1);
    m_oldPackages = new QCheckBox(specifytext::showOldPackages());
    m_oldAccounts = new QCheckBox(specifytext::showOldAccounts());
    m_oldPackages->setVisible(newStyle);
    m_oldAccounts->setVisible(newStyle);
    options->addWidget(m_oldPackages);
    options->addWidget(m_oldAccounts);
    layout->addLayout(options);

    auto *split = new QSplitter(Qt::Horizontal);
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(190);
    // Long package names scroll rather than being cut.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last section would override the resize mode of this single column, and the tree
    // could then not scroll sideways.
    m_tree->header()->setStretchLastSection(false);
    split->addWidget(m_tree);
    m_pages = new QStackedWidget;
    split->addWidget(m_pages);
    // Extra width goes to the pages when the window grows, while the tree keeps its size.
    split->setStretchFactor(1, 1);
    split->setSizes({250, 750});
    layout->addWidget(split, 1);

    auto *note = new QLabel(specifytext::headingNote());
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pages->addWidget(note);

    auto *timePage = new QWidget;
    auto *timeLayout = new QVBoxLayout(timePage);
    m_packageDates = new QLabel;
    timeLayout->addWidget(m_packageDates);
    m_timeGrid = specifyGrid({QStringLiteral("No."), QStringLiteral("计次项目分类"), QStringLiteral("计次项目名称"),
                              QStringLiteral("单位"), QStringLiteral("账户剩余|次数"), QStringLiteral("账户剩余|账户额"),
                              QStringLiteral("本次消费|扣次"), QStringLiteral("本次消费|选择")});
    for (const auto &[column, width] : {std::pair{tcIndex, 36}, {tcCate, 90}, {tcName, 130}, {tcUnit, 48},
                                        {tcSurplus, 96}, {tcMoney, 110}, {tcConsume, 96}})
        m_timeGrid->setColumnWidth(column, width);
    timeLayout->addWidget(m_timeGrid, 1);
    m_pages->addWidget(timePage);

    auto *accountPage = new QWidget;
    auto *accountLayout = new QHBoxLayout(accountPage);
    auto *buyLayout = new QVBoxLayout;
    m_categories = new QComboBox;
    // The first item added to an empty combo box becomes current and emits currentIndexChanged.
    // The signal is connected further down, so ChooseCategory does not run here, before the grid
    // and the add button that it fills exist.
    m_categories->addItems(m_model.Categories().texts());
    buyLayout->addWidget(m_categories);
    m_buyGrid = specifyGrid({QStringLiteral("编号"), QStringLiteral("项目名称")});
    m_buyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    buyLayout->addWidget(m_buyGrid, 1);
    auto *moveLayout = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("< 加入项目"));
    m_remove = new QPushButton(QStringLiteral("排除项目 >"));
    moveLayout->addStretch(1);
    moveLayout->addWidget(m_add);
    moveLayout->addWidget(m_remove);
    moveLayout->addStretch(1);
    auto *lineLayout = new QVBoxLayout;
    m_accountInfo = new QLabel;
    lineLayout->addWidget(m_accountInfo);
    m_lineGrid = specifyGrid({QStringLiteral("项目名称"), QStringLiteral("数量"), QStringLiteral("单位"),
                              QStringLiteral("单价"), QStringLiteral("金额")});
    for (const auto &[column, width] : {std::pair{lcName, 110}, {lcAmount, 56}, {lcUnit, 44}, {lcPrice, 64}})
        m_lineGrid->setColumnWidth(column, width);
    lineLayout->addWidget(m_lineGrid, 1);
    auto *remainingLayout = new QHBoxLayout;
    remainingLayout->addWidget(new QLabel(QStringLiteral("消费之后剩余")));
    m_remaining = new QLabel;
    remainingLayout->addWidget(m_remaining, 1);
    lineLayout->addLayout(remainingLayout);
    // The lines come first, as the cashier reads them: what the account
    // pays on the left, what it may buy on the right.
    accountLayout->addLayout(lineLayout, 4);
    accountLayout->addLayout(moveLayout);
    accountLayout->addLayout(buyLayout, 3);
    m_pages->addWidget(accountPage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定 F2"));
    auto *cancel = new QPushButton(QStringLiteral("取消 Esc"));
    // Push buttons in a dialog are autoDefault unless told otherwise; switched off, neither of
    // these two is picked to answer the Enter key.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Connected after the box got its first state, so only later changes are written to the model.
    connect(m_purchasePrice, &QCheckBox::toggled, this, [this](bool on) { m_model.SetUsePurchasePrice(on); });
    connect(m_oldPackages, &QCheckBox::toggled, this, [this] { buildTree(); });
    connect(m_oldAccounts, &QCheckBox::toggled, this, [this] { buildTree(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { nodeChosen(item); });
    connect(m_timeGrid, &QTableWidget::cellChanged, this, [this](int row, int column) { timeCellChanged(row, column); });
    connect(m_lineGrid, &QTableWidget::cellChanged, this, [this](int row, int column) { lineCellChanged(row, column); });
    connect(m_categories, &QComboBox::currentIndexChanged, this, [this](int index) { ChooseCategory(index); });
    // With no row selected currentRow is -1, which AddBuyable and RemoveLine take as nothing to
    // do.
    connect(m_add, &QPushButton::clicked, this, [this] { AddBuyable(m_buyGrid->currentRow()); });
    connect(m_buyGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) { AddBuyable(row); });
    connect(m_remove, &QPushButton::clicked, this, [this] { RemoveLine(m_lineGrid->currentRow()); });
    connect(m_lineGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // A double click on an editable cell edits it.
        if (column != lcAmount && (column != lcPrice || !m_model.PriceEditable()))
            RemoveLine(row);
    });
    connect(ok, &QPushButton::clicked, this, [this] { ConfirmChoice(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // This also fills the first page, since buildTree ends by choosing a node itself.
    buildTree();
}

void Tfm_CardSpecifyPay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        ConfirmChoice();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Hands the message back unchanged, so a caller can show a refusal and test it in one expression.
// An empty message opens no box.
QString Tfm_CardSpecifyPay::refuse(const QString &message)
{
    if (!message.isEmpty())
        MessageService::warning(message, MessageService::hintCaption(), this);
    return message;
}

// Rebuilds the whole tree and returns to the node of kind 2, whatever was chosen before. Signals
// are blocked because clearing and selecting would each report a new current item; nodeChosen is
// then called once by hand.
void Tfm_CardSpecifyPay::buildTree()
{
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    QList<QTreeWidgetItem *> parents;
    QTreeWidgetItem *ordinary = nullptr;
    for (const CardSpecifyPayModel::Node &node :
         m_model.Tree(m_oldPackages->isChecked(), m_oldAccounts->isChecked())) {
        // parents holds the path to the latest item, one entry for each depth. With depths 0, 1,
        // 2, 1 the fourth node hangs under parents.at(0), after which the list is cut to one entry
        // and the node appended. The model must therefore list a parent before its children and
        // never skip a depth.
        auto *item = node.depth == 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(parents.at(node.depth - 1));
        item->setText(0, node.caption);
        // Kind and id together identify a node; nodeChosen and SelectNode read them back from
        // these two roles.
        item->setData(0, Qt::UserRole, node.kind);
        item->setData(0, Qt::UserRole + 1, node.id);
        parents = parents.mid(0, node.depth);
        parents.append(item);
        if (node.kind == 2)
            ordinary = item;
    }
    m_tree->expandAll();
    // Without a node of kind 2 the pointer is null, and nodeChosen then shows the note page.
    m_tree->setCurrentItem(ordinary);
    nodeChosen(ordinary);
}

// Kind 2 opens the time items with package id 0, kind 3 those of the package with the node's id,
// and kind 4 the account with that id. Any other kind, or no item, leads to the note page. The
// open edit has to be posted before the switch, while m_timeRows and m_packageId still describe
// the old node.
void Tfm_CardSpecifyPay::nodeChosen(QTreeWidgetItem *item)
{
    // An edit still open in the grid belongs to the node being left: moving
    // off the cell posts it.
    if (m_timeGrid->currentRow() >= 0)
        m_timeGrid->setCurrentCell(-1, -1);
    const int kind = item ? item->data(0, Qt::UserRole).toInt() : 1;
    const int id = item ? item->data(0, Qt::UserRole + 1).toInt() : 0;
    if (kind == 2 || kind == 3)
        showTimeItems(kind == 2 ? 0 : id);
    else if (kind == 4)
        showAccount(id);
    else
        m_pages->setCurrentIndex(pageNote);
}

// Selecting the item emits currentItemChanged, which runs nodeChosen. An unknown kind and id
// change nothing, and a node that is already current is not filled again.
void Tfm_CardSpecifyPay::SelectNode(int kind, int id)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == kind && (*it)->data(0, Qt::UserRole + 1).toInt() == id) {
            m_tree->setCurrentItem(*it);
            return;
        }
    }
}

void Tfm_CardSpecifyPay::showTimeItems(int packageId)
{
    // m_packageId keeps its value when an account is shown later, and ConfirmChoice passes it to
    // the model. m_accountId, in contrast, is cleared here.
    m_packageId = packageId;
    m_accountId = 0;
    m_pages->setCurrentIndex(pageTimeItems);
    const CardSpecifyPayModel::Package *package = packageId != 0 ? m_model.FindPackage(packageId) : nullptr;
    m_packageDates->setText(package ? QStringLiteral("套餐购买日期：%1    套餐使用到期日期：%2")
                                          .arg(package->createTime.toString(QStringLiteral("yy-MM-dd")),
                                               package->limitDate.toString(QStringLiteral("yy-MM-dd")))
                                    : QString());
    m_packageDates->setVisible(package != nullptr);
    fillTimeGrid();
}

// m_timeRows maps a grid row to an index in the model's timeItems(): with rows 4 and 7 listed, an
// edit in grid row 1 concerns item 7. Setting items emits cellChanged, so m_filling must stay on
// until the last cell is written, or each write would come back as an edit.
void Tfm_CardSpecifyPay::fillTimeGrid()
{
    m_filling = true;
    m_timeRows = m_model.TimeItemRows(m_packageId);
    const bool editable = m_model.PackageEditable(m_packageId);
    m_timeGrid->setRowCount(int(m_timeRows.size()));
    for (int r = 0; r < m_timeRows.size(); ++r) {
        const CardSpecifyPayModel::TimeItem &t = m_model.timeItems().at(m_timeRows.at(r));
        m_timeGrid->setItem(r, tcIndex, specifyCell(QString::number(r + 1)));
        m_timeGrid->setItem(r, tcCate, specifyCell(t.itemCateName));
        m_timeGrid->setItem(r, tcName, specifyCell(t.nameShown()));
        m_timeGrid->setItem(r, tcUnit, specifyCell(t.unit));
        m_timeGrid->setItem(r, tcSurplus, specifyCell(specifyAmount(t.timeSurplus)));
        m_timeGrid->setItem(r, tcMoney, specifyCell(specifyAmount(t.moneySurplus)));
        m_timeGrid->setItem(r, tcConsume, specifyCell(specifyAmount(t.consumeTime), editable));
        auto *tick = specifyCell(QString());
        tick->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
        tick->setCheckState(t.consume ? Qt::Checked : Qt::Unchecked);
        m_timeGrid->setItem(r, tcTick, tick);
    }
    m_timeGrid->setEnabled(editable);
    // The normal colour is taken from the dialog's palette and not from the grid's own, which may
    // still carry the read-only tint of the package shown before.
    QPalette palette = m_timeGrid->palette();
    palette.setColor(QPalette::Base, editable ? QWidget::palette().color(QPalette::Base)
                                              : QWidget::palette().color(QPalette::ToolTipBase));
    m_timeGrid->setPalette(palette);
    m_filling = false;
}

// Takes ticks and typed counts; changes in other columns are ignored. Text that is not a number,
// including an empty cell, never reaches the model and is refused with the message for negative
// counts.
void Tfm_CardSpecifyPay::timeCellChanged(int row, int column)
{
    if (m_filling || row < 0 || row >= m_timeRows.size())
        return;
    if (column == tcTick) {
        TickRow(row, m_timeGrid->item(row, tcTick)->checkState() == Qt::Checked);
        return;
    }
    if (column != tcConsume)
        return;
    bool ok = false;
    const double counts = m_timeGrid->item(row, tcConsume)->text().trimmed().toDouble(&ok);
    const QString refusal = ok ? TypeCounts(row, counts) : refuse(specifytext::countsNegative());
    if (!refusal.isEmpty())
        editAgain(m_timeGrid, row, tcConsume);
}

void Tfm_CardSpecifyPay::editAgain(QTableWidget *grid, int row, int column)
{
    // The row stays in edit with what was typed.
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
}

// A refusal skips the refill, so the cell still holds the typed text when timeCellChanged reopens
// it. After a success the whole grid is read again from the model. The row is not checked here and
// must lie within m_timeRows.
QString Tfm_CardSpecifyPay::TypeCounts(int row, double counts)
{
    const QString refusal = refuse(m_model.SetConsumeTime(m_timeRows.at(row), counts));
    if (refusal.isEmpty())
        fillTimeGrid();
    return refusal;
}

// The tick and the count are both shown from the model, so the refill brings the two columns in
// line with what the model made of the tick.
void Tfm_CardSpecifyPay::TickRow(int row, bool on)
{
    m_model.Tick(m_timeRows.at(row), on);
    fillTimeGrid();
}

void Tfm_CardSpecifyPay::showAccount(int accountId)
{
    m_accountId = accountId;
    m_pages->setCurrentIndex(pageAccount);
    {
        // Going back to the first category must not run ChooseCategory, as the buyable list is
        // filled once below.
        const QSignalBlocker block(m_categories);
        m_categories->setCurrentIndex(0);
    }
    // Set directly and not looked up from the list, so the first entry of Categories() has to be
    // the one with id 0 for the box and the list to agree.
    m_category = 0;
    const CardSpecifyPayModel::ExtraAccount *account = m_model.FindAccount(accountId);
    const auto date = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    m_accountInfo->setText(account ? QStringLiteral("账户剩余金额：%1    账户到期日期：%2    账户创建日期：%3")
                                         .arg(specifyAmount(account->moneySurplus), date(account->lifeLimitDate),
                                              date(account->createTime))
                                   : QString());
    fillBuyables();
    fillLines();
}

// Serves both the combo box and direct callers. For a direct call the box is moved with its
// signals blocked, otherwise it would call this method a second time. An index of -1, which an
// empty box reports, is ignored.
void Tfm_CardSpecifyPay::ChooseCategory(int index)
{
    if (index < 0 || index >= m_model.Categories().count())
        return;
    m_category = m_model.Categories().id(index);
    if (m_categories->currentIndex() != index) {
        const QSignalBlocker block(m_categories);
        m_categories->setCurrentIndex(index);
    }
    fillBuyables();
}

void Tfm_CardSpecifyPay::fillBuyables()
{
    m_buyables = m_model.BuyableItems(m_accountId, m_category);
    m_buyGrid->setRowCount(int(m_buyables.size()));
    for (int r = 0; r < m_buyables.size(); ++r) {
        m_buyGrid->setItem(r, 0, specifyCell(m_buyables.at(r).code));
        m_buyGrid->setItem(r, 1, specifyCell(m_buyables.at(r).name));
    }
    // The add button works on the current row, so preselecting the first one lets it act without a
    // click in the list.
    if (!m_buyables.isEmpty())
        m_buyGrid->setCurrentCell(0, 0);
    const CardSpecifyPayModel::ExtraAccount *account = m_model.FindAccount(m_accountId);
    m_buyGrid->setEnabled(!m_buyables.isEmpty());
    // An account that is not found or cannot be used leaves its items visible but the button off.
    m_add->setEnabled(account && account->canUse && !m_buyables.isEmpty());
}

// m_lineRows maps grid rows to indexes in the model's lines(), as m_timeRows does for time items.
// Every accepted change of a line comes through here, which keeps the money column and the
// remaining amount in step with the model.
void Tfm_CardSpecifyPay::fillLines()
{
    m_filling = true;
    m_lineRows = m_model.LineRows(m_accountId);
    m_lineGrid->setRowCount(int(m_lineRows.size()));
    const QColor info = QWidget::palette().color(QPalette::ToolTipBase);
    for (int r = 0; r < m_lineRows.size(); ++r) {
        const CardSpecifyPayModel::ConsumeLine &line = m_model.lines().at(m_lineRows.at(r));
        m_lineGrid->setItem(r, lcName, specifyCell(line.itemName));
        m_lineGrid->setItem(r, lcAmount, specifyCell(specifyAmount(line.amount), true));
        m_lineGrid->setItem(r, lcUnit, specifyCell(line.unit));
        auto *price = specifyCell(specifyAmount(line.price), m_model.PriceEditable());
        // A price that may not be changed gets the same tint as a read-only time grid.
        if (!m_model.PriceEditable())
            price->setBackground(info);
        m_lineGrid->setItem(r, lcPrice, price);
        m_lineGrid->setItem(r, lcMoney, specifyCell(specifyAmount(line.money())));
    }
    m_lineGrid->setEnabled(!m_lineRows.isEmpty());
    m_remove->setEnabled(!m_lineRows.isEmpty());
    m_filling = false;
    m_remaining->setText(specifyAmount(m_model.RemainingAfter(m_accountId)));
}

void Tfm_CardSpecifyPay::lineCellChanged(int row, int column)
{
    if (m_filling || row < 0 || row >= m_lineRows.size() || (column != lcAmount && column != lcPrice))
        return;
    // Unlike the counts, text that is not a number is read as 0 here and passed on for the model
    // to judge.
    const double value = m_lineGrid->item(row, column)->text().trimmed().toDouble();
    const QString refusal = column == lcAmount ? TypeLineAmount(row, value) : TypeLinePrice(row, value);
    if (!refusal.isEmpty())
        editAgain(m_lineGrid, row, column);
}

QString Tfm_CardSpecifyPay::linesEdited(const QString &refusal)
{
    if (refuse(refusal).isEmpty())
        fillLines();
    return refusal;
}

QString Tfm_CardSpecifyPay::TypeLineAmount(int row, double amount)
{
    return linesEdited(m_model.SetLineAmount(m_lineRows.at(row), amount));
}

QString Tfm_CardSpecifyPay::TypeLinePrice(int row, double price)
{
    return linesEdited(m_model.SetLinePrice(m_lineRows.at(row), price));
}

// An invalid row answers an empty text, just like success. On success the new line becomes current
// on its amount cell, ready for typing.
QString Tfm_CardSpecifyPay::AddBuyable(int row)
{
    if (row < 0 || row >= m_buyables.size())
        return {};
    int lineRow = -1;
    const QString refusal = refuse(m_model.AddItem(m_accountId, m_buyables.at(row), &lineRow));
    if (!refusal.isEmpty())
        return refusal;
    fillLines();
    const int shown = int(m_lineRows.indexOf(lineRow));
    if (shown >= 0) {
        m_lineGrid->setCurrentCell(shown, lcAmount);
        m_lineGrid->setFocus();
    }
    return {};
}

QString Tfm_CardSpecifyPay::RemoveLine(int row)
{
    if (row < 0 || row >= m_lineRows.size())
        return {};
    return linesEdited(m_model.RemoveLine(m_lineRows.at(row)));
}

// The tree is rebuilt through the box's toggled signal, so setting the state it already has does
// nothing.
void Tfm_CardSpecifyPay::ShowOldPackages(bool on) { m_oldPackages->setChecked(on); }

void Tfm_CardSpecifyPay::ShowOldAccounts(bool on) { m_oldAccounts->setChecked(on); }

QString Tfm_CardSpecifyPay::ConfirmChoice()
{
    // Leaving the cell posts a count still being typed, so that the model has it before Confirm
    // runs.
    if (m_timeGrid->currentRow() >= 0)
        m_timeGrid->setCurrentCell(-1, -1);
    const QString refusal = refuse(m_model.Confirm(m_packageId));
    if (refusal.isEmpty())
        accept();
    return refusal;
}

} // namespace quellix
