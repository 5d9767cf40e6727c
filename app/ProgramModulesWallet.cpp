// The wallet payments at start-up: the trade module over the main
// connection, its notifications and the shop's coupons from the push side,
// and the trade lists (617, 618) behind an administrator's authorisation.
#include "ProgramModules.h"

#include "CommonRemoteCallAdapter.h"

#include "cards/MemberCardManage.h"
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
    Tdm_Alipay::Services services;
    services.NextNotifyHandle = [c] { return c->NextNotifyHandleID(); };
    services.GetRunParam = [c](const QString &name, const QString &defaultValue) { return c->GetRunParam(name, defaultValue); };
    services.SetRunParam = [c](const QString &name, const QString &value) { c->SetRunParam(name, QString(), value); };
    RemoteSvrPush *p = &push;
    services.SubscribeToShopNotify = [this, p](bool on) {
        if (on)
            p->SubscribeToShopNotify(1, alipay.get(), &Tdm_Alipay::NotifyReceived);
        else
            p->UnsubscribeToShopNotify(&Tdm_Alipay::NotifyReceived);
    };
    alipay = std::make_unique<Tdm_Alipay>(s->ADOConnSQL(), *dao, *remoteCall, std::move(services));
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

    // Giving a trade back from the lists takes a user who may void cashier
    // bills, as voiding a bill does.
    const ShellServices *shell = &shellServices;
    WalletForms::Register(*systemWin, *alipay, [shell, s](QWidget *parent) {
        return TfrmInputPSW::Execute(
            *shell, 1, 0, [s](int id, const QString &password) { return s->CheckUserPassword(QString::number(id), password); },
            0, QStringLiteral("管理员密码"), QStringLiteral("作废前台收银单据"), parent);
    });
}

void ProgramModules::WireCardWalletPayments(MemberCardManageServices &manage)
{
    // The wallet module comes later in the start-up: each call finds it.
    manage.faceToFacePay = [](int kind, double amount) -> QString {
        const int id = WalletForms::Charge(kind, amount, amount, false, QApplication::activeWindow());
        return id > 0 ? QString::number(id) : QString();
    };
    // A card deposit's trade travels as the kept trade's id.
    manage.refundTrade = [](const QString &trade) {
        if (const int id = trade.toInt(); Tdm_Alipay::Instance() && id > 0)
            WalletForms::GiveBack(id, QApplication::activeWindow());
    };
    manage.linkTrade = [d = dao.get()](const QString &trade, int billId) {
        if (const int id = trade.toInt(); id > 0)
            d->BindTradeToBill(id, 2, billId);
    };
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
