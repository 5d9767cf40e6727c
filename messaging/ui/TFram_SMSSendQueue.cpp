/*
 * Shows the reminder SMS still unsent as a category tree beside a grid. The constructor only
 * builds the widgets; Init() then fills the tree, takes the counts and picks a node, and no rows
 * are fetched until LoadSelectedList() runs, after a click in the tree or on a caller's request.
 * Rows go from TDM_SMSSendQueue into m_table and reach the grid through MemTableModel and a
 * row-numbering proxy. The grid's current row drives the cursor of m_table, so both stand on the
 * same record.
 */
#include "TFram_SMSSendQueue.h"

#include "core/data/MemTableModel.h"
#include "core/gui/PickListDelegate.h"
#include "messaging/TDM_SMSSendQueue.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A node keeps its category number and its plain name under these roles, because its visible text
// may have a count appended and can't be read back as the name.
constexpr int SMSCategoryRole = Qt::UserRole + 1;
constexpr int SMSCategoryNameRole = Qt::UserRole + 2;

// Numbers the rows in the vertical header ("序号").
class RowNumberProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return section + 1;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

TFram_SMSSendQueue::TFram_SMSSendQueue(TDM_SMSSendQueue &queue, QWidget *parent) : QWidget(parent), m_queue(queue)
{
    // The fields come first: the column set-up further down looks its columns up by field name.
    TDM_SMSSendQueue::DefineQueueFields(m_table);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *group = new QGroupBox(QStringLiteral("分类"), splitter);
    auto *groupLayout = new QVBoxLayout(group);
    m_tree = new QTreeWidget(group);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groupLayout->addWidget(m_tree);

    m_grid = new QTableView(splitter);
    m_model = new MemTableModel(&m_table, this);
    auto *proxy = new RowNumberProxy(this);
    proxy->setSourceModel(m_model);
    m_grid->setModel(proxy);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnHidden(m_model->columnOfField(QStringLiteral("intID")), true);
    m_grid->setColumnHidden(m_model->columnOfField(QStringLiteral("dtmSendTime")), true);
    m_grid->setColumnWidth(m_model->columnOfField(QStringLiteral("intCategory")), 110);
    m_grid->setColumnWidth(m_model->columnOfField(QStringLiteral("vhrSMSTel")), 110);
    splitter->addWidget(group);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 530});
    layout->addWidget(splitter);

    // Connected after setModel(), which gives the view a new selection model. The identity proxy
    // keeps row numbers, so current.row() is also the record's position in m_table.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_table.moveTo(current.row());
            });
    // Selecting a node from code doesn't raise itemClicked, so Init() and SelectNode() leave the
    // list as it was; their caller follows with LoadSelectedList().
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] {
        if (m_ready)
            LoadSelectedList();
    });
}

void TFram_SMSSendQueue::Init()
{
    m_counts.fill(0);
    m_total = 0;
    m_tree->clear();
    QStringList categories;
    TDM_SMSSendQueue::GetAutoCategories(categories);
    auto *pick = new PickListDelegate(m_grid);
    for (const QString &c : std::as_const(categories)) {
        const QString name = TDM_SMSSendQueue::GetCategoryName(c.toInt());
        auto *node = new QTreeWidgetItem(m_tree, QStringList{name});
        node->setData(0, SMSCategoryRole, c.toInt());
        node->setData(0, SMSCategoryNameRole, name);
        pick->add(name, c);
    }
    m_grid->setItemDelegateForColumn(m_model->columnOfField(QStringLiteral("intCategory")), pick);
    // Has to precede the search below, which reads m_counts; right after the fill at the top every
    // count is zero.
    RefreshNodeTexts();
    // With counts 0, 0, 4 down the tree the loop stops at index 2; with nothing unsent the first
    // node is taken.
    int first = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_counts[std::size_t(m_tree->topLevelItem(i)->data(0, SMSCategoryRole).toInt())] > 0) {
            first = i;
            break;
        }
    SelectNode(first);
    m_ready = true;
}

void TFram_SMSSendQueue::RefreshNodeTexts()
{
    m_total = 0;
    // The category number is itself the index, so slot 0 stays zero and the tree's categories must
    // fit the array's 0 to 7. m_total adds up all seven, whether or not a category has a node.
    for (int c = 1; c <= 7; ++c) {
        m_counts[std::size_t(c)] = m_queue.GetUnsentCount(c);
        m_total += m_counts[std::size_t(c)];
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = m_tree->topLevelItem(i);
        const int count = m_counts[std::size_t(node->data(0, SMSCategoryRole).toInt())];
        // Starting from the stored name keeps repeated refreshes from piling up suffixes: a count
        // of 3 gives "name(3)", and 0 brings the bare name back.
        const QString name = node->data(0, SMSCategoryNameRole).toString();
        node->setText(0, count > 0 ? QStringLiteral("%1(%2)").arg(name).arg(count) : name);
    }
}

// Returns 0 while no node is current, which LoadSelectedList() takes as "leave the list empty".
int TFram_SMSSendQueue::SelectedCategory() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, SMSCategoryRole).toInt() : 0;
}

void TFram_SMSSendQueue::SelectNode(int index)
{
    if (index >= 0 && index < m_tree->topLevelItemCount())
        m_tree->setCurrentItem(m_tree->topLevelItem(index));
}

int TFram_SMSSendQueue::NodeCount() const { return m_tree->topLevelItemCount(); }

void TFram_SMSSendQueue::LoadSelectedList()
{
    m_table.emptyTable();
    const int category = SelectedCategory();
    if (category > 0)
        m_queue.BuildCategoryList(category, m_table);
    // Selecting the row also makes it current, so the handler from the constructor puts m_table on
    // its first record.
    if (!m_table.isEmpty())
        m_grid->selectRow(0);
}

} // namespace quellix
