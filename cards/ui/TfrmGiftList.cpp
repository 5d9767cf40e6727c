/*
 * Lists the active gifts in a sortable grid, either to manage them or to pick one. Each row
 * carries its gift's id, which CurrentID reads and the edit, delete and pick paths rely on. After
 * an add, edit or delete, LoadList reads the catalogue again and restores a selection. SelectGift
 * runs the list and returns the picked id, or 0.
 */
#include "TfrmGiftList.h"

#include "TfrmGiftInfo.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

TfrmGiftList::TfrmGiftList(GiftCatalogue &catalogue, int mode, QWidget *parent)
    : TfListFormBase(parent), m_catalogue(catalogue), m_mode(mode)
{
    setObjectName(QStringLiteral("frmGiftList"));
    setWindowTitle(QStringLiteral("礼品管理"));
    // The editor is a replaceable function: it takes a gift id, or 0 for a new gift, and returns
    // the saved id, or 0 when nothing was saved.
    EditGift = [this](int giftId) { return TfrmGiftInfo::EditGift(m_catalogue, giftId, this); };
    QMenu *menu = addListMenu(QStringLiteral("操作(&O)"));
    addCommand(menu, QStringLiteral("新增(&N)"), QStringLiteral("新增"), [this] { btnAddClick(); }, true);
    addCommand(menu, QStringLiteral("修改(&E)"), QStringLiteral("修改"), [this] { btnEditClick(); }, true);
    addCommand(menu, QStringLiteral("删除(&D)"), QStringLiteral("删除"), [this] { btnDeleteClick(); }, true);
    addExitCommand(menu, QStringLiteral("退出(&X)"), QStringLiteral("退出"));
    // The catalogue is worked from its tool bar alone; picking a gift shows
    // neither bar.
    listMenuBar()->hide();
    listToolBar()->setObjectName(QStringLiteral("ToolBar"));
    listToolBar()->setVisible(mode == Manage);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("grdGift"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("礼品名称"), QStringLiteral("兑换积分"), QStringLiteral("库存量")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 200);
    // A title click sorts by that column, ascending first.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView *header = m_grid->horizontalHeader();
        // Only a click on the column already sorted ascending turns it to descending. Clicking
        // price three times gives ascending, descending, ascending; clicking another title starts
        // at ascending again.
        const bool ascending = !(header->isSortIndicatorShown() && header->sortIndicatorSection() == column
                                 && header->sortIndicatorOrder() == Qt::AscendingOrder);
        const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        // Sorted once per click instead of with automatic sorting switched on, so rows do not move
        // while LoadList is filling them.
        m_grid->sortItems(column, order);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { gridActivated(); });

    QVBoxLayout *layout = layOutList();
    layout->addWidget(m_grid, 1);
    resize(480, 400);
    // Comes last because it fills the grid created above.
    LoadList();
}

QWidget *TfrmGiftList::ToolBar() const { return listToolBar(); }

// Catches only Exception and shows its text; other types pass through.
void TfrmGiftList::runGuarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
}

int TfrmGiftList::SelectGift(GiftCatalogue &catalogue, int mode, QWidget *parent)
{
    TfrmGiftList list(catalogue, mode, parent);
    // The id is read from the grid after exec returns, while the list object still exists.
    return list.exec() == QDialog::Accepted ? list.CurrentID() : 0;
}

void TfrmGiftList::LoadList(int goToId)
{
    m_gifts = m_catalogue.ActiveGifts();
    m_grid->setRowCount(int(m_gifts.size()));
    for (int r = 0; r < m_gifts.size(); ++r) {
        const GiftCatalogue::Gift &g = m_gifts.at(r);
        auto *name = new QTableWidgetItem(g.name);
        // Stored on the name cell so that the id moves with its row when the grid is sorted.
        name->setData(Qt::UserRole, g.id);
        m_grid->setItem(r, 0, name);
        auto *price = new QTableWidgetItem;
        // Stored as a number, not as text, so sorting puts 9 before 10; as text, 10 would come
        // first.
        price->setData(Qt::DisplayRole, g.centPrice);
        m_grid->setItem(r, 1, price);
        auto *stock = new QTableWidgetItem;
        stock->setData(Qt::DisplayRole, g.stock);
        m_grid->setItem(r, 2, stock);
    }
    // Rows may have moved with the sort: find the gift by its id.
    int goTo = 0;
    // An id that is not found, including the default 0, leaves the target at the first row.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, 0)->data(Qt::UserRole).toInt() == goToId)
            goTo = r;
    if (!m_gifts.isEmpty())
        m_grid->selectRow(goTo);
}

// Gives 0 when no row is current, which callers treat as no gift.
int TfrmGiftList::CurrentID() const
{
    const int row = m_grid->currentRow();
    QTableWidgetItem *item = row >= 0 ? m_grid->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TfrmGiftList::btnAddClick()
{
    // A cancelled editor returns 0, and the list is then left as it is.
    const int id = EditGift(0);
    if (id > 0)
        LoadList(id);
}

void TfrmGiftList::btnEditClick()
{
    const int id = CurrentID();
    if (id <= 0)
        return;
    // Reloading with the same id keeps the edited gift selected, even if its row has changed.
    if (EditGift(id) > 0)
        LoadList(id);
}

void TfrmGiftList::btnDeleteClick()
{
    const int id = CurrentID();
    if (id <= 0)
        return;
    // Whether the gift has been used is looked up first, because the wording of the question
    // depends on it.
    if (MessageService::question(GiftCatalogue::DeleteQuestion(m_catalogue.IsUsed(id)), QStringLiteral("删除礼品"),
                                 MessageService::Buttons::OkCancel, this)
        != MessageService::Answer::Ok)
        return;
    m_catalogue.Delete(id);
    // The deleted id can no longer be selected, so the reload goes to the first row.
    LoadList();
}

void TfrmGiftList::gridActivated()
{
    // A double click edits the gift when managing. When picking, it accepts the dialog if a gift
    // is current and rejects it otherwise, so SelectGift returns 0.
    if (m_mode == Manage) {
        btnEditClick();
        return;
    }
    if (CurrentID() > 0)
        accept();
    else
        reject();
}

} // namespace quellix
