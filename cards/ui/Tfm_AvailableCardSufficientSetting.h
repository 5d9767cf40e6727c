#pragma once

#include "cards/CardTypeServices.h"
#include "cards/OpenCardFundSplit.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quellix {

// "开卡充值设置": how a package card's first deposit is spread over its
// money account, its time items and, in the new style, a present-money
// account and present points. Edits the split of the deposit mode chosen
// and hands back its fund lines and totals.
class Tfm_AvailableCardSufficientSetting : public QDialog
{
    Q_OBJECT
public:
    Tfm_AvailableCardSufficientSetting(const CardTypeServices &services, bool newStyle, QWidget *parent = nullptr);
    ~Tfm_AvailableCardSufficientSetting() override;

    // On OK: the fund lines rebuilt, account total, fund total, the uses
    // bought and (new style) the present money and points.
    static bool Execute(const CardTypeServices &services, bool newStyle, int cardTypeId, QStringList &fundLines,
                        bool accountEditable, double &accountTotal, double &fundTotal, double &timesTotal,
                        double &presentMoney, double &presentCent, QWidget *parent = nullptr);

    // Raises the rate query's failure; the dialog then does not open.
    void Init(int cardTypeId, const QStringList &fundLines, bool accountEditable, double presentMoney,
              double fundTotal);
    // Checks the split and asks to keep it; true when kept.
    bool SaveSettings();
    void AddItem(int itemId);
    OpenCardFundSplit &Split() { return m_split; }
    QStringList FundLines() const;

    QDoubleSpinBox *edtTotalFundMoney = nullptr;
    QDoubleSpinBox *edtPresentMoney = nullptr;
    QDoubleSpinBox *edtPresentCent = nullptr;
    QLabel *lblMoneyAccount = nullptr;
    QLabel *lblPresentAccount = nullptr;
    QLabel *lblLastTotal = nullptr;
    QLabel *lblTimeTotal = nullptr;
    QLabel *lblNote = nullptr;
    QLabel *lblRowCount = nullptr;
    QTableWidget *grdAccount = nullptr;
    QComboBox *cbItem = nullptr;
    QPushButton *btnAddItem = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

    enum Column { ColNo, ColCode, ColName, ColMoney, ColTime, ColFundMoney, ColAccountMoney, ColFundTime, ColCount };

private:
    void showSplit();
    void cellEdited(int row, int column);

    const CardTypeServices &m_s;
    OpenCardFundSplit m_split;
    bool m_accountEditable = true;
    bool m_showing = false;
};

} // namespace quellix
