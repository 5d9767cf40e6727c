// The member records of WSMember: reading, adding, changing and deleting
// members, the checks of a same code or name, the next free code, the
// look-up and the birthday list. A member code is unique in its shop, and a
// member who still holds a card cannot be deleted.
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"

namespace quellix {
namespace {

using D = MemberServiceData;

const QString kMemberColumns =
    QStringLiteral("SELECT ID, ShopID, Code, Name, MobilePhone, PYCode, Birthday FROM SvrMembers");

QString memberRows(const SoapCall &call, const QString &where, const QVariantList &values)
{
    return D::rows(call, kMemberColumns + where, values);
}

// The look-up's conditions the services understand: PYCode, MobilePhone and
// MemberName, each matched as a part of the field.
QString lookUpWhere(const SoapCall &call, QVariantList &binds)
{
    QString where = QStringLiteral(" WHERE ShopID=?");
    binds << call.argInt(QStringLiteral("shopid"));
    static const std::pair<const char *, const char *> keys[] = {
        {"PYCode", "PYCode"}, {"MobilePhone", "MobilePhone"}, {"MemberName", "Name"}};
    const QStringList parts = call.arg(QStringLiteral("lookup")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const auto &[key, column] : keys) {
        for (const QString &part : parts) {
            if (part.section(QLatin1Char('='), 0, 0).compare(QLatin1String(key), Qt::CaseInsensitive) != 0)
                continue;
            where += QStringLiteral(" AND ") + QLatin1String(column) + QStringLiteral(" LIKE '%' || ? || '%'");
            binds << part.section(QLatin1Char('='), 1);
        }
    }
    return where;
}

QString saveMember(const SoapCall &call, bool insert)
{
    const QHash<QString, QString> m = D::readRecord(call.arg(QStringLiteral("memberxml")));
    const int shopId = m.value(QStringLiteral("ShopID")).toInt();
    const int id = insert ? 0 : m.value(QStringLiteral("ID")).toInt();
    const QString code = m.value(QStringLiteral("Code")).trimmed();
    if (code.isEmpty())
        throw SoapFaultError(QStringLiteral("会员编号不能为空"));
    if (D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrMembers WHERE ShopID=? AND Code=? AND ID<>?"),
              {shopId, code, id})
        > 0)
        throw SoapFaultError(QStringLiteral("会员编号已经存在: ") + code);
    const QVariantList values{shopId,
                              code,
                              m.value(QStringLiteral("Name")),
                              m.value(QStringLiteral("MobilePhone")),
                              m.value(QStringLiteral("PYCode")),
                              m.value(QStringLiteral("Birthday"))};
    return D::open(call).withDatabase([&](const QSqlDatabase &db) {
        if (insert) {
            const qint64 newId = D::exec(db,
                                         QStringLiteral("INSERT INTO SvrMembers (ShopID, Code, Name, MobilePhone,"
                                                        " PYCode, Birthday) VALUES (?,?,?,?,?,?)"),
                                         values)
                                     .lastInsertId()
                                     .toLongLong();
            return QString::number(newId);
        }
        QVariantList binds = values;
        binds << id;
        const int changed = D::exec(db,
                                    QStringLiteral("UPDATE SvrMembers SET ShopID=?, Code=?, Name=?, MobilePhone=?,"
                                                   " PYCode=?, Birthday=? WHERE ID=?"),
                                    binds)
                                .numRowsAffected();
        return changed > 0 ? QStringLiteral("1") : QString();
    });
}

SoapResult getMemberXMLString(const SoapCall &call)
{
    return SoapResult::text(memberRows(call, QStringLiteral(" WHERE ShopID=? AND ID=?"),
                                       {call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("id"))}));
}

SoapResult getJoinMemberListXMLString(const SoapCall &call)
{
    return SoapResult::text(
        memberRows(call, QStringLiteral(" WHERE ShopID=? ORDER BY ID"), {call.argInt(QStringLiteral("shopid"))}));
}

SoapResult getMemberMobilePhoneListByBirthday2(const SoapCall &call)
{
    // Birthdays are kept as "yyyy-MM-dd"; the day of the year is what counts.
    return SoapResult::text(D::rows(call,
                                    QStringLiteral("SELECT ID, Name, MobilePhone FROM SvrMembers WHERE ShopID=?"
                                                   " AND MobilePhone<>'' AND substr(Birthday, 6)=substr(?, 6)"),
                                    {call.argInt(QStringLiteral("shopid")), call.arg(QStringLiteral("birthday"))}));
}

