// The wallet payments at start-up: the trade module over the main
// connection, its notifications and the shop's coupons from the push side,
// and the trade lists (617, 618) behind an administrator's authorisation.
#include "PaymentModules.h"
#include "ProgramModules.h"

#include "CommonRemoteCallAdapter.h"

#include "core/common/Tdm_Common.h"
#include "core/tools/Exceptions.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "payment/wallet/ui/WalletForms.h"
#include "remote/RemoteSvrPush.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmInputPSW.h"

#include <QApplication>
#include <QDomDocument>

namespace quellix {

void ProgramModules::CreateWalletModules(RemoteSvrPush &push)
{
    TDMSys *s = sys.get();
    Tdm_Common *c = common.get();
    RemoteSvrPush *p = &push;
    walletContext = std::make_unique<WalletContext>(*c, push);
    alipay = std::make_unique<Tdm_Alipay>(s->ADOConnSQL(), *dao, *remoteCall, *walletContext);
    Tdm_Alipay::SetInstance(alipay.get());

    // Coupons are asked for only while the shop takes real-time payments.
    // They come on the basic-information thread and are stored on the GUI
    // thread.
    const auto realPay = [c](const char *name) {
        return c->GetRunParam(QLatin1String(name), QStringLiteral("0")).toInt() >= 1;
    };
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
                        QDomDocument doc;
                        QDomElement element = doc.createElement(QStringLiteral("AlipayCorrData"));
                        element.setAttribute(QStringLiteral("CouponSet"), coupons);
                        doc.appendChild(element);
                        a->SyncCoupons(element);
                    },
                    Qt::QueuedConnection);
            }
        };
        push.SetAlipayCorrDataReader(std::make_shared<CouponReader>(alipay.get(), p));
    }

    walletVoidConsent = std::make_unique<WalletVoidConsent>(shellServices, *s);
    WalletForms::Register(*systemWin, *alipay, *walletVoidConsent);
}

void ProgramModules::FreeWalletModules()
{
    if (!alipay)
        return;
    if (remotePush) {
        remotePush->SetAlipayCorrDataReader(nullptr);
        remotePush->UnsubscribeToShopNotify(&Tdm_Alipay::NotifyReceived);
    }
    if (Tdm_Alipay::Instance() == alipay.get())
        Tdm_Alipay::SetInstance(nullptr);
    alipay.reset();
}

} // namespace quellix
