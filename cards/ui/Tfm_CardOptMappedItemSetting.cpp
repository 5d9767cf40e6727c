/*
 * Shows one grid row per card type and lets the user pick the item that opening a card and making
 * a deposit map to. A pick travels from the cell's combo through the delegate to PickMappedItem,
 * which writes it to the store and then reloads the rows, so the cells show what is stored and not
 * what was clicked. The category combo only decides which items are offered; changing it leaves
 * the mappings alone. Rows and m_cardTypeIds share one index, so sorting or moving grid rows would
 * send picks to the wrong card type.
 */
#include "Tfm_CardOptMappedItemSetting.h"

#include "cards/CardStores.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The delegate derives the operation from the column number, so these two must stay in step with
// the order of the header titles.
constexpr int kOpenCardColumn = 2;
constexpr int kDepositColumn = 3;

// The pick list of an item cell: the dialog's entries in a combo; a pick is
// handed to the dialog, which writes it and shows the result.
class MappedItemDelegate : public QStyledItemDelegate
{
public:
    MappedItemDelegate(Tfm_CardOptMappedItemSetting *dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        // The entries are read each time a cell is opened, so a change of category takes effect
        // with the next editor and needs no new delegate.
        for (const auto &[text, id] : m_dialog->PickEntries())
            combo->addItem(text, id);
        return combo;
    }
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    // The model is left untouched: the cell text comes from the reload in PickMappedItem, which
    // also covers a write the store refused.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        if (combo->currentIndex() < 0)
            return;
        // Anything but column 2 counts as a deposit, which holds because the delegate is installed
        // on columns 2 and 3 only.
        const auto operation =
            index.column() == kOpenCardColumn ? CardOptMappedItems::OpenCard : CardOptMappedItems::Deposit;
        m_dialog->PickMappedItem(index.row(), operation, combo->currentData().toInt());
    }

private:
    Tfm_CardOptMappedItemSetting *m_dialog;
};

} // namespace

