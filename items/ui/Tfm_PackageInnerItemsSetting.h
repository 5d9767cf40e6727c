#pragma once

#include "items/ui/ItemsForms.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

class PackageInnerItemsStore;

// "套餐套内项目设定": the inner items of one package item and the package's
// own validity. Nothing is written until the user answers yes to saving on
// closing; then every change goes at once.
class Tfm_PackageInnerItemsSetting : public QDialog
{
    Q_OBJECT

public:
    enum Column { colNo, colCate, colName, colAmount, colPrice, colMoney, colRate, colReceived, colDays, colDate, colCount };

    // Loads (errors reach the caller), shows modally and frees the dialog.
    static void Execute(const ItemsServices &services, int packageId, QWidget *parent = nullptr);

    Tfm_PackageInnerItemsSetting(const ItemsServices &services, QWidget *parent = nullptr);
    ~Tfm_PackageInnerItemsSetting() override;

    void Load(int packageId);
    // "加入新套内项目" with the entries chosen in the two drop-downs.
    void AddChosen();
    void DeleteCurrent();
    // Writes a cell as the user would; the refusal is shown.
    void EditCell(int row, int column, const QString &text);
    void EditPackageDays(const QString &text);
    void EditPackageDate(const QString &text);
    PackageInnerItemsStore &Store() { return *m_store; }

    QComboBox *cbCategory = nullptr;
    QComboBox *cbItem = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QTableWidget *grdItems = nullptr;
    QLabel *lblTotals = nullptr;
    QLineEdit *edtPackageDays = nullptr;
    QLineEdit *edtPackageDate = nullptr;

public slots:
    void done(int result) override;

private:
    void refreshGrid();
    void fillItems();
    void showError(const QString &text);

    ItemsServices m_services;
    std::unique_ptr<PackageInnerItemsStore> m_store;
    bool m_filling = false;
};

} // namespace quellix
