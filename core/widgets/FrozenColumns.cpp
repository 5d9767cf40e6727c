/*
 * Keeps the first columns of a table in sight by laying a second table view over the grid's left
 * edge. Both views share one model and one selection model, so data and picked rows agree by
 * themselves; sizes, hidden columns and the scroll position have to be copied. Signals of the grid
 * and its model lead to Follow, which copies column and row sizes, or to Place, which only sets
 * the geometry and the scroll position. Clicks, sorting and custom menu requests on the frozen
 * part are passed back to the grid.
 */
#include "core/widgets/FrozenColumns.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace quellix {

// One grid has one helper: a second call finds the existing child and only changes its count.
FrozenColumns *FrozenColumns::Attach(QTableView *grid, int count)
{
    auto *frozen = grid->findChild<FrozenColumns *>(QString(), Qt::FindDirectChildrenOnly);
    if (!frozen)
        frozen = new FrozenColumns(grid);
    frozen->SetCount(count);
    return frozen;
}

FrozenColumns::FrozenColumns(QTableView *grid) : QObject(grid), m_grid(grid), m_gridObject(grid) {}

// While a widget is torn down, its metaObject() reports a base class as soon as the QTableView
// destructor has run, so inherits() turns false. Signals that still arrive then are stopped by
// this test before a table method is called on a half-destroyed view.
bool FrozenColumns::alive() const
{
    const auto isTable = [](const QObject *o) { return o && o->metaObject()->inherits(&QTableView::staticMetaObject); };
    return isTable(m_gridObject) && (!m_view || isTable(m_viewObject));
}

void FrozenColumns::SetCount(int count)
{
    // The view is made on the first count above 0; a later 0 only hides it, and a negative count
    // is taken as 0.
    m_count = std::max(0, count);
    if (m_count > 0 && !m_view)
        makeView();
    Follow();
}

void FrozenColumns::makeView()
{
    // Model, selection model and looks are taken over once, so the grid needs its model before the
    // first count above 0.
    m_view = new QTableView(m_grid);
    m_viewObject = m_view;
    m_view->setObjectName(m_grid->objectName() + QStringLiteral("_Frozen"));
    m_view->setModel(m_grid->model());
    // Must follow setModel, which gives the view a selection model of its own.
    m_view->setSelectionModel(m_grid->selectionModel());
    m_view->setItemDelegate(m_grid->itemDelegate());
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(m_grid->selectionBehavior());
    m_view->setSelectionMode(m_grid->selectionMode());
    m_view->setWordWrap(m_grid->wordWrap());
    m_view->setFont(m_grid->font());
    m_view->setPalette(m_grid->palette());
    m_view->setStyleSheet(m_grid->styleSheet());
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setDefaultAlignment(m_grid->horizontalHeader()->defaultAlignment());
    m_view->horizontalHeader()->setHidden(m_grid->horizontalHeader()->isHidden());
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bars exchange plain values, which count rows or pixels depending on this mode, so
    // both views need the same one.
    m_view->setVerticalScrollMode(m_grid->verticalScrollMode());
    m_view->setFrameShape(QFrame::NoFrame);
    m_grid->viewport()->stackUnder(m_view);

    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < m_count && alive()) {
            // A column being hidden is first sized to nothing, then marked.
            m_view->setColumnHidden(column, size == 0 || m_grid->isColumnHidden(column));
            if (size > 0)
                m_view->setColumnWidth(column, size);
            Place();
            followLater();
        }
    });
    connect(m_grid->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) {
                if (alive())
                    m_view->setRowHeight(row, size);
            });
    // A column hidden or shown tells no size of its own: the header's
    // geometry changes.
    connect(m_grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, &FrozenColumns::followLater);
    connect(m_grid->verticalHeader(), &QHeaderView::geometriesChanged, this, &FrozenColumns::Place);
    // The two bars drive each other. This ends by itself, because setValue emits nothing when the
    // value stays the same.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_grid->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_grid->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_grid->verticalScrollBar(), &QAbstractSlider::rangeChanged, this, &FrozenColumns::Place);
    // The frozen view lays its rows out after the grid: a position it could
    // not take before is taken once its range allows.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::rangeChanged, this,
            [this] {
                if (alive())
                    m_view->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
            });
    // Rows and columns come and go in the model: the frozen part follows
    // once the grid has laid them out.
    QAbstractItemModel *model = m_grid->model();
    connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumns::followLater);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenColumns::followLater);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FrozenColumns::followLater);
    connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumns::followLater);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &FrozenColumns::followLater);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &FrozenColumns::followLater);

    // A click on a frozen title sorts as one on the grid's own would.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!alive())
            return;
        if (!m_grid->isSortingEnabled()) {
            // A form that orders its rows itself hears the grid's header.
            emit m_grid->horizontalHeader()->sectionClicked(column);
            return;
        }
        const QHeaderView *header = m_grid->horizontalHeader();
        // A click on the column already sorted ascending turns it to descending; any other click
        // starts ascending.
        const Qt::SortOrder order = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_grid->sortByColumn(column, order);
    });
    // What a form does on a row of its grid, it does on the frozen cells.
    connect(m_view, &QAbstractItemView::clicked, m_grid, &QAbstractItemView::clicked);
    connect(m_view, &QAbstractItemView::doubleClicked, m_grid, &QAbstractItemView::doubleClicked);
    connect(m_view, &QAbstractItemView::activated, m_grid, &QAbstractItemView::activated);
    m_view->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view || !alive())
        return false;
    if (watched == m_grid) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Place();
        return false;
    }
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Picking a frozen cell makes it current in the shared selection model, and the grid
            // may scroll sideways to show it. The old position is put back once the press has been
            // handled; exchange leaves -1, so of two queued timers the second does nothing.
            m_scrollAtPress = m_grid->horizontalScrollBar()->value();
            // The grid keeps the keyboard: arrows move on from the picked row.
            m_grid->setFocus(Qt::MouseFocusReason);
            QTimer::singleShot(0, this, [this] {
                if (m_scrollAtPress >= 0 && alive())
                    m_grid->horizontalScrollBar()->setValue(std::exchange(m_scrollAtPress, -1));
            });
            break;
        case QEvent::ContextMenu:
            if (m_grid->contextMenuPolicy() == Qt::CustomContextMenu) {
                // The grid's signal carries viewport coordinates, so the global point is mapped to
                // the grid's viewport and not to the frozen one.
                const QPoint at = m_grid->viewport()->mapFromGlobal(static_cast<QContextMenuEvent *>(event)->globalPos());
                emit m_grid->customContextMenuRequested(at);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// Several changes before the event loop runs again lead to one Follow. The flag is dropped before
// the call, so that a change arising inside it can queue another.
void FrozenColumns::followLater()
{
    if (m_followQueued)
        return;
    m_followQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_followQueued = false;
        Follow();
    });
}