Tfm_CardOptMappedItemSetting::Tfm_CardOptMappedItemSetting(const CardTypeServices &services, int itemCate,
                                                           QWidget *parent)
    : QDialog(parent), m_s(services), m_store(services.stores.MappedItems())
{
    setObjectName(QStringLiteral("fmCardOptMappedItemSetting"));
    setWindowTitle(QStringLiteral("办卡、充值映射为服务项目设置"));
    auto *menu = new QMenuBar(this);
    QMenu *special = menu->addMenu(QStringLiteral("特别操作"));
    connect(special->addAction(QStringLiteral("初始化映射项目设置")), &QAction::triggered, this,
            &Tfm_CardOptMappedItemSetting::InitMappings);

    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cmbItemCate"));
    // Id 0 stands for no category; rebuildPickList tests for it and SelectedItemCate returns it to
    // the caller.
    m_category->addItem(QStringLiteral("未选择项目分类"), 0);
    PickList categories;
    m_s.dao.GetItemCategoryList(categories, 3, true);
    for (int i = 0; i < categories.count(); ++i)
        m_category->addItem(categories.text(i), categories.id(i));
    // findData gives -1 when the remembered category is not in the list, and the combo then falls
    // back to the first entry, id 0.
    const int preselected = m_category->findData(itemCate);
    m_category->setCurrentIndex(preselected < 0 ? 0 : preselected);

    const QStringList cardTypes = m_s.server.CardTypeParamList();
    m_grid = new QTableWidget(int(cardTypes.size()), 4, this);
    m_grid->setObjectName(QStringLiteral("gridMapping"));
    // The band "项目映射" above its two columns.
    QStringList titles{QStringLiteral("序号"), QStringLiteral("会员卡类型"), QStringLiteral("项目映射|办卡项目"),
                       QStringLiteral("项目映射|充值项目")};
    // The plain header has no banded titles, so the bar becomes a line break and each title shows
    // the band name above the column name.
    for (QString &title : titles)
        title.replace(QLatin1Char('|'), QLatin1Char('\n'));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setColumnWidth(2, 180);
    m_grid->setColumnWidth(3, 180);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed);
    // The view does not own its delegates; their parent is the dialog, which deletes them.
    m_grid->setItemDelegateForColumn(kOpenCardColumn, new MappedItemDelegate(this));
    m_grid->setItemDelegateForColumn(kDepositColumn, new MappedItemDelegate(this));
    for (int row = 0; row < cardTypes.size(); ++row) {
        const QString &entry = cardTypes[row];
        // Ids are appended in row order, so m_cardTypeIds[row] is the card type of that grid row;
        // showMappings and PickMappedItem depend on it.
        m_cardTypeIds << Tvx_StrTools::GetParamValue(entry, QStringLiteral("intID")).toInt();
        const QString code = Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrCode"));
        const QString name = Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrName"));
        auto *number = new QTableWidgetItem(QString::number(row + 1));
        // The number and type cells lose the editable flag, while the two mapping cells keep the
        // default flags so that their combo can open.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        auto *type = new QTableWidgetItem(code.isEmpty() ? name : code + QLatin1Char(':') + name);
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, 0, number);
        m_grid->setItem(row, 1, type);
        // Empty items are needed here because showMappings calls setText on item() without a null
        // check.
        m_grid->setItem(row, kOpenCardColumn, new QTableWidgetItem);
        m_grid->setItem(row, kDepositColumn, new QTableWidgetItem);
    }
    m_count = new QLabel(QStringLiteral("卡类型数：%1").arg(cardTypes.size()), this);
    m_count->setObjectName(QStringLiteral("lblCount"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择映射项目所在分类"), this));
    top->addWidget(m_category, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_count);
    resize(720, 460);

    // Connected after the preselection above, which therefore triggers nothing; the explicit
    // rebuildPickList below fills the first pick list.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { rebuildPickList(); });
    // Names are read once, before showMappings needs them, and without regard to the category, so
    // a mapped item outside the chosen category can still be named.
    m_itemNames = m_store.ServiceItemNames();
    rebuildPickList();
    showMappings();
}

void Tfm_CardOptMappedItemSetting::ShowCardOptMappedItemSetting(const CardTypeServices &services, int &itemCate,
                                                                QWidget *parent)
{
    Tfm_CardOptMappedItemSetting dialog(services, itemCate, parent);
    dialog.exec();
    // Written back however the dialog was closed, since the choice of category is independent of
    // the exec result.
    itemCate = dialog.SelectedItemCate();
}

int Tfm_CardOptMappedItemSetting::SelectedItemCate() const { return m_category->currentData().toInt(); }

// An unknown id selects the first entry. If the index changes, the combo's signal rebuilds the
// pick list.
void Tfm_CardOptMappedItemSetting::SelectItemCate(int categoryId)
{
    const int index = m_category->findData(categoryId);
    m_category->setCurrentIndex(index < 0 ? 0 : index);
}

void Tfm_CardOptMappedItemSetting::rebuildPickList()
{
    // This entry is offered under every category. Its id 0 goes to the store like an item id, and
    // showMappings renders 0 as an empty cell.
    m_pick = {{QStringLiteral("* 不映射项目"), 0}};
    const int category = SelectedItemCate();
    // Without a category the list ends here, so the cells offer no item at all.
    if (category == 0)
        return;
    PickList items;
    m_s.dao.GetActiveItemList(items, category, false);
    for (int i = 0; i < items.count(); ++i)
        m_pick.append({items.text(i), items.id(i)});
}

void Tfm_CardOptMappedItemSetting::showMappings()
{
    const QHash<int, CardOptMappedItems::Mapping> mappings = m_store.Load();
    for (int row = 0; row < m_cardTypeIds.size(); ++row) {
        // A card type with no stored entry gets a default Mapping from value().
        const CardOptMappedItems::Mapping m = mappings.value(m_cardTypeIds[row]);
        // Id 0 gives an empty cell, and so does an id missing from m_itemNames, because value()
        // then returns an empty string.
        m_grid->item(row, kOpenCardColumn)->setText(m.openCardItem ? m_itemNames.value(m.openCardItem) : QString());
        m_grid->item(row, kDepositColumn)->setText(m.depositItem ? m_itemNames.value(m.depositItem) : QString());
    }
}

void Tfm_CardOptMappedItemSetting::PickMappedItem(int row, CardOptMappedItems::Operation operation, int itemId)
{
    // A row outside the id list is ignored without a message.
    if (row < 0 || row >= m_cardTypeIds.size())
        return;
    try {
        m_store.SetMappedItem(m_cardTypeIds[row], operation, itemId);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    // Runs after a failed write as well, so the cell returns to the stored mapping.
    showMappings();
}

void Tfm_CardOptMappedItemSetting::InitMappings()
{
    // Clearing touches the mappings of all card types, so any answer other than Yes leaves before
    // the store is called.
    if (MessageService::question(QStringLiteral("本操作将清除现有的所有办卡、充值与项目的映射设置，确定是否进行该操作 ?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    try {
        m_store.ClearAll();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        // Leaves here so that a failed clearing is not followed by the success message.
        return;
    }
    showMappings();
    MessageService::information(QStringLiteral("全部项目映射设置已被清除"), MessageService::hintCaption(), this);
}

} // namespace quellix
