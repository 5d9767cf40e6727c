// card_billpackageblankout: voids what a deposit or a sold package credited:
// its details are taken back out (refused when the value was already used)
// and its packages and accounts become invalid; all or none. A detail the
// deposit booked under its run's key is named with that key (the DetailID's
// BookingKey) and taken back only under it and from the shop that booked
// it: on a server restored from an older copy the id alone may be another
// card's deposit. A detail booked without a key is taken back by a void
// without one, as before.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

namespace quellix {
namespace {
namespace file_card_billpackageblankout {

using L = CardLedger;
using D = MemberServiceData;

qint64 idOf(const QDomElement &e)
{
    bool ok = false;
    const qint64 id = e.text().trimmed().toLongLong(&ok);
    if (!ok)
        throw L::Refusal{QStringLiteral("数据格式有误")};
    return id;
}

QString billPackageBlankOut(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const QDomDocument data = L::dataDocument(args);
        const QDomElement root = data.documentElement();
        const QDomElement details = root.firstChildElement(QStringLiteral("AccountDetails"));
        for (QDomElement e = details.firstChildElement(QStringLiteral("DetailID")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("DetailID"))) {
            const qint64 id = idOf(e);
            if (!L::cancelMatchesRun(db, id, e.attribute(QStringLiteral("BookingKey"))))
                throw L::Refusal{L::kNotThisBooking};
            if (L::detail(db, id).kind != L::Fund)
                throw L::Refusal{QStringLiteral("账户明细不存在")};
            L::cancel(db, id);
        }
        const QDomElement packages = root.firstChildElement(QStringLiteral("InvalidPackageSet"));
        for (QDomElement e = packages.firstChildElement(QStringLiteral("PackageID")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("PackageID"))) {
            D::exec(db, QStringLiteral("UPDATE SvrCardPackages SET Status=1 WHERE ID=?"), {idOf(e)});
            D::exec(db, QStringLiteral("UPDATE SvrCardAccounts SET Status=1 WHERE PackageID=?"), {idOf(e)});
        }
        const QDomElement accounts = root.firstChildElement(QStringLiteral("InvalidAccountSet"));
        for (QDomElement e = accounts.firstChildElement(QStringLiteral("AccountID")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("AccountID")))
            D::exec(db, QStringLiteral("UPDATE SvrCardAccounts SET Status=1 WHERE ID=?"), {idOf(e)});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("card_billpackageblankout", billPackageBlankOut);

} // namespace file_card_billpackageblankout
} // namespace
} // namespace quellix
