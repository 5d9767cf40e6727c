#pragma once

#include "core/data/MemTable.h"

#include <QWidget>

#include <array>

class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace quellix {

class MemTableModel;
class TDM_SMSSendQueue;

// The category tree and the list of one category's reminder SMS still to
// send today, over a table of the frame's own.
class TFram_SMSSendQueue : public QWidget
{
    Q_OBJECT

public:
    explicit TFram_SMSSendQueue(TDM_SMSSendQueue &queue, QWidget *parent = nullptr);

    // Builds the tree and selects the first category with unsent SMS.
    void Init();
    bool Ready() const { return m_ready; }
    void RefreshNodeTexts();
    // Empties the list and builds the selected category's.
    void LoadSelectedList();
    int SelectedCategory() const;
    void SelectNode(int index);
    int NodeCount() const;
    int TotalUnsent() const { return m_total; }

    MemTable &dxMD_SMSSendQueue() { return m_table; }
    QTreeWidget *Tree() const { return m_tree; }
    QTableView *Grid() const { return m_grid; }

private:
    TDM_SMSSendQueue &m_queue;
    MemTable m_table;
    MemTableModel *m_model;
    QTreeWidget *m_tree;
    QTableView *m_grid;
    std::array<int, 8> m_counts{};
    int m_total = 0;
    bool m_ready = false;
};

} // namespace quellix
