/*
 * Builds the wallet trade module and what stands on it: the trade dialogs, the trade lists and the
 * whole-bill payment. Coupon data flows from the push side through a reader to the trade module.
 * The push side and BillMultiPay are left holding pointers into this object, so the destructor
 * withdraws them before it frees anything.
 */
#include "WalletModules.h"

#include "CommonRemoteCallAdapter.h"
#include "PaymentModules.h"

#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "payment/BillMultiPay.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "payment/wallet/ui/WalletForms.h"
#include "remote/RemoteSvrPush.h"
#include "shell/TdmSystemWin.h"

#include <QDomDocument>

namespace quellix {

WalletModules::WalletModules(TDMSys &sys, Tdm_Common &common, Tdm_DAO &dao, CommonRemoteCallAdapter &remoteCall,
                             RemoteSvrPush &push, const ShellServices &shell, TdmSystemWin &systemWin)
    : m_push(push)
{
    Tdm_Common *c = &common;
    RemoteSvrPush *p = &push;
    m_context = std::make_unique<WalletContext>(common, push);
    m_alipay = std::make_unique<Tdm_Alipay>(sys.ADOConnSQL(), dao, remoteCall, *m_context);
    m_dialogs = std::make_unique<WalletTradeDialogs>(*m_alipay);

    // Coupons are asked for only while the shop takes real-time payments.
    // They come on the basic-information thread and are stored on the GUI
    // thread.
    const auto realPay = [c](const char *name) {
        // Text that is not a number converts to 0 and so counts as off; 1 or more is on.
        return c->GetRunParam(QLatin1String(name), QStringLiteral("0")).toInt() >= 1;
    };
    // Either wallet is enough. The choice is made once, here, so a parameter changed later has no
    // effect on this object.
    if (realPay("Alipay_CanRealPay") || realPay("WeiXin_CanRealPay")) {
        push.SetAlipayCorrDataTimeStamp(c->GetRunParam(QStringLiteral("Alipay_CorrDataTimeStamp"), QString()));
        // The reader keeps only the coupon text: the element's document
        // belongs to the basic-information thread.
        struct CouponReader : RemoteSvrPush::IAlipayCorrDataReader
        {
            Tdm_Alipay *a;
            RemoteSvrPush *p;
            CouponReader(Tdm_Alipay *alipay, RemoteSvrPush *push) : a(alipay), p(push) {}
            void ReadAlipayCorrData(const QDomElement &data) override
            {
                const QString coupons = data.attribute(QStringLiteral("CouponSet"));
                QMetaObject::invokeMethod(
                    p,
                    [a = a, coupons] {
                        // SyncCoupons takes an element, so one is rebuilt around the copied text
                        // in a document that lives until the call returns.
                        QDomDocument doc;
                        QDomElement element = doc.createElement(QStringLiteral("AlipayCorrData"));
                        element.setAttribute(QStringLiteral("CouponSet"), coupons);
                        doc.appendChild(element);
                        a->SyncCoupons(element);
                    },
                    Qt::QueuedConnection);
            }
        };
        push.SetAlipayCorrDataReader(std::make_shared<CouponReader>(m_alipay.get(), p));
    }

    m_voidConsent = std::make_unique<WalletVoidConsent>(shell, sys);
    WalletForms::Register(systemWin, *m_alipay, *m_voidConsent);

    // The whole-bill wallet payment every cashier payment takes.
    m_billTrades = std::make_unique<WalletBillTrades>(dao, *m_dialogs);
    // This default is shared by the whole program and is a raw pointer; ownership stays with
    // m_billTrades.
    BillMultiPay::SetDefaultTrades(m_billTrades.get());
}

WalletModules::~WalletModules()
{
    // Outside callers are cut off first, then the objects go in reverse order of dependence: the
    // bill trades use the dialogs, the dialogs use the trade module, and that uses the context,
    // which is therefore freed last.
    m_push.SetAlipayCorrDataReader(nullptr);
    m_push.UnsubscribeToShopNotify(&Tdm_Alipay::NotifyReceived);
    BillMultiPay::SetDefaultTrades(nullptr);
    m_billTrades.reset();
    m_dialogs.reset();
    m_alipay.reset();
    m_voidConsent.reset();
    m_context.reset();
}

} // namespace quellix
