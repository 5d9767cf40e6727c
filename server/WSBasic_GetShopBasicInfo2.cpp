// GetShopBasicInfo2: the shop's basic information once after the program
// starts: its named settings, the shop notices newer than the edition the
// shop showed last, the check figures of the member fingerprint templates
// and of the key map, the main URLs of the shop's account and, to a shop
// that takes real-time payments, the coupon data.
#include "ChainScope.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopItemTables.h"
#include "ShopPushData.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/InputLimits.h"

#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_WSBasic_GetShopBasicInfo2 {

SoapResult getShopBasicInfo2(const SoapCall &call)
{
    ServerStore &store = MemberServiceData::open(call);
    const QString args = call.arg(QStringLiteral("sArgs"));
    const int shownEdition = Tvx_StrTools::GetParamValue(args, QStringLiteral("InfoEditionNumber")).toInt();

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("ShopBasicInfo"));
    doc.appendChild(root);

    QDomElement attrs = doc.createElement(QStringLiteral("BasicInfo"));
    for (const auto &a : ShopPushData::basicAttrs(store))
        attrs.setAttribute(a.first, a.second);
    root.appendChild(attrs);

    const int edition = ShopPushData::shopNoticeEdition(store);
    const QStringList notices = ShopPushData::shopNotices(store);
    if (edition > shownEdition && !notices.isEmpty()) {
        QDomElement set = doc.createElement(QStringLiteral("ShopRelationInfoSet"));
        set.setAttribute(QStringLiteral("InfoEditionNumber"), edition);
        for (const QString &line : notices) {
            QDomElement info = doc.createElement(QStringLiteral("Info"));
            info.appendChild(doc.createTextNode(line));
            set.appendChild(info);
        }
        root.appendChild(set);
    }

    // The member templates' figures as the shop computes its own: the count
    // and the integer part of the absolute average check word.
    const auto [count, avg] = store.withSnapshot([](const QSqlDatabase &db) {
        QSqlQuery q = MemberServiceData::exec(
            db, QStringLiteral("SELECT COUNT(*), ifnull(CAST(abs(avg(CheckWord)) AS INTEGER), 0) FROM SvrEnrolls WHERE Type=3"
                    " AND ShopID IN (SELECT ShopID FROM temp.CallerShops)"));
        q.next();
        return std::pair<int, int>(q.value(0).toInt(), q.value(1).toInt());
    }, ChainScope::copyCallerShops);
    QDomElement enroll = doc.createElement(QStringLiteral("EnrollIntegrationFeature"));
    enroll.setAttribute(QStringLiteral("Count"), count);
    enroll.setAttribute(QStringLiteral("Avg"), avg);
    root.appendChild(enroll);

    // The shop's own figures as it last reported them (see keyCheckKey);
    // a shop that never reported gets the server's set values.
    QDomElement keys = doc.createElement(QStringLiteral("LocalGlobalKeyCorrSetCheckData"));
    const QString reported = store.value(ShopItemTables::keyCheckKey(store.sessionUser(ShopSession::idOf(call))));
    keys.setAttribute(QStringLiteral("Count"), reported.isEmpty() ? store.value(QStringLiteral("BasicInfo.KeyCorrCount"), QStringLiteral("0"))
                                                                  : reported.section(QLatin1Char('|'), 0, 0));
    keys.setAttribute(QStringLiteral("CheckWord"), reported.isEmpty()
                                                       ? store.value(QStringLiteral("BasicInfo.KeyCorrCheckWord"), QStringLiteral("0"))
                                                       : reported.section(QLatin1Char('|'), 1));
    root.appendChild(keys);

    if (const auto account = store.shopAccount(store.sessionUser(ShopSession::idOf(call))); account && !account->shopUrl1.isEmpty()) {
        QDomElement urls = doc.createElement(QStringLiteral("ServiceBaseURL"));
        urls.setAttribute(QStringLiteral("URL_1"), account->shopUrl1);
        urls.setAttribute(QStringLiteral("URL_2"), account->shopUrl2);
        root.appendChild(urls);
    }

    const QString coupons = store.value(QStringLiteral("BasicInfo.AlipayCorrData"));
    if (Tvx_StrTools::GetParamValue(args, QStringLiteral("CanAlipayRealPay")) == QLatin1String("1") && !coupons.isEmpty()) {
        QDomDocument data;
        if (InputLimits::setContent(data, coupons))
            root.appendChild(doc.importNode(data.documentElement(), true));
    }
    return SoapResult::text(doc.toString(-1));
}

const SoapOperationRegistry::Registration registration("WSBasic", "GetShopBasicInfo2", getShopBasicInfo2, SoapOperationRegistry::Reads{});

} // namespace file_WSBasic_GetShopBasicInfo2
} // namespace
} // namespace quellix
