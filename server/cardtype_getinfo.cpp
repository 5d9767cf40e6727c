// cardtype_getinfo: a package card type as its editor shows it: the type's
// record with its opening deposit, and its time items. A type of another
// shop comes with intReadOnly 1.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_cardtype_getinfo {

using L = CardLedger;
using D = MemberServiceData;

// Answers with two sections under the document root: BaseInfo holds the type's record joined with
// its opening mode, and TimeItemSet holds its time items. The column aliases are the field names
// updateInfo reads back when the type is saved.
QString getInfo(const SoapCall &call, const QString &args)
{
    return CardTypeData::read(call, [&](const QSqlDatabase &db) {
        const qint64 id = L::paramInt(args, "CardTypeID");
        // The returned shop is not compared here: reading another shop's type is allowed, and the
        // query marks it with intReadOnly instead.
        CardTypeData::typeShop(db, id);
        // The three values bind in text order: the shop in the iif, the opening mode in the join,
        // the id in the WHERE. IsDefault is tested in the ON clause, so a type without an opening
        // mode still gives a row, with zero deposits. An AlonePresent saved as NULL also reads as
        // 0.
        QSqlQuery base = D::exec(
            db,
            QStringLiteral(
                "SELECT t.ID AS intCardTypeID, t.Code AS vhrCode, t.Name AS vhrName, t.Discount AS decDiscount,"
                " t.ShowNO AS intShowNO, t.Remark AS vhrRemark, t.JFRate AS decJFRate, t.SaleType AS intSaleType,"
                " ifnull(t.AccountMinimumMoney, 0) AS decAccountMinimumMoney, ifnull(t.GainMoneyRote, 1) AS decGainMoneyRote,"
                " ifnull(t.LifeDays, 0) AS intLifeDays, ifnull(t.ServiceChargeCycle, 0) AS intServiceChargeCycle,"
                " ifnull(t.ServiceChargePrice, 0) AS decServiceChargePrice, ifnull(t.DeductSChargeMode, 0) AS intDeductSChargeMode,"
                " ifnull(t.AddCentToParentCard, 0) AS intAddCentToParentCard, ifnull(t.CanFundAgain, 1) AS intCanFundAgain,"
                " ifnull(t.IsWithdrawal, 1) AS bitIsWithdrawal, ifnull(t.IsStop, 0) AS bitIsStop,"
                " iif(t.ShopID=?, 0, 1) AS intReadOnly, ifnull(m.TotalFundMoney, 0) AS decOpenCardSaveingMoney,"
                " ifnull(m.OpenCardPresentMoney, 0) AS decOpenCardPresentMoney, ifnull(m.AlonePresent, 0) AS intAlonePresent,"
                " ifnull(t.OpenCardPresentCent, 0) AS decOpenCardPresentCent"
                " FROM SvrCardTypes t LEFT JOIN SvrFundModes m ON m.CardTypeID=t.ID AND m.IsDefault=? WHERE t.ID=?"),
            {CardTypeData::shopOf(call), CardTypeData::kOpeningMode, id});
        QDomDocument doc = L::okDocument();
        QDomElement baseInfo = doc.createElement(QStringLiteral("BaseInfo"));
        doc.documentElement().appendChild(baseInfo);
        D::appendRecordSet(baseInfo, base);
        // intID has to go out with each item, because updateInfo uses it to tell a row to update
        // from one to add.
        QSqlQuery items = D::exec(db, QStringLiteral("SELECT ID AS intID, ItemID AS intItemID, Time AS decTime, Money AS decMoney,"
                                                     " DefaultTime AS decDefaultTime FROM SvrCardTypeTimeItems"
                                                     " WHERE CardTypeID=? ORDER BY ID"),
                                  {id});
        QDomElement timeItems = doc.createElement(QStringLiteral("TimeItemSet"));
        doc.documentElement().appendChild(timeItems);
        D::appendRecordSet(timeItems, items);
        return L::text(doc);
    });
}

// Registered with Reads, matching the CardTypeData::read call in getInfo; updateInfo, which
// writes, registers without it.
const CommonVerbRegistry::Registration registration("cardtype_getinfo", getInfo, CommonVerbRegistry::Reads{});

} // namespace file_cardtype_getinfo
} // namespace
} // namespace quellix
