// cardtype_updateinfo: saves a package card type with its time items and its
// opening deposit. A new type (CardTypeID 0) belongs to the calling shop;
// another shop's type is refused. Time items that came back with their id are
// updated, new ones added, the ones left out dropped. The opening deposit is
// kept as the type's opening mode: the money account, each item's opening
// times, and (new style) the independent present account and the points.
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_cardtype_updateinfo {

using L = CardLedger;
using D = MemberServiceData;
using R = CardTypeData::Record;

// A missing, empty or blank field gives the default, while a given zero is kept: decDiscount ""
// becomes 1, but "0" stays "0". The text is passed on untrimmed.
QVariant valueOr(const R &r, const char *name, const QVariant &otherwise)
{
    const QString key = QString::fromLatin1(name);
    return r.contains(key) && !r.value(key).trimmed().isEmpty() ? QVariant(r.value(key)) : otherwise;
}

// Inserts or updates the type's row and returns its id, which the time items and the opening mode
// are then stored under. The checks all come before the write.
qint64 saveType(const QSqlDatabase &db, qint64 shop, qint64 id, const R &t)
{
    const QString code = t.value(QStringLiteral("vhrCode")).trimmed();
    const QString name = t.value(QStringLiteral("vhrName")).trimmed();
    if (code.isEmpty())
        throw L::Refusal{QStringLiteral("卡类型编号不能为空")};
    if (name.isEmpty())
        throw L::Refusal{QStringLiteral("卡类型名称不能为空")};
    if (id > 0 && CardTypeData::typeShop(db, id) != shop)
        throw L::Refusal{QStringLiteral("该卡类型不是本店建立的，不能修改")};
    // Codes and names need only be unique within the shop. ID<>? leaves out the type itself, so
    // saving it again unchanged does not clash; for a new type with id 0 it leaves out nothing.
    QSqlQuery same = D::exec(db, QStringLiteral("SELECT COUNT(*) FROM SvrCardTypes WHERE ShopID=? AND ID<>? AND (Code=? OR Name=?)"),
                             {shop, id, code, name});
    if (same.next() && same.value(0).toInt() > 0)
        throw L::Refusal{QStringLiteral("卡类型编号或名称已经存在: ") + code};
    // These values bind by position, so their order has to match the columns string below; a new
    // field must be added at the same place in both, and the INSERT needs one more placeholder.
    const QVariantList values{code,
                              name,
                              valueOr(t, "decDiscount", 1),
                              valueOr(t, "intShowNO", 0),
                              t.value(QStringLiteral("vhrRemark")),
                              valueOr(t, "decJFRate", 0),
                              valueOr(t, "decAccountMinimumMoney", 0),
                              valueOr(t, "intLifeDays", 0),
                              valueOr(t, "decGainMoneyRote", 1),
                              valueOr(t, "intServiceChargeCycle", 0),
                              valueOr(t, "decServiceChargePrice", 0),
                              valueOr(t, "intAddCentToParentCard", 0),
                              valueOr(t, "intDeductSChargeMode", 0),
                              valueOr(t, "intCanFundAgain", 1),
                              valueOr(t, "decOpenCardPresentCent", 0)};
    const QString columns = QStringLiteral("Code, Name, Discount, ShowNO, Remark, JFRate, AccountMinimumMoney, LifeDays,"
                                           " GainMoneyRote, ServiceChargeCycle, ServiceChargePrice, AddCentToParentCard,"
                                           " DeductSChargeMode, CanFundAgain, OpenCardPresentCent");
    if (id <= 0) {
        QVariantList insert = values;
        insert << shop;
        // The shop fills the sixteenth placeholder, after the fifteen shared values. SaleType 3
        // and the four zeros are set only on insert; an update leaves them and ShopID as they are.
        return D::exec(db, QStringLiteral("INSERT INTO SvrCardTypes (") + columns
                               + QStringLiteral(", ShopID, SaleType, TimeMoney, TimeRate, IsStop, IsGlobal)"
                                                " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,3,0,0,0,0)"),
                       insert)
            .lastInsertId()
            .toLongLong();
    }
    QVariantList update = values;
    update << id;
    // Each comma becomes "=?,", so "Code, Name" turns into "Code=?, Name" and the text added after
    // it supplies the last "=?". The replace works in place, hence the copy of columns.
    D::exec(db, QStringLiteral("UPDATE SvrCardTypes SET ") + QString(columns).replace(QStringLiteral(","), QStringLiteral("=?,"))
                    + QStringLiteral("=? WHERE ID=?"),
            update);
    return id;
}

// The time items; answers the opening value of their opening times.
double saveTimeItems(const QSqlDatabase &db, qint64 typeId, const QList<R> &items, QList<QVariantList> &openingLines)
{
    // Ids of the rows sent back or just inserted; rows of this type not listed here are deleted at
    // the end.
    QList<qint64> kept;
    double value = 0;
    for (const R &r : items) {
        const double time = CardTypeData::number(r, "decTime");
        const double money = CardTypeData::number(r, "decMoney");
        const double opening = CardTypeData::number(r, "decDefaultTime");
        if (time < 0 || money < 0 || opening < 0)
            throw L::Refusal{QStringLiteral("项目次数比或开卡充值次数不能小于 0")};
        const qint64 itemId = r.value(QStringLiteral("intItemID")).toLongLong();
        const qint64 rowId = r.value(QStringLiteral("intID")).toLongLong();
        if (rowId > 0) {
            // The CardTypeID condition keeps a row id belonging to another type from changing that
            // type's item.
            D::exec(db, QStringLiteral("UPDATE SvrCardTypeTimeItems SET ItemID=?, Time=?, Money=?, DefaultTime=? WHERE ID=? AND CardTypeID=?"),
                    {itemId, time, money, opening, rowId, typeId});
            kept << rowId;
        } else {
            kept << D::exec(db, QStringLiteral("INSERT INTO SvrCardTypeTimeItems (CardTypeID, ItemID, Time, Money, DefaultTime)"
                                               " VALUES (?,?,?,?,?)"),
                            {typeId, itemId, time, money, opening})
                        .lastInsertId()
                        .toLongLong();
        }
        // Money is the price of Time uses, so the opening uses are valued in proportion: 100 for
        // 10 uses with 5 at opening gives 100 * 5 / 10 = 50. The test also prevents division by
        // zero; an item failing it is still stored but adds no opening line.
        if (opening > 0 && time > 0 && money > 0) {
            const double itemValue = money * opening / time;
            value += itemValue;
            openingLines << QVariantList{3, itemId, 0, opening, itemValue, 0};
        }
    }
    // The ids are gathered first and deleted afterwards, so the table does not change while the
    // query is being read. An empty item list drops all the type's items.
    QSqlQuery old = D::exec(db, QStringLiteral("SELECT ID FROM SvrCardTypeTimeItems WHERE CardTypeID=?"), {typeId});
    QList<qint64> gone;
    while (old.next())
        if (!kept.contains(old.value(0).toLongLong()))
            gone << old.value(0).toLongLong();
    for (qint64 g : gone)
        D::exec(db, QStringLiteral("DELETE FROM SvrCardTypeTimeItems WHERE ID=?"), {g});
    return value;
}

// Splits the opening deposit into account lines and stores them under the type's single opening
// mode. lines is taken by value, so the lines added here stay local.
void saveOpeningMode(const QSqlDatabase &db, qint64 typeId, const R &t, QList<QVariantList> lines, double itemValue)
{
    const double paid = CardTypeData::number(t, "decOpenCardSaveingMoney");
    const double present = CardTypeData::number(t, "decOpenCardPresentMoney");
    // The mere presence of intAlonePresent marks the new style, even when its value is 0.
    const bool newStyle = t.contains(QStringLiteral("intAlonePresent"));
    const bool alone = newStyle && t.value(QStringLiteral("intAlonePresent")).toInt() != 0;
    // The money account gets what the time items leave over. With 500 paid, 100 present and items
    // worth 50, it is 550, or 450 when the present has its own account.
    const double money = (alone ? paid : paid + present) - itemValue;
    // The small margin lets through a remainder just below zero left by floating-point arithmetic,
    // such as -0.001.
    if (money < -0.004)
        throw L::Refusal{QStringLiteral("开卡储值账户存款额不能小于 0,请对开卡存款总额做相应调整")};
    QSqlQuery m = D::exec(db, QStringLiteral("SELECT ID FROM SvrFundModes WHERE CardTypeID=? AND IsDefault=?"),
                          {typeId, CardTypeData::kOpeningMode});
    qint64 modeId = m.next() ? m.value(0).toLongLong() : 0;
    // The old style is stored as NULL, which keeps it distinct from a new-style 0.
    const QVariant alonePresent = newStyle ? QVariant(alone ? 1 : 0) : QVariant();
    if (modeId == 0)
        modeId = D::exec(db, QStringLiteral("INSERT INTO SvrFundModes (CardTypeID, Code, Name, IsDefault, TotalFundMoney,"
                                            " OpenCardPresentMoney, AlonePresent) VALUES (?, '', '默认存款模式', ?, ?, ?, ?)"),
                         {typeId, CardTypeData::kOpeningMode, paid, present, alonePresent})
                     .lastInsertId()
                     .toLongLong();
    else
        D::exec(db, QStringLiteral("UPDATE SvrFundModes SET TotalFundMoney=?, OpenCardPresentMoney=?, AlonePresent=? WHERE ID=?"),
                {paid, present, alonePresent, modeId});
    // The detail lines are rebuilt on every save; without this delete, saving again would double
    // them.
    D::exec(db, QStringLiteral("DELETE FROM SvrFundModeDetails WHERE FundModeID=?"), {modeId});
    // The last value is the paid part of the money account, capped by its balance: 500 of 550 in
    // the example above, but 50 when 100 is paid and items take 50. The line is written even when
    // the balance is zero.
    lines.prepend(QVariantList{1, -1, 0, 0, money, std::min(paid, money)});
    if (alone && present > 0)
        lines << QVariantList{4, 0, -2, 0, present, 0};
    const double cent = CardTypeData::number(t, "decOpenCardPresentCent");
    // Points get a line whether or not the present is independent, but only in the new style;
    // saveType stores them on the type in either case.
    if (newStyle && cent > 0)
        lines << QVariantList{4, 0, -1, 0, cent, 0};
    for (QVariantList line : lines) {
        // Each line holds six values in column order from AccountCate to FundMoney; the mode id
        // goes in front as FundModeID.
        line.prepend(modeId);
        D::exec(db, QStringLiteral("INSERT INTO SvrFundModeDetails (FundModeID, AccountCate, ItemID, ACateID, FundTime,"
                                   " AccountMoney, FundMoney) VALUES (?,?,?,?,?,?,?)"),
                line);
    }
}

// The order of the three saves matters: saveType yields the id the other two store under, and
// saveTimeItems yields the opening lines and their value, which saveOpeningMode subtracts from the
// deposit.
QString updateInfo(const SoapCall &call, const QString &args)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        const QDomDocument data = L::dataDocument(args);
        const QDomElement root = data.documentElement();
        const QList<R> base = CardTypeData::records(
            root.firstChildElement(QStringLiteral("CardType")).firstChildElement(QStringLiteral("RecordSet")));
        // Only the first CardType record is used, for both the type and its deposit, so at least
        // one must be there. A missing TimeItemSet is not refused here.
        if (base.isEmpty())
            throw L::Refusal{QStringLiteral("数据格式有误")};
        const qint64 id = saveType(db, CardTypeData::shopOf(call), root.attribute(QStringLiteral("CardTypeID")).toLongLong(),
                                   base.first());
        QList<QVariantList> lines;
        const double itemValue = saveTimeItems(
            db, id,
            CardTypeData::records(root.firstChildElement(QStringLiteral("TimeItemSet")).firstChildElement(QStringLiteral("RecordSet"))),
            lines);
        saveOpeningMode(db, id, base.first(), lines, itemValue);
        QDomDocument doc = L::okDocument();
        // Returns the id so that the caller learns the one given to a new type.
        doc.documentElement().setAttribute(QStringLiteral("CardTypeID"), QString::number(id));
        return L::text(doc);
    });
}

const CommonVerbRegistry::Registration registration("cardtype_updateinfo", updateInfo);

} // namespace file_cardtype_updateinfo
} // namespace
} // namespace quellix
