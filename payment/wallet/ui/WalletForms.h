#pragma once

#include "Tfm_AlipayTradeRecords.h"

#include "payment/BillMultiPay.h"

namespace quellix {

class Tdm_DAO;
class FunctionRegistry;

// Opens the trade lists from the menu: 617 Alipay, 618 WeChat Pay.
class WalletForms
{
public:
    WalletForms() = delete;

    static void Register(FunctionRegistry &systemWin, Tdm_Alipay &alipay, Tfm_AlipayTradeRecords::IAuthorize &authorize);
};

// What the other screens (card issue and deposits, repayments, the
// cashier's whole-bill payment) open on the run's wallet module: a payment
// (the kept trade's id, 0 when none) and the giving back of a kept trade,
// whose row tells its number, amount and wallet.
class WalletTradeDialogs
{
public:
    explicit WalletTradeDialogs(Tdm_Alipay &alipay) : m_alipay(alipay) {}

    int Charge(int payKind, double money, double beforePreferentMoney, bool coupons, QWidget *parent);
    void GiveBack(int tradeId, QWidget *parent);

private:
    Tdm_Alipay &m_alipay;
};

// A sale bill's whole-bill wallet payment through these dialogs, its trades
// kept with the bill's rows in the shop database.
class WalletBillTrades final : public IBillTrades
{
public:
    WalletBillTrades(Tdm_DAO &dao, WalletTradeDialogs &dialogs) : m_dao(dao), m_dialogs(dialogs) {}

    int Charge(int kind, double money, double beforePreferent) override;
    void GiveBack(int tradeId, int kind) override;
    bool Confirm(const QString &question) override;
    int PaidTrade(int billId, int &kind) override;
    void Link(int tradeId, int billId) override;
    QString NotChargedText(int kind) override;
    QString VoidQuestion(int kind) override;

private:
    Tdm_DAO &m_dao;
    WalletTradeDialogs &m_dialogs;
};

} // namespace quellix
