#pragma once

#include <QWidget>

#include <memory>

class QPushButton;
class QTableView;

namespace quellix {

class MemTable;
class MemTableModel;
class SvrItemOperateStore;

// The service steps of one item inside the item editor: the steps stay in
// the frame until the editor saves the item, then go together.
class TFram_SvrItemOperate : public QWidget
{
    Q_OBJECT

public:
    TFram_SvrItemOperate(SvrItemOperateStore &store, QWidget *parent = nullptr);
    ~TFram_SvrItemOperate() override;

    // Loads the item's steps (0: a new item) and enables the buttons.
    void SetItem(int itemId);
    // Writes the pending steps for the item; an id of 0 or less writes nothing.
    void SaveForItem(int itemId);
    void AppendStep();
    void DeleteStep();
    MemTable &Steps() { return *m_steps; }

    QTableView *grdSteps = nullptr;
    QPushButton *btnAppend = nullptr;
    QPushButton *btnDelete = nullptr;

private:
    SvrItemOperateStore &m_store;
    std::unique_ptr<MemTable> m_steps;
    MemTableModel *m_model = nullptr;
};

} // namespace quellix
