/*
 * Shows one code list as a two-level tree and reports selection changes to its owner. LoadTree
 * fills the tree from the store, and m_loaded keeps the hook and the selection query quiet until
 * that is done.
 */
#include "items/ui/TFram_BaseDataTree.h"

#include "core/gui/TTreeNodeData.h"
#include "core/gui/UPublicKWGui.h"
#include "items/BaseDataStore.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

TFram_BaseDataTree::TFram_BaseDataTree(BaseDataStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    tvTree = new QTreeWidget(this);
    tvTree->setHeaderHidden(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tvTree);
    // Clearing or filling the tree can move the current item too; the flag keeps such changes from
    // the owner, who then hears of changes made after loading.
    connect(tvTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (m_loaded && OnChange)
            OnChange(tvTree, node);
    });
}

void TFram_BaseDataTree::LoadTree(int rootId)
{
    // Lowered first, so that a reload is as silent as the first load.
    m_loaded = false;
    tvTree->clear();
    auto *top = new QTreeWidgetItem(tvTree, {m_store.RowName(rootId)});
    // The root row carries its own id, so selecting it answers rootId and not 0.
    UPublicKWGui::SetTreeNodeData(top, TTreeNodeData{rootId, QString(), QString(), 0});
    for (const auto &e : m_store.Entries(rootId, false)) {
        auto *node = new QTreeWidgetItem(top, {e.name});
        UPublicKWGui::SetTreeNodeData(node, TTreeNodeData{e.id, e.code, QString(), 0});
    }
    top->setExpanded(true);
    m_loaded = true;
}

int TFram_BaseDataTree::SelectedNodeData() const
{
    return m_loaded ? UPublicKWGui::GetTreeNodeID(tvTree->currentItem()) : 0;
}

} // namespace quellix
