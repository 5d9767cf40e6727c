#pragma once

#include "items/ClientSvrItemCompareStore.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QComboBox;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace quellix {

struct ItemsServices;

// The local items beside the server's copy of them, filtered by public
// code, by the side they exist on and by category; the same download also
// deletes on the server the items the shop no longer has.
class Tfm_ClientSvrItemCompare : public QDialog
{
    Q_OBJECT

public:
    enum Mode { ShowComparison = 1, DeleteServerOnly = 2 };

    // Downloads the server's copy and shows the comparison (mode 1) or
    // deletes the server-only items (mode 2). Raises a failure; a wait the
    // user ended returns quietly.
    static void ShowCompare(const ItemsServices &services, int mode, QWidget *parent);

    Tfm_ClientSvrItemCompare(const ItemsServices &services, QWidget *parent);

    // Rebuilds the comparison from a download reply.
    void BuildComparison(const QDomDocument &reply);
    void DeleteServerOnlyItems();
    // Fills the category filter and the grid.
    void Prepare();
    ClientSvrItemCompareStore::Filter CurrentFilter() const;

    QRadioButton *Radio_AllCodes;
    QRadioButton *Radio_PublicOnly;
    QRadioButton *Radio_NonPublicOnly;
    QComboBox *ComboBox_Existence;
    QRadioButton *Radio_Services;
    QRadioButton *Radio_Products;
    QComboBox *ComboBox_Category;
    QTableView *Grid;
    QStandardItemModel *Model;

private:
    void FillCategories();
    void ApplyFilter();

    const ItemsServices &m_services;
    std::unique_ptr<ClientSvrItemCompareStore> m_store;
};

} // namespace quellix
