#pragma once

#include "IDepositCorrections.h"
#include "core/data/SheetRows.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quellix {

class DbConnection;
class IBusinessSheetShop;

// The card deposits and withdrawals of a date range, each deposit split
// over its pay modes, with the two corrections of a deposit: a new pay mode
// and its void. Both need right 336 and make the day's card figures
// recalculate.
class CardSufficientWithdrawalDetails
{
public:
    static constexpr int CorrectionRight = 336;
    static constexpr int MixedPayMode = 10000;
    // What became of the refund of a voided deposit's online payment.
    enum class Refund { None, Refunded, Failed };

    CardSufficientWithdrawalDetails(DbConnection &db, IDepositCorrections &corrections, IBusinessSheetShop &shop);
    CardSufficientWithdrawalDetails(const CardSufficientWithdrawalDetails &) = delete;
    CardSufficientWithdrawalDetails &operator=(const CardSufficientWithdrawalDetails &) = delete;

    // The extra pay modes shown and usable for deposits, read once per window.
    struct ExtraMode
    {
        int payMode;
        QString name;
    };
    QList<ExtraMode> ExtraFundModes();

    // Deposits (intType 1) then withdrawals (2) of the days from `first` to
    // `last`; every row ever made when `allTime`.
    SheetRows Load(bool allTime, const QDate &first, const QDate &last, const QList<ExtraMode> &extra);

    bool MayCorrect();
    // Raises the refusal of a pay-mode change of the row, if any.
    void CheckPayModeChange(const SheetRows &rows, std::size_t row);
    // The deposit pay modes for the change dialog.
    QList<IDepositCorrections::PayMode> FundPayModes();
    void ChangePayMode(const SheetRows &rows, std::size_t row, int newPayMode);

    // Raises when the user may not void; else the online trade to offer a
    // refund of (0 none) and its kind.
    int VoidTrade(const SheetRows &rows, std::size_t row, int &payKind);
    // Voids the deposit. A refund asked for and not done stops the void
    // before anything changes; a refund done whose void then fails is kept
    // as a repair record and the failure raised.
    void VoidDeposit(const SheetRows &rows, std::size_t row, Refund refund, int tradeId = 0);

private:
    void refuseWithoutRight();

    DbConnection &m_db;
    IDepositCorrections &m_corrections;
    IBusinessSheetShop &m_shop;
};

} // namespace quellix
