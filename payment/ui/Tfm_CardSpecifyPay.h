#pragma once

#include "payment/CardSpecifyPayModel.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quellix {

// "套餐卡内指定结算": the cashier picks which bill items the bound package
// card pays, by counts of its time items and by money of its extra
// accounts, on a tree of the card's packages and accounts. The rules live in
// CardSpecifyPayModel; this form shows them and passes the edits on.
class Tfm_CardSpecifyPay : public QDialog
{
    Q_OBJECT
public:
    // The item-payment list when confirmed, nothing when cancelled; the
    // purchase-price box comes back either way. Raises the card-account
    // client's text when the card cannot be read.
    static std::optional<QStringList> Execute(const CardSpecifyPayServices &services, int card, bool &usePurchasePrice, bool newStyle, bool priceEdit,
                                              int priceCate, const QStringList &existing, QWidget *parent = nullptr);

    // Loads the card (raises as Execute does).
    Tfm_CardSpecifyPay(const CardSpecifyPayServices &services, int card, bool newStyle, bool priceEdit, int priceCate,
                       const QStringList &existing, QWidget *parent = nullptr);

    CardSpecifyPayModel &model() { return m_model; }

    // The cashier's steps; each answers the refusal shown, empty when taken.
    void SelectNode(int kind, int id);
    QString TypeCounts(int row, double counts);  // row of the time-item grid
    void TickRow(int row, bool on);
    QString AddBuyable(int row);                 // row of the buyable list
    QString RemoveLine(int row);                 // row of the account's lines
    QString TypeLineAmount(int row, double amount);
    QString TypeLinePrice(int row, double price);
    void ChooseCategory(int index);
    void ShowOldPackages(bool on);
    void ShowOldAccounts(bool on);
    // "确定 F2": the refusal, empty when the dialog closed as confirmed.
    QString ConfirmChoice();

    QTreeWidget *Tree() const { return m_tree; }
    QTableWidget *TimeGrid() const { return m_timeGrid; }
    QTableWidget *BuyableGrid() const { return m_buyGrid; }
    QTableWidget *LineGrid() const { return m_lineGrid; }
    QStackedWidget *Pages() const { return m_pages; }
    QLabel *RemainingLabel() const { return m_remaining; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *RemoveButton() const { return m_remove; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildTree();
    void showTimeItems(int packageId);
    void showAccount(int accountId);
    void fillTimeGrid();
    void fillBuyables();
    void fillLines();
    void timeCellChanged(int row, int column);
    void lineCellChanged(int row, int column);
    void nodeChosen(QTreeWidgetItem *item);
    QString refuse(const QString &message);
    // A refused cell edit: the cell opens again on what was typed.
    static void editAgain(QTableWidget *grid, int row, int column);
    // Shows a refusal of an edit of the account's lines, or shows the lines
    // again when the edit was taken; answers the refusal.
    QString linesEdited(const QString &refusal);

    CardSpecifyPayModel m_model;
    int m_packageId = 0;  // package shown last (0: ordinary items)
    int m_accountId = 0;  // account shown, 0 when none
    int m_category = 0;
    QList<int> m_timeRows;
    QList<int> m_lineRows;
    QList<CardSpecifyPayModel::BuyableItem> m_buyables;
    bool m_filling = false;

    QCheckBox *m_purchasePrice = nullptr;
    QCheckBox *m_oldPackages = nullptr;
    QCheckBox *m_oldAccounts = nullptr;
    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_packageDates = nullptr;
    QTableWidget *m_timeGrid = nullptr;
    QComboBox *m_categories = nullptr;
    QTableWidget *m_buyGrid = nullptr;
    QTableWidget *m_lineGrid = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QLabel *m_remaining = nullptr;
    QLabel *m_accountInfo = nullptr;
};

} // namespace quellix
