#pragma once

#include "chain_accounts/AvailableCardAccountBalance.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace quellix {

// "通卡账户剩余 & 计次余次调整": what is left on a package card and the moves
// between its money account and its time items. One window serves both
// styles of package cards; the new style adds packages and extra accounts.
class Tfm_AvailableCardAccountBalance : public QDialog
{
    Q_OBJECT
public:
    struct Options
    {
        bool newStyle = false;
        bool canEditMoney = false;       // right 327: the moved value may be typed
        bool operationsAllowed = false;  // the opener is not read-only
        // The items a time item may count ("code.name" with the id).
        std::function<void(QStringList &names, QList<int> &ids)> ItemList;
    };

    // The balance's data module is the opener's, made for the card's style.
    Tfm_AvailableCardAccountBalance(AvailableCardAccountBalance &data, Options options, QWidget *parent = nullptr);

    // Loads the card and shows the dialog; a failed load shows the error and
    // the dialog does not open.
    static void ShowAccountBalance(AvailableCardAccountBalance &data, const Options &options, int cardId,
                                   QWidget *parent = nullptr);
    // The same for a card of the card windows: only package cards (sale
    // kind 3) have this dialog, others are refused.
    static void ShowPackageCardBalance(AvailableCardAccountBalance &data, const Options &options, int cardId,
                                       int saleType, QWidget *parent = nullptr);
    void Load(int cardId);

    void ApplyTimeChange();
    void ChangeItem(int row);
    void ClearEmptyItems();
    void AddItem();

    // The new item of a time item; tests answer for it.
    std::function<int(const QString &currentItem, const QStringList &names, const QList<int> &ids)> SelectNewItem;

    AvailableCardAccountBalance &Data() { return m_data; }
    QTableWidget *Grid() const { return m_grid; }
    QComboBox *PackageCombo() const { return m_package; }
    QLabel *Field(const QString &name) const;

private:
    void showAll();
    void showTotals();
    void showRows();
    void showExtras();
    void fillPackages();
    void cellEdited(int row, int column);
    void run(const std::function<void()> &work);

    AvailableCardAccountBalance &m_data;
    Options m_o;
    bool m_filling = false;
    QStringList m_itemNames;
    QList<int> m_itemIds;
    QRadioButton *m_total = nullptr;
    QRadioButton *m_available = nullptr;
    QComboBox *m_package = nullptr;
    QCheckBox *m_showAllPackages = nullptr;
    QLabel *m_packageDates = nullptr;
    QTableWidget *m_grid = nullptr;
    QTableWidget *m_extras = nullptr;
    QCheckBox *m_showDisabled = nullptr;
    QCheckBox *m_showExpired = nullptr;
    QComboBox *m_newItem = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace quellix
