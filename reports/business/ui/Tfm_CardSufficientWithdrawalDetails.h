#pragma once

#include "reports/business/CardSufficientWithdrawalDetails.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace quellix {

class ITradeRefundScreen;
class SheetGrid;
class Tfrm_DateRangePanel;

// The card deposits and withdrawals of a date range
// ("营业日会员卡存、取款明细"), with the change of a deposit's pay mode and
// the void of a deposit bill for a user holding right 336.
class Tfm_CardSufficientWithdrawalDetails : public QDialog
{
    Q_OBJECT

public:
    Tfm_CardSufficientWithdrawalDetails(CardSufficientWithdrawalDetails &details, ITradeRefundScreen *refunds,
                                        bool correctionsAllowed, const QDate &businessDate, QWidget *parent = nullptr);
    static void Execute(CardSufficientWithdrawalDetails &details, ITradeRefundScreen *refunds, bool correctionsAllowed,
                        const QDate &businessDate, QWidget *parent = nullptr);

    void LoadClick();
    void ChangePayModeClick();
    void VoidClick();
    void PreviewClick();
    const SheetRows &Rows() const { return m_rows; }
    // The source row of the grid's current line; -1 none.
    int CurrentRow() const;

    Tfrm_DateRangePanel *Range = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnChangePayMode = nullptr;
    QPushButton *btnVoid = nullptr;
    QPushButton *btnPreview = nullptr;
    QRadioButton *rbAll = nullptr;
    QRadioButton *rbDeposits = nullptr;
    QRadioButton *rbWithdrawals = nullptr;
    SheetGrid *Grid = nullptr;
    QLabel *Status = nullptr;

    // The pay-mode dialog; tests replace it.
    static std::function<bool(const QList<IDepositCorrections::PayMode> &modes, int &payMode, QWidget *parent)> ChoosePayMode;

private:
    void closeResult();
    void applyFilter();
    void refreshButtons();

    CardSufficientWithdrawalDetails &m_details;
    ITradeRefundScreen *m_refunds;
    bool m_corrections;
    QList<CardSufficientWithdrawalDetails::ExtraMode> m_extra;
    SheetRows m_rows;
    bool m_loaded = false;
};

} // namespace quellix