void FrozenColumns::Follow()
{
    if (!m_view || !alive())
        return;
    m_view->setVisible(m_count > 0);
    if (m_count == 0)
        return;
    const QAbstractItemModel *model = m_grid->model();
    const int columns = model ? model->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        m_view->setColumnHidden(c, c >= m_count || m_grid->isColumnHidden(c));
        if (c < m_count)
            m_view->setColumnWidth(c, m_grid->columnWidth(c));
    }
    // Set before the single rows, because a new default resizes rows and would undo heights copied
    // earlier.
    m_view->verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    const int rows = model ? model->rowCount() : 0;
    // Goes through every row, so the cost grows with the model; the comparison saves a resize for
    // rows that already agree.
    for (int r = 0; r < rows; ++r)
        if (m_view->rowHeight(r) != m_grid->rowHeight(r))
            m_view->setRowHeight(r, m_grid->rowHeight(r));
    Place();
}

void FrozenColumns::Place()
{
    if (!m_view || m_count == 0 || !alive())
        return;
    const int columns = m_grid->model() ? std::min(m_count, m_grid->model()->columnCount()) : 0;
    int width = 0;
    // Hidden columns add nothing: with a count of 3, outer widths of 80 and 120 and the middle one
    // hidden, the sum is 200, and a shown grid adds 1 for its line.
    for (int c = 0; c < columns; ++c)
        if (!m_grid->isColumnHidden(c))
            width += m_grid->columnWidth(c);
    const QHeaderView *header = m_grid->horizontalHeader();
    const int headerHeight = header->isHidden() ? 0 : header->height();
    m_view->horizontalHeader()->setFixedHeight(headerHeight);
    const int frame = m_grid->frameWidth();
    const QHeaderView *rowHeader = m_grid->verticalHeader();
    // Starts right of the row header when that shows, and ends with the grid's viewport, which
    // leaves a horizontal scroll bar uncovered.
    m_view->setGeometry(rowHeader->isHidden() ? frame : rowHeader->width() + frame, frame,
                        width + (m_grid->showGrid() ? 1 : 0), m_grid->viewport()->height() + headerHeight);
    // Comes last, since the new height changes the range the scroll bar accepts.
    m_view->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
}

} // namespace quellix
