// CardType_NewFundMode: a new, empty deposit mode of the shop's own card
// type, coded after the type's last mode.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_CardType_NewFundMode {

using D = MemberServiceData;
using L = CardLedger;

QString newFundMode(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        const qint64 type = L::paramInt(args, "CardTypeID");
        const QString name = L::param(args, "Name").trimmed();
        // The name is trimmed first, so one of spaces alone is refused too.
        if (name.isEmpty())
            throw L::Refusal{QStringLiteral("未设置新增存款模式名称")};
        if (CardTypeData::typeShop(db, type) != CardTypeData::shopOf(call))
            throw L::Refusal{QStringLiteral("卡类型不是本店创建的，充值模式不能被修改")};
        // Codes are compared as numbers: after "09" comes 10, and a type without further modes
        // starts at 1. Gaps are not filled, so 01 and 03 give 04. The opening deposit's mode is
        // left out, so its code does not shift the count.
        QSqlQuery next = D::exec(db, QStringLiteral("SELECT ifnull(MAX(CAST(Code AS INTEGER)), 0) + 1 FROM SvrFundModes"
                                                    " WHERE CardTypeID=? AND ifnull(IsDefault, 0)<>?"),
                                 {type, CardTypeData::kOpeningMode});
        // MAX without GROUP BY gives one row even when no mode matches, so there is a value to
        // read.
        next.next();
        // IsDefault 0 keeps the new mode among those that CardType_GetFundModeSet lists. Padding
        // only fills up to two digits, so 1 becomes "01" and 100 stays as it is.
        const qint64 id = D::exec(db, QStringLiteral("INSERT INTO SvrFundModes (CardTypeID, Code, Name, IsDefault) VALUES (?,?,?,0)"),
                                  {type, QString::number(next.value(0).toLongLong()).rightJustified(2, QLatin1Char('0')), name})
                              .lastInsertId()
                              .toLongLong();
        QDomDocument doc = L::okDocument();
        doc.documentElement().setAttribute(QStringLiteral("FundModeID"), QString::number(id));
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("CardType_NewFundMode", newFundMode);

} // namespace file_CardType_NewFundMode
} // namespace
} // namespace quellix
