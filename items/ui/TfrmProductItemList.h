#pragma once

#include "items/ProductItemListStore.h"
#include "items/ui/ItemsForms.h"

#include "core/widgets/TfListFormBase.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace quellix {

class BaseDataStore;
class MemTable;
class MemTableModel;
class TFram_ProductTypeTree;

// The service items or the products of the shop beside their category
// tree, with quick find, filter and the maintenance commands; the entry to
// the item editor. The same window picks one item for the cashier or hands
// chosen products one by one to the stock forms.
class TfrmProductItemList : public TfListFormBase
{
    Q_OBJECT

public:
    enum PickerKind { pkList = 0, pkSingle = 1, pkMulti = 2 };
    // Takes an item id; false when the caller did not take it.
    using PickCallback = std::function<bool(int itemId)>;

    static void ShowItemList(const ItemsServices &services, int mode, QWidget *parent = nullptr);
    // True with the id of the confirmed active item; false and 0 otherwise.
    static bool PickItem(const ItemsServices &services, int mode, int &itemId, QWidget *parent = nullptr);
    static void PickItems(const ItemsServices &services, int mode, PickCallback callback, QWidget *parent = nullptr);

    TfrmProductItemList(const ItemsServices &services, QWidget *parent = nullptr);
    ~TfrmProductItemList() override;

    // Sets mode and picker kind and loads the list (the window's show).
    void Prepare(int mode, PickerKind kind, PickCallback callback = {});

    void ApplyCategoryFilter();
    void QuickFind();
    void FilterDialog();
    void NewItem();
    void EditItem();
    void StopOrEnable();
    void RenumberCodes();
    void RebuildShortCodes();
    void RebuildStock(bool all);
    void ChooseRow();
    void ConfirmReturn();
    void SelectAll();
    int CurrentItemId() const;
    MemTable &List() { return *m_list; }
    const ProductItemListStore::Filter &CurrentFilter() const { return m_filter; }
    bool Picked() const { return m_picked; }

    TFram_ProductTypeTree *frmTree = nullptr;
    QTableView *grdItems = nullptr;
    QWidget *pnlFind = nullptr;
    QComboBox *edtKey = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnExit = nullptr;
    QCheckBox *chkMultiSelect = nullptr;
    QAction *actNew = nullptr;
    QAction *actEdit = nullptr;
    QAction *actStop = nullptr;
    QAction *actShowStopped = nullptr;
    QAction *actFind = nullptr;
    QAction *actFilter = nullptr;
    QAction *actRenumber = nullptr;
    QAction *actShortCodes = nullptr;
    QAction *actStockCurrent = nullptr;
    QAction *actStockAll = nullptr;

    // For tests: the editor the list opens (mode, new?, item id, category).
    std::function<void(int mode, bool isNew, int itemId, int defaultCategory)> OpenEditor;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void reload(int keepItemId = -1);
    void updateStopCaption();
    void runGuarded(const std::function<void()> &work) override;
    void setupColumns();
    void openEditor(bool isNew, int itemId, int defaultCategory);

    ItemsServices m_services;
    std::unique_ptr<BaseDataStore> m_treeStore;
    std::unique_ptr<ProductItemListStore> m_store;
    std::unique_ptr<MemTable> m_list;
    MemTableModel *m_model = nullptr;
    ProductItemListStore::Filter m_filter;
    int m_mode = 0;
    PickerKind m_kind = pkList;
    PickCallback m_callback;
    bool m_multiSelect = false;
    bool m_picked = false;
    QAction *m_stopToolAction = nullptr;
};

} // namespace quellix
