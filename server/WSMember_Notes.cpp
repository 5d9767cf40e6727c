// The member's consumption logs, picture logs and reminders of WSMember. Logs
// come as records with their values as element text and go back as record
// sets; an insert answers the new ID with a message, a change or delete
// answers nothing when done and the reason otherwise. Reminders come as a
// record set of one row and are answered with their id.
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "core/tools/InputLimits.h"

#include <QDate>
#include <QDomDocument>

#include <algorithm>

namespace quellix {
namespace {
namespace file_WSMember_Notes {

using D = MemberServiceData;

// These texts are stored in the Kind column, which tells the two sorts of log apart in their
// shared table. Changing one would hide the rows already saved under it.
const QString kLog = QStringLiteral("Log");
const QString kImageLog = QStringLiteral("ImageLog");

// ID must stay first, because insertLog and updateLog cut it off with mid(1). The names are both
// the table's columns and the record's field names, and byMember selects them in this order. A
// kind other than kLog gets the picture list.
QStringList columnsOf(const QString &kind)
{
    if (kind == kLog)
        return {QStringLiteral("ID"),       QStringLiteral("ShopID"),     QStringLiteral("MemberID"),
                QStringLiteral("MemberName"), QStringLiteral("RegDate"),  QStringLiteral("Item"),
                QStringLiteral("ItemMoney"), QStringLiteral("AddProduct"), QStringLiteral("Employee"),
                QStringLiteral("FeedBack"), QStringLiteral("CreateMan"),  QStringLiteral("CreateTime"),
                QStringLiteral("EditMan"),  QStringLiteral("EditTime")};
    return {QStringLiteral("ID"),         QStringLiteral("ShopID"),     QStringLiteral("MemberID"),
            QStringLiteral("MemberName"), QStringLiteral("RegDate"),    QStringLiteral("CreateMan"),
            QStringLiteral("CreateTime"), QStringLiteral("EditMan"),    QStringLiteral("EditTime"),
            QStringLiteral("HasImage"),   QStringLiteral("MainImage"),  QStringLiteral("SketchImage"),
            QStringLiteral("ImageRemark")};
}

QString idReply(qint64 id, const QString &message)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Data"));
    QDomElement result = doc.createElement(QStringLiteral("Result"));
    // appendChild returns the node it appended, so this one line puts Data under the document and
    // Result under Data.
    doc.appendChild(root).appendChild(result);
    QDomElement idEl = doc.createElement(QStringLiteral("ID"));
    idEl.appendChild(doc.createTextNode(QString::number(id)));
    QDomElement msg = doc.createElement(QStringLiteral("Message"));
    msg.appendChild(doc.createTextNode(message));
    result.appendChild(idEl);
    result.appendChild(msg);
    // The indent of -1 adds no white space between the elements.
    return doc.toString(-1);
}

QString insertLog(const SoapCall &call, const QString &kind, const QString &xml)
{
    const QHash<QString, QString> r = D::readRecord(xml);
    // A missing or non-numeric MemberID is read as 0, so it is refused like a negative one: the
    // answer has ID 0 and the reason, and nothing is written.
    if (r.value(QStringLiteral("MemberID")).toInt() <= 0)
        return idReply(0, QStringLiteral("请指定会员"));
    // The ID is left out because the database assigns it. A field the record lacks is still
    // inserted, with an empty value, unlike in updateLog.
    QStringList names = columnsOf(kind).mid(1);
    QVariantList values;
    for (const QString &n : names)
        values << r.value(n);
    // Kind goes to the front of both lists so that names and values stay in step. A consumption
    // log then has 14 columns, its 13 fields and Kind, and a picture log 13.
    names.prepend(QStringLiteral("Kind"));
    values.prepend(kind);
    const qint64 id = D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db,
                       QStringLiteral("INSERT INTO SvrMemberLogs (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                           + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                       values)
            .lastInsertId()
            .toLongLong();
    });
    // Success is a new ID together with an empty message.
    return idReply(id, QString());
}

QString updateLog(const SoapCall &call, const QString &kind, const QString &xml)
{
    // A field the record leaves out keeps its value.
    const QHash<QString, QString> r = D::readRecord(xml);
    QStringList names;
    QVariantList values;
    // The loop runs over the known columns and not over the record, so a field name that is not in
    // the list cannot reach the SQL text.
    for (const QString &n : columnsOf(kind).mid(1)) {
        if (!r.contains(n))
            continue;
        names << n;
        values << r.value(n);
    }
    // Without this the SET list would have no column name and the statement would not parse.
    // Setting the ID to itself changes nothing but still tells, through the affected rows, whether
    // the record exists.
    if (names.isEmpty()) {
        names << QStringLiteral("ID");
        values << r.value(QStringLiteral("ID")).toInt();
    }
    // The values of the WHERE clause come last, in the order ID, Kind. Matching the kind keeps an
    // update of consumption logs from touching a picture log with that ID, and the other way
    // round.
    values << r.value(QStringLiteral("ID")).toInt() << kind;
    const bool done = D::open(call).withDatabase([&](const QSqlDatabase &db) {
        // With RegDate and Item in the record the statement reads "SET RegDate=?,Item=? WHERE ID=?
        // AND Kind=?" and takes four values; the tail completes the last name.
        return D::exec(db, QStringLiteral("UPDATE SvrMemberLogs SET ") + names.join(QStringLiteral("=?,"))
                               + QStringLiteral("=? WHERE ID=? AND Kind=?"),
                       values)
                   .numRowsAffected()
            > 0;
    });
    return done ? QString() : QStringLiteral("记录不存在");
}

QString deleteLog(const SoapCall &call, const QString &kind)
{
    const bool done = D::open(call).withDatabase([&](const QSqlDatabase &db) {
        // Kind, shop and ID must all match, so a log of another shop or of the other kind is
        // answered like one that does not exist.
        return D::exec(db, QStringLiteral("DELETE FROM SvrMemberLogs WHERE Kind=? AND ShopID=? AND ID=?"),
                       {kind, call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("id"))})
                   .numRowsAffected()
            > 0;
    });
    return done ? QString() : QStringLiteral("记录不存在");
}

