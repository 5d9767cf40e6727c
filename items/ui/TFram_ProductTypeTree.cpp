/*
 * Shows the categories of services or products as a tree and turns the selected one into a filter
 * for the item list. The owner calls Init first, then usually reacts to OnClick by reading
 * SelectedCategoryId or FilterText.
 */
#include "items/ui/TFram_ProductTypeTree.h"

#include "core/gui/TTreeNodeData.h"
#include "core/gui/UPublicKWGui.h"
#include "items/BaseDataStore.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

TFram_ProductTypeTree::TFram_ProductTypeTree(BaseDataStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    tvTree = new QTreeWidget(this);
    tvTree->setHeaderHidden(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tvTree);
    // itemClicked comes from the mouse alone; moving through the tree by keyboard or by code does
    // not reach the owner this way.
    connect(tvTree, &QTreeWidget::itemClicked, this, [this] {
        if (m_ready && OnClick)
            OnClick(tvTree);
    });
}

void TFram_ProductTypeTree::Init(int mode)
{
    tvTree->clear();
    // The top node gets no node data, unlike the categories below it, and so answers 0 as its id.
    auto *top = new QTreeWidgetItem(tvTree, {QStringLiteral("分类")});
    const QString list = mode == 0 ? QStringLiteral("服务项目分类") : QStringLiteral("产品项目分类");
    for (const BaseDataStore::Entry &e : m_store.EntriesOfTopName(list)) {
        auto *node = new QTreeWidgetItem(top, {e.name});
        UPublicKWGui::SetTreeNodeData(node, TTreeNodeData{e.id, e.code, QString(), 0});
    }
    top->setExpanded(true);
    m_ready = true;
}

void TFram_ProductTypeTree::SelectFirst()
{
    // Before Init the tree is empty and there is nothing to select.
    if (!tvTree->topLevelItemCount())
        return;
    tvTree->setCurrentItem(tvTree->topLevelItem(0));
    // Setting the current item emits no itemClicked, so the hook is called directly.
    if (m_ready && OnClick)
        OnClick(tvTree);
}

int TFram_ProductTypeTree::SelectedCategoryId() const
{
    if (!m_ready)
        return 0;
    return UPublicKWGui::GetTreeNodeID(tvTree->currentItem());
}

// With category 12 selected this gives "ItemType=12"; with the top node selected it gives
// "ItemType=0", not an empty text.
QString TFram_ProductTypeTree::FilterText() const
{
    if (!m_ready)
        return QString();
    // A number needs no escaping; the name keeps its case for the reader.
    return QStringLiteral("ItemType=") + QString::number(SelectedCategoryId());
}

} // namespace quellix
