#pragma once

#include <memory>

namespace quellix {

class CommonRemoteCallAdapter;
class RemoteSvrPush;
class TDMSys;
class Tdm_Alipay;
class Tdm_Common;
class Tdm_DAO;
class TdmSystemWin;
class WalletBillTrades;
class WalletContext;
class WalletTradeDialogs;
class WalletVoidConsent;
struct ShellServices;

// The wallet payments of a run: the trade module over the main connection
// with its notifications and the shop's coupons from the push side, the
// trade lists (617, 618) behind an administrator's authorisation, and the
// whole-bill wallet payment every cashier payment takes. Made before the
// payment dialogs and the card windows, which open its trade dialogs.
class WalletModules
{
public:
    WalletModules(TDMSys &sys, Tdm_Common &common, Tdm_DAO &dao, CommonRemoteCallAdapter &remoteCall,
                  RemoteSvrPush &push, const ShellServices &shell, TdmSystemWin &systemWin);
    // The push side lets go of the trade module before it goes; a payment
    // made after this takes no wallet.
    ~WalletModules();
    WalletModules(const WalletModules &) = delete;
    WalletModules &operator=(const WalletModules &) = delete;

    Tdm_Alipay &alipay() { return *m_alipay; }
    // The payment and the giving back of a trade that other screens open.
    WalletTradeDialogs &dialogs() { return *m_dialogs; }

private:
    RemoteSvrPush &m_push;
    std::unique_ptr<WalletContext> m_context;
    std::unique_ptr<WalletVoidConsent> m_voidConsent;
    std::unique_ptr<Tdm_Alipay> m_alipay;
    std::unique_ptr<WalletTradeDialogs> m_dialogs;
    std::unique_ptr<WalletBillTrades> m_billTrades;
};

} // namespace quellix
