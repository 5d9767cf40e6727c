#include "StartUpPending.h"

#include "core/tools/Exceptions.h"
#include "core/common/Tdm_Common.h"
#include "remote/RemoteSvrPush.h"

namespace quellix {

void StartUpPending::CreateDataModules(TDMSys &) {}
void StartUpPending::WireAndStart(TDMSys &) {}

void StartUpPending::WirePushSlots(RemoteSvrPush &push, Tdm_Common &common)
{
    push.OnCardOperateResultAffirmCome = [](int) { throw NotYetProvided(); };
    // Coupons are asked for only while the shop takes real-time payments;
    // what arrives waits for the payment module (raising here would make the
    // basic information be fetched again and again).
    const auto realPay = [&](const char *name) {
        return common.GetRunParam(QLatin1String(name), QStringLiteral("0")).toInt() >= 1;
    };
    if (realPay("Alipay_CanRealPay") || realPay("WeiXin_CanRealPay")) {
        push.SetAlipayCorrDataTimeStamp(common.GetRunParam(QStringLiteral("Alipay_CorrDataTimeStamp"), QString()));
        Tdm_Common *c = &common;
        push.OnAlipayCorrData = [c](const QDomElement &) {
            c->LogText(QStringLiteral("AlipayCorrData: 功能尚未提供"));
        };
    }
}

} // namespace quellix
