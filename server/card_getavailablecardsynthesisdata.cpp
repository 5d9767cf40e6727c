// card_getavailablecardsynthesisdata: what the shop binds of a package card:
// its accounts (AccountInfoSet) and, when asked, its bought packages
// (PackageSet) and the rates of its type's time items
// (CardTypeTimeItemTimeRateSet).
#include "CardLedger.h"
#include "CardTimeRates.h"
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"

namespace quellix {
namespace {
namespace file_card_getavailablecardsynthesisdata {

using L = CardLedger;

QString getSynthesisData(const SoapCall &call, const QString &args)
{
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        QDomDocument doc = L::okDocument();
        QDomElement accounts = doc.createElement(QStringLiteral("AccountInfoSet"));
        doc.documentElement().appendChild(accounts);
        L::appendAccountInfoSet(db, accounts, c.id);
        if (L::param(args, "GetPackageSet").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            QDomElement packages = doc.createElement(QStringLiteral("PackageSet"));
            doc.documentElement().appendChild(packages);
            L::appendPackageSet(db, packages, c.id);
        }
        if (L::param(args, "GetCardTypeTimeItemTimeRateSet").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            QDomElement rates = doc.createElement(QStringLiteral("CardTypeTimeItemTimeRateSet"));
            doc.documentElement().appendChild(rates);
            CardTimeRates::appendRateSet(db, rates, c.id);
        }
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("card_getavailablecardsynthesisdata", getSynthesisData, CommonVerbRegistry::Reads{});

} // namespace file_card_getavailablecardsynthesisdata
} // namespace
} // namespace quellix