SoapResult byMember(const SoapCall &call, const QString &kind)
{
    // The order by ID keeps the paging steady between calls; the offset counts the rows to skip,
    // so 0 starts with the first log. The binds follow the placeholders from Kind to the offset.
    return SoapResult::text(D::recordSetReply(
        call,
        QStringLiteral("SELECT ") + columnsOf(kind).join(QLatin1Char(','))
            + QStringLiteral(" FROM SvrMemberLogs WHERE Kind=? AND ShopID=? AND MemberID=? ORDER BY ID LIMIT ? OFFSET ?"),
        {kind, call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("memberid")),
         call.argInt(QStringLiteral("limitmaxrowcount")), call.argInt(QStringLiteral("limitfirstrow"))}));
}

SoapResult totalByMember(const SoapCall &call, const QString &kind)
{
    // The conditions are those of byMember without the paging. They have to be changed together,
    // or the total would no longer fit the pages.
    return SoapResult::integer(D::scalar(call,
                                         QStringLiteral("SELECT COUNT(*) FROM SvrMemberLogs WHERE Kind=? AND ShopID=? AND MemberID=?"),
                                         {kind, call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("memberid"))}));
}

// ---- reminders ----------------------------------------------------------------

// Due on a date: a one-off reminder of that day, or a periodic one of that
// day of the month.
QString dueOn(const QString &rdate, QVariantList &binds)
{
    // Text that is not a date of this form gives an invalid QDate, whose day() is 0.
    const QDate date = QDate::fromString(rdate, QStringLiteral("yyyy-MM-dd"));
    // For "2024-03-15" the binds are that text and 15. They are appended to the caller's list, so
    // the returned condition must come after the placeholders already bound and before later ones.
    // The day has to be equal, so a monthly reminder for day 31 is not due in a shorter month.
    binds << rdate << date.day();
    // Ten characters of the one-off time are its date, so a time of day stored behind it does not
    // matter.
    return QStringLiteral(" AND ((intRemindType=0 AND substr(dtmOneOffTime, 1, 10)=?) OR (intRemindType=1 AND intRemindDay=?))");
}

SoapResult getMemberRemind(const SoapCall &call)
{
    QString where = QStringLiteral(" WHERE intShopID=?");
    QVariantList binds{call.argInt(QStringLiteral("shopid"))};
    // A member ID of 0 or less, or none, lists the reminders of the whole shop.
    if (const qint64 member = call.argInt(QStringLiteral("memberid")); member > 0) {
        where += QStringLiteral(" AND intMemberID=?");
        binds << member;
    }
    // The date is optional here, and without it reminders are listed whether due or not;
    // getMemberRemindCount applies the date condition in each call.
    if (const QString rdate = call.arg(QStringLiteral("rdate")); !rdate.isEmpty())
        where += dueOn(rdate, binds);
    return SoapResult::text(D::recordSetReply(
        call,
        QStringLiteral("SELECT intID, intShopID, intMemberID, intRemindType, dtmOneOffTime, intRemindDay, vhrRemindContent,"
                       " dtmCreateTime FROM SvrMemberReminds")
            + where + QStringLiteral(" ORDER BY intID"),
        binds));
}

