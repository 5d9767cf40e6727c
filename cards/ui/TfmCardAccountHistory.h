#pragma once

#include "cards/CardAccountHistory.h"

#include <QDate>
#include <QDialog>
#include <QDomDocument>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace quellix {

// "会员卡账户变更明细": every booking on one account, package or counted item
// of a card, as the server keeps them, with the running balance.
class TfmCardAccountHistory : public QDialog
{
    Q_OBJECT
public:
    // What the history reads: card_getaccountcateinfoset and
    // card_getaccountdetails through the card-account client (both raise on
    // failure) and the business date. Start-up implements it.
    class INeighbours
    {
    public:
        virtual ~INeighbours() = default;

        virtual QDomDocument AccountCateInfoSet(int cardId) = 0;
        virtual QDomDocument AccountDetails(int accountId) = 0;
        virtual QDate Today() = 0;
    };

    explicit TfmCardAccountHistory(INeighbours &neighbours, QWidget *parent = nullptr);

    // Loads the card's accounts and shows the history; a failed load raises
    // and nothing is shown.
    static void ShowCardAccountHistory(INeighbours &neighbours, int cardId, QWidget *parent = nullptr);
    void Load(int cardId);

    QComboBox *AccountCombo() const { return m_account; }
    QComboBox *ItemCombo() const { return m_item; }
    QCheckBox *ShowAllBox() const { return m_showAll; }
    QTableWidget *Grid() const { return m_grid; }
    QLabel *CardLabel() const { return m_cardNo; }

private:
    void fillAccounts();
    void fillItems();
    void reloadDetails();
    void showDetails();

    INeighbours &m_s;
    CardAccountHistory m_history;
    bool m_filling = false;
    QLabel *m_cardNo = nullptr;
    QComboBox *m_account = nullptr;
    QComboBox *m_item = nullptr;
    QCheckBox *m_showAll = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace quellix
