#pragma once

#include "StaffForms.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QTableView;

namespace quellix {

class MemTable;
class MemTableModel;
class WageItemStore;

// "工资项目设置": the shop's wage items, active or (while "显示禁用项目" is
// ticked) stopped ones alone, with the entry to their editor. Items are
// stopped and started again, never deleted.
class TfrmWageItemList : public QDialog
{
    Q_OBJECT
public:
    TfrmWageItemList(const StaffServices &services, QWidget *parent = nullptr);
    ~TfrmWageItemList() override;

    void Prepare();
    void SetReadOnly(bool readOnly);
    void mnuNewClick();
    void mnuEditClick();
    void mnuStopUsingClick();
    void mnuShowStopClick(bool showStopped);

    int CurrentItemId() const;
    MemTable &List() { return *m_list; }

    QTableView *grdItems = nullptr;
    QAction *actNew = nullptr;
    QAction *actEdit = nullptr;
    QAction *actStop = nullptr;
    QAction *actShowStop = nullptr;
    QAction *tbStop = nullptr;

    // For tests: the editor the list opens (mode, item id).
    std::function<void(int mode, int itemId)> OpenEditor;

private:
    void reload();
    void updateStopCaption();

    StaffServices m_services;
    std::unique_ptr<WageItemStore> m_store;
    std::unique_ptr<MemTable> m_list;
    MemTableModel *m_model = nullptr;
    QList<QAction *> m_writeActions;
};

} // namespace quellix