SoapResult getMemberMaxCode(const SoapCall &call)
{
    const int length = int(call.argInt(QStringLiteral("codelength")));
    const qint64 next = D::open(call).withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db,
                              QStringLiteral("SELECT MAX(CAST(Code AS INTEGER)) FROM SvrMembers WHERE ShopID=?"
                                             " AND length(Code)=? AND Code NOT GLOB '*[^0-9]*'"),
                              {call.argInt(QStringLiteral("shopid")), length});
        return (q.next() ? q.value(0).toLongLong() : 0) + 1;
    });
    return SoapResult::text(QString::number(next).rightJustified(length, QLatin1Char('0')));
}

SoapResult deleteMember(const SoapCall &call)
{
    const qint64 id = call.argInt(QStringLiteral("id"));
    if (D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrCards WHERE MemberID=?"), {id}) > 0)
        return SoapResult::boolean(false);
    return SoapResult::boolean(D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, QStringLiteral("DELETE FROM SvrMembers WHERE ShopID=? AND ID=?"),
                       {call.argInt(QStringLiteral("shopid")), id})
                   .numRowsAffected()
            > 0;
    }));
}

SoapResult checkDeleteMember(const SoapCall &call)
{
    const int cards = D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrCards WHERE MemberID=?"),
                            {call.argInt(QStringLiteral("id"))});
    return SoapResult::text(cards > 0 ? ShopSession::resultDocument(false, QStringLiteral("该会员还持有会员卡，不能删除"))
                                      : ShopSession::resultDocument(true, QString()));
}

SoapResult checkSame(const SoapCall &call, const char *column, const char *arg)
{
    return SoapResult::boolean(
        D::scalar(call,
              QStringLiteral("SELECT COUNT(*) FROM SvrMembers WHERE ShopID=? AND ID<>? AND ") + QLatin1String(column)
                  + QStringLiteral("=?"),
              {call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("id")), call.arg(QLatin1String(arg))})
        > 0);
}

SoapResult getMemberTotalRecordsByLookUp(const SoapCall &call)
{
    QVariantList binds;
    const QString where = lookUpWhere(call, binds);
    return SoapResult::integer(D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrMembers") + where, binds));
}

SoapResult getMemberByLookUp(const SoapCall &call)
{
    QVariantList binds;
    const QString where = lookUpWhere(call, binds) + QStringLiteral(" ORDER BY ID LIMIT ? OFFSET ?");
    binds << call.argInt(QStringLiteral("limitmaxrowcount")) << call.argInt(QStringLiteral("limitfirstrow"));
    return SoapResult::text(memberRows(call, where, binds));
}

const SoapOperationRegistry::Registration r1("WSMember", "GetMemberXMLString", getMemberXMLString);
const SoapOperationRegistry::Registration r2("WSMember", "GetJoinMemberListXMLString", getJoinMemberListXMLString);
const SoapOperationRegistry::Registration r3("WSMember", "GetMemberMobilePhoneListByBirthday2",
                                             getMemberMobilePhoneListByBirthday2);
const SoapOperationRegistry::Registration r4("WSMember", "GetMemberMaxCode", getMemberMaxCode);
const SoapOperationRegistry::Registration r5("WSMember", "InsertMemberR",
                                             [](const SoapCall &c) { return SoapResult::text(saveMember(c, true)); });
const SoapOperationRegistry::Registration r6("WSMember", "UpdateMember", [](const SoapCall &c) {
    return SoapResult::boolean(!saveMember(c, false).isEmpty());
});
const SoapOperationRegistry::Registration r7("WSMember", "DeleteMember", deleteMember);
const SoapOperationRegistry::Registration r8("WSMember", "CheckDeleteMember", checkDeleteMember);
const SoapOperationRegistry::Registration r9("WSMember", "CheckMemberSameCode",
                                             [](const SoapCall &c) { return checkSame(c, "Code", "code"); });
const SoapOperationRegistry::Registration r10("WSMember", "CheckMemberSameName",
                                              [](const SoapCall &c) { return checkSame(c, "Name", "name"); });
const SoapOperationRegistry::Registration r11("WSMember", "GetMemberTotalRecordsByLookUp",
                                              getMemberTotalRecordsByLookUp);
const SoapOperationRegistry::Registration r12("WSMember", "GetMemberByLookUp", getMemberByLookUp);

} // namespace
} // namespace quellix