SoapResult getMemberRemindCount(const SoapCall &call)
{
    QVariantList binds{call.argInt(QStringLiteral("shopid"))};
    // The shop is already in the list, matching the first placeholder of the count below, and
    // dueOn appends its two values behind it.
    const QString where = dueOn(call.arg(QStringLiteral("rdate")), binds);
    return SoapResult::integer(D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrMemberReminds WHERE intShopID=?") + where, binds));
}

SoapResult updateMemberRemind(const SoapCall &call)
{
    const QHash<QString, QString> r = D::readRowRecordSet(call.arg(QStringLiteral("strxml")));
    const int member = r.value(QStringLiteral("intMemberID")).toInt();
    // A reminder without a member is not stored and is answered with "0", the same as an update
    // that finds no row.
    if (member <= 0)
        return SoapResult::text(QStringLiteral("0"));
    const qint64 id = r.value(QStringLiteral("intID")).toInt();
    // The shop comes from the call and not from the record. The order is that of the column lists
    // in both statements below, which have to be kept alike.
    const QVariantList values{call.argInt(QStringLiteral("shopid")), member, r.value(QStringLiteral("intRemindType")).toInt(),
                              r.value(QStringLiteral("dtmOneOffTime")), r.value(QStringLiteral("intRemindDay")).toInt(),
                              r.value(QStringLiteral("vhrRemindContent")), r.value(QStringLiteral("dtmCreateTime"))};
    const qint64 saved = D::open(call).withDatabase([&](const QSqlDatabase &db) -> qint64 {
        // An intID that is missing, zero or negative means a new reminder, and the answer is the
        // ID the database gave it.
        if (id <= 0)
            return D::exec(db, QStringLiteral("INSERT INTO SvrMemberReminds (intShopID, intMemberID, intRemindType, dtmOneOffTime,"
                                              " intRemindDay, vhrRemindContent, dtmCreateTime) VALUES (?,?,?,?,?,?,?)"),
                           values)
                .lastInsertId()
                .toLongLong();
        // The shared list is const, so the update takes a copy and adds the ID for its WHERE
        // clause at the end.
        QVariantList binds = values;
        binds << id;
        return D::exec(db, QStringLiteral("UPDATE SvrMemberReminds SET intShopID=?, intMemberID=?, intRemindType=?,"
                                          " dtmOneOffTime=?, intRemindDay=?, vhrRemindContent=?, dtmCreateTime=? WHERE intID=?"),
                       binds)
                       .numRowsAffected()
                > 0
            ? id
            : 0;
    });
    return SoapResult::text(QString::number(saved));
}

SoapResult deleteMemberRemind(const SoapCall &call)
{
    const int done = D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, QStringLiteral("DELETE FROM SvrMemberReminds WHERE intShopID=? AND intID=?"),
                       {call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("mrid"))})
            .numRowsAffected();
    });
    // The answer is the number of rows deleted, so "0" means that the shop has no reminder with
    // this ID.
    return SoapResult::text(QString::number(done));
}

// Both kinds of log share the functions above; the registrations differ in the kind they pass and,
// for insert and update, in the name of the argument holding the record. As with the member
// operations, the Reads tag marks those that just select.
const SoapOperationRegistry::Registration r1("WSMember", "GetMemberLogByMember",
                                             [](const SoapCall &c) { return byMember(c, kLog); }, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r2("WSMember", "GetMemberLogTotalRecordsByMember",
                                             [](const SoapCall &c) { return totalByMember(c, kLog); }, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r3("WSMember", "InsertMemberLog", [](const SoapCall &c) {
    return SoapResult::text(insertLog(c, kLog, c.arg(QStringLiteral("xmlmemberloginfo"))));
});
const SoapOperationRegistry::Registration r4("WSMember", "UpdateMemberLog", [](const SoapCall &c) {
    return SoapResult::text(updateLog(c, kLog, c.arg(QStringLiteral("xmlmemberloginfo"))));
});
const SoapOperationRegistry::Registration r5("WSMember", "DeleteMemberLog",
                                             [](const SoapCall &c) { return SoapResult::text(deleteLog(c, kLog)); });
const SoapOperationRegistry::Registration r6("WSMember", "GetMemberImageLogByMember",
                                             [](const SoapCall &c) { return byMember(c, kImageLog); }, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r7("WSMember", "GetMemberImageLogTotalRecordsByMember",
                                             [](const SoapCall &c) { return totalByMember(c, kImageLog); }, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r8("WSMember", "InsertMemberImageLog", [](const SoapCall &c) {
    return SoapResult::text(insertLog(c, kImageLog, c.arg(QStringLiteral("xmlmemberimageloginfo"))));
});
const SoapOperationRegistry::Registration r9("WSMember", "UpdateMemberImageLog", [](const SoapCall &c) {
    return SoapResult::text(updateLog(c, kImageLog, c.arg(QStringLiteral("xmlmemberimageloginfo"))));
});
const SoapOperationRegistry::Registration r10("WSMember", "DeleteMemberImageLog",
                                              [](const SoapCall &c) { return SoapResult::text(deleteLog(c, kImageLog)); });
const SoapOperationRegistry::Registration r11("WSMember", "GetMemberRemind", getMemberRemind, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r12("WSMember", "GetMemberRemindCount", getMemberRemindCount, SoapOperationRegistry::Reads{});
// One operation both adds and changes reminders, depending on intID, so there is no separate
// insert and the Reads tag is absent.
const SoapOperationRegistry::Registration r13("WSMember", "UpdateMemberRemind", updateMemberRemind);
const SoapOperationRegistry::Registration r14("WSMember", "DeleteMemberRemind", deleteMemberRemind);

} // namespace file_WSMember_Notes
} // namespace
} // namespace quellix
