#pragma once

#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace quellix {

class BaseDataStore;

// One code-tree list as a tree (the root row and its active entries), for
// forms that filter by it, such as the employees by job. Until LoadTree it
// answers nothing and passes no change on.
class TFram_BaseDataTree : public QWidget
{
    Q_OBJECT

public:
    explicit TFram_BaseDataTree(BaseDataStore &store, QWidget *parent = nullptr);

    void LoadTree(int rootId);
    // The selected node's row id; 0 when none or not loaded.
    int SelectedNodeData() const;
    bool Loaded() const { return m_loaded; }

    // The owner's change handler, called with the control and the node.
    Hook<void(QObject *sender, QTreeWidgetItem *node)> OnChange{"TFram_BaseDataTree::OnChange"};

    QTreeWidget *tvTree = nullptr;

private:
    BaseDataStore &m_store;
    bool m_loaded = false;
};

} // namespace quellix
