// The member's consumption logs, picture logs and reminders of WSMember. The
// shop builds their records; the server keeps each whole, with the shop,
// member and date it is looked up by.
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"

namespace quellix {
namespace {

using D = MemberServiceData;

const QString kLog = QStringLiteral("Log");
const QString kImageLog = QStringLiteral("ImageLog");
const QString kRemind = QStringLiteral("Remind");

QString rows(const SoapCall &call, const QString &where, const QVariantList &values)
{
    return D::rows(call, QStringLiteral("SELECT ID, ShopID, MemberID, RDate, Content FROM SvrMemberNotes") + where, values);
}

int count(const SoapCall &call, const QString &where, const QVariantList &values)
{
    return D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrMemberNotes") + where, values);
}

// Adds the record (ID 0 or absent) or replaces the one it names; the reply
// is a result document with the record's ID.
QString save(const SoapCall &call, const QString &kind, const QString &xml, bool mayInsert)
{
    const QHash<QString, QString> r = D::readRecord(xml);
    const int id = r.value(QStringLiteral("ID")).toInt();
    // A field the record leaves out keeps its value (null on a new record).
    const auto field = [&](const char *name, const QString &fallback = QString()) {
        const QString v = r.value(QLatin1String(name), fallback);
        return v.isEmpty() ? QVariant() : QVariant(v);
    };
    const QVariantList values{field("ShopID", call.arg(QStringLiteral("shopid"))), field("MemberID"), field("RDate"), xml};
    const qint64 saved = D::open(call).withDatabase([&](const QSqlDatabase &db) -> qint64 {
        if (id <= 0) {
            if (!mayInsert)
                return 0;
            QVariantList binds{kind};
            binds += values;
            return D::exec(db, QStringLiteral("INSERT INTO SvrMemberNotes (Kind, ShopID, MemberID, RDate, Content)"
                                              " VALUES (?, ifnull(?, 0), ifnull(?, 0), ifnull(?, ''), ?)"),
                           binds)
                .lastInsertId()
                .toLongLong();
        }
        QVariantList binds = values;
        binds << id << kind;
        return D::exec(db, QStringLiteral("UPDATE SvrMemberNotes SET ShopID=ifnull(?, ShopID), MemberID=ifnull(?, MemberID),"
                                          " RDate=ifnull(?, RDate), Content=?"
                                          " WHERE ID=? AND Kind=?"),
                       binds)
                       .numRowsAffected()
                > 0
            ? id
            : 0;
    });
    if (saved == 0)
        return ShopSession::resultDocument(false, QStringLiteral("记录不存在"));
    return ShopSession::resultDocument(true, QString(), {{QStringLiteral("ID"), QString::number(saved)}});
}

QString remove(const SoapCall &call, const QString &kind, const char *idArg)
{
    const bool done = D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, QStringLiteral("DELETE FROM SvrMemberNotes WHERE Kind=? AND ShopID=? AND ID=?"),
                       {kind, call.argInt(QStringLiteral("shopid")), call.argInt(QLatin1String(idArg))})
                   .numRowsAffected()
            > 0;
    });
    return ShopSession::resultDocument(done, done ? QString() : QStringLiteral("记录不存在"));
}

SoapResult byMember(const SoapCall &call, const QString &kind)
{
    return SoapResult::text(rows(call, QStringLiteral(" WHERE Kind=? AND ShopID=? AND MemberID=? ORDER BY ID LIMIT ? OFFSET ?"),
                                 {kind, call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("memberid")),
                                  call.argInt(QStringLiteral("limitmaxrowcount")),
                                  call.argInt(QStringLiteral("limitfirstrow"))}));
}

SoapResult totalByMember(const SoapCall &call, const QString &kind)
{
    return SoapResult::integer(count(call, QStringLiteral(" WHERE Kind=? AND ShopID=? AND MemberID=?"),
                                     {kind, call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("memberid"))}));
}

SoapResult getMemberRemind(const SoapCall &call)
{
    return SoapResult::text(rows(call, QStringLiteral(" WHERE Kind=? AND ShopID=? AND MemberID=? AND RDate=? ORDER BY ID"),
                                 {kRemind, call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("memberid")),
                                  call.arg(QStringLiteral("rdate"))}));
}

SoapResult getMemberRemindCount(const SoapCall &call)
{
    return SoapResult::integer(count(call, QStringLiteral(" WHERE Kind=? AND ShopID=? AND RDate=?"),
                                     {kRemind, call.argInt(QStringLiteral("shopid")), call.arg(QStringLiteral("rdate"))}));
}

SoapResult text(const QString &value)
{
    return SoapResult::text(value);
}

const SoapOperationRegistry::Registration r1("WSMember", "GetMemberLogByMember",
                                             [](const SoapCall &c) { return byMember(c, kLog); });
const SoapOperationRegistry::Registration r2("WSMember", "GetMemberLogTotalRecordsByMember",
                                             [](const SoapCall &c) { return totalByMember(c, kLog); });
const SoapOperationRegistry::Registration r3("WSMember", "InsertMemberLog", [](const SoapCall &c) {
    return text(save(c, kLog, c.arg(QStringLiteral("xmlmemberloginfo")), true));
});
const SoapOperationRegistry::Registration r4("WSMember", "UpdateMemberLog", [](const SoapCall &c) {
    return text(save(c, kLog, c.arg(QStringLiteral("xmlmemberloginfo")), false));
});
const SoapOperationRegistry::Registration r5("WSMember", "DeleteMemberLog",
                                             [](const SoapCall &c) { return text(remove(c, kLog, "id")); });
const SoapOperationRegistry::Registration r6("WSMember", "GetMemberImageLogByMember",
                                             [](const SoapCall &c) { return byMember(c, kImageLog); });
const SoapOperationRegistry::Registration r7("WSMember", "GetMemberImageLogTotalRecordsByMember",
                                             [](const SoapCall &c) { return totalByMember(c, kImageLog); });
const SoapOperationRegistry::Registration r8("WSMember", "InsertMemberImageLog", [](const SoapCall &c) {
    return text(save(c, kImageLog, c.arg(QStringLiteral("xmlmemberimageloginfo")), true));
});
const SoapOperationRegistry::Registration r9("WSMember", "UpdateMemberImageLog", [](const SoapCall &c) {
    return text(save(c, kImageLog, c.arg(QStringLiteral("xmlmemberimageloginfo")), false));
});
const SoapOperationRegistry::Registration r10("WSMember", "DeleteMemberImageLog",
                                              [](const SoapCall &c) { return text(remove(c, kImageLog, "id")); });
const SoapOperationRegistry::Registration r11("WSMember", "GetMemberRemind", getMemberRemind);
const SoapOperationRegistry::Registration r12("WSMember", "GetMemberRemindCount", getMemberRemindCount);
const SoapOperationRegistry::Registration r13("WSMember", "UpdateMemberRemind", [](const SoapCall &c) {
    return text(save(c, kRemind, c.arg(QStringLiteral("strxml")), true));
});
const SoapOperationRegistry::Registration r14("WSMember", "DeleteMemberRemind",
                                              [](const SoapCall &c) { return text(remove(c, kRemind, "mrid")); });

} // namespace
} // namespace quellix
