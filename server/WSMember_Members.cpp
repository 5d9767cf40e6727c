// The member records of WSMember: reading, adding, changing and deleting
// members with their fingerprints, the checks of a same code or name, the
// next free code, the look-up and the birthday list. A member code is unique
// in its shop, and a member who still holds a card cannot be deleted.
#include "ChainScope.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "core/tools/InputLimits.h"

#include <QDomDocument>
#include <QSqlRecord>

namespace quellix {
namespace {
namespace file_WSMember_Members {

using D = MemberServiceData;

// The member record as the services send it; an edit time never set is the
// services' empty date.
const QString kMemberColumns = QStringLiteral(
    "SELECT m.ID, m.ShopID, m.Code, m.Name, m.Sex, m.CardID, m.Address, m.PostCode, m.Birth, m.IsCNBirth, m.Tel,"
    " m.MobilePhone, m.Introducer, m.Remark, m.CreateMan, m.CreateTime, m.EditMan,"
    " CASE WHEN ifnull(m.EditTime,'')='' THEN '0001-01-01 0:00:00' ELSE m.EditTime END AS EditTime,"
    " (SELECT COUNT(*) FROM SvrCards k WHERE k.MemberID=m.ID) AS CardCount, m.SketchImage, m.MainImage,"
    " m.PYCode AS ShortCode, ifnull(c.MemberID, 0) AS MemberCreditAccountID, ifnull(c.AccountSurplus, 0) AS MoneySurplus,"
    " m.PYCode AS vhrShortCode, ifnull(c.CreditLimitMoney, 0) AS decCreditLimitMoney,"
    " ifnull(c.CreditLimitMoney, 0) AS decValidLimitMoney, ifnull(c.AccountSurplus, 0) AS decCreditAccountSurplus,"
    " m.Birthday FROM SvrMembers m LEFT JOIN SvrCreditAccounts c ON c.MemberID=m.ID");

// The look-up's conditions the services understand: the shop, PYCode, MobilePhone and
// MemberName, each matched as a part of the field, and the members whose
// outstanding credit lies between two bounds (both 0: every member).
QString lookUpWhere(const SoapCall &call, QVariantList &binds)
{
    // Shop 0 asks across the chain (the member choice for credit does).
    QString where = QStringLiteral(" WHERE m.ShopID") + ChainScope::callerShopsSql() + QStringLiteral(" AND (?=0 OR m.ShopID=?)");
    // The values are positional, so each condition added to the text below must append its binds
    // in the same order. The shop is bound twice, once for the test against 0 and once for the
    // comparison: shop 3 gives (3=0 OR m.ShopID=3), while shop 0 makes the first half true and
    // leaves just the chain condition.
    binds << call.argInt(QStringLiteral("shopid")) << call.argInt(QStringLiteral("shopid"));
    const QString lookUp = call.arg(QStringLiteral("lookup"));
    // The column names are joined into the SQL as text, so they must stay constants of this table;
    // what the user typed travels through binds instead. Adding a pair here is enough to support
    // another look-up field.
    static const std::pair<const char *, const char *> keys[] = {
        {"PYCode", "m.PYCode"}, {"MobilePhone", "m.MobilePhone"}, {"MemberName", "m.Name"}};
    for (const auto &[key, column] : keys) {
        const QString value = D::lookUpValue(lookUp, QString::fromLatin1(key));
        if (value.isEmpty())
            continue;
        // What the user typed is searched for as it is: "%" and "_" are no wildcards.
        QString escaped = value;
        // The backslash must be doubled first. Done last, it would also double the escapes put in
        // by the next two lines: "50%" would become "50\\%", which means a literal backslash
        // followed by a live wildcard, instead of "50\%".
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        where += QStringLiteral(" AND ") + QLatin1String(column) + QStringLiteral(" LIKE '%' || ? || '%' ESCAPE '\\'");
        binds << escaped;
    }
    // A debt is a negative AccountSurplus, hence the minus sign in the condition: a surplus of
    // -120 counts as 120 outstanding and lies between the bounds 100 and 200. A member without a
    // credit account counts as 0. Bounds that are missing or not numeric are read as 0.
    if (D::lookUpValue(lookUp, QStringLiteral("LookUpType")).compare(QLatin1String("ByCredit"), Qt::CaseInsensitive) == 0) {
        const double begin = D::lookUpValue(lookUp, QStringLiteral("CreditBegin")).toDouble();
        const double end = D::lookUpValue(lookUp, QStringLiteral("CreditEnd")).toDouble();
        if (begin != 0 || end != 0) {
            where += QStringLiteral(" AND -ifnull(c.AccountSurplus, 0) BETWEEN ? AND ?");
            binds << begin << end;
        }
    }
    // Birthdays by month and day between two dates of one year (the desk's
    // birthday reminder asks for one day).
    if (D::lookUpValue(lookUp, QStringLiteral("LookUpType")).compare(QLatin1String("ByBirthday"), Qt::CaseInsensitive) == 0) {
        // Five characters from position 5 cut "2024-03-15" to "03-15", the form strftime gives for
        // the column. Zero-padded text compares in calendar order, so BETWEEN works without the
        // year. A Birthday SQLite cannot read as a date gives NULL there, and its row is not
        // matched.
        const QString from = D::lookUpValue(lookUp, QStringLiteral("Birthday1")).mid(5, 5);
        const QString to = D::lookUpValue(lookUp, QStringLiteral("Birthday2")).mid(5, 5);
        where += QStringLiteral(" AND strftime('%m-%d', m.Birthday) BETWEEN ? AND ?");
        binds << from << to;
    }
    // The text starts with WHERE and uses the aliases m and c, so a caller must select from
    // SvrMembers m joined to SvrCreditAccounts c and may append further conditions, an order or a
    // limit, with their binds after these.
    return where;
}

// The fingerprint rows of a member document, element text per field.
void saveEnrolls(const QSqlDatabase &db, const QString &xml, qint64 memberId)
{
    QDomDocument doc;
    if (!InputLimits::setContent(doc, xml))
        return;
    // A document without an Enroll element leaves the stored fingerprints as they are, whereas an
    // empty Enroll element gets past this test and clears them.
    const QDomElement enroll = doc.documentElement().firstChildElement(QStringLiteral("Enroll"));
    if (enroll.isNull())
        return;
    // The rows are replaced as a whole instead of being compared one by one, so the IDs of
    // SvrMemberEnrolls change with a save and should not be kept elsewhere. The delete relies on
    // the caller's transaction: a refusal in the loop below must bring the old rows back.
    D::exec(db, QStringLiteral("DELETE FROM SvrMemberEnrolls WHERE MemberID=?"), {memberId});
    for (QDomElement row = enroll.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        // A missing or non-numeric EnrollID is read as 0 and still goes through the ownership
        // check before the insert.
        const qint64 enrollId = row.firstChildElement(QStringLiteral("EnrollID")).text().toLongLong();
        // A member is bound only to its own chain's fingerprints; the refusal
        // rolls the whole save back.
        ChainScope::requireOwn(db, ChainScope::Kind::Enroll, enrollId);
        D::exec(db, QStringLiteral("INSERT INTO SvrMemberEnrolls (MemberID, EnrollID, EnrollNO) VALUES (?,?,?)"),
                {memberId, enrollId, row.firstChildElement(QStringLiteral("EnrollNO")).text().toInt()});
    }
}

// Returns the member's ID as text, or an empty string when an update finds no row with that ID. A
// blank or already used code ends in a SoapFaultError before anything is written. The same text is
// read twice, here for the fields and in saveEnrolls for the fingerprints.
QString saveMember(const SoapCall &call, bool insert)
{
    const QString xml = call.arg(QStringLiteral("memberxml"));
    const QHash<QString, QString> m = D::readRecord(xml);
    // The member is kept under the shop the session is (a record without a
    // shop would be no chain's).
    const qint64 shopId = ChainScope::actingShop(call, m.value(QStringLiteral("ShopID")).toLongLong());
    // An insert uses 0, so the duplicate check below leaves out no stored member; an update uses
    // its own ID, so a member can be saved again with an unchanged code.
    const int id = insert ? 0 : m.value(QStringLiteral("ID")).toInt();
    const QString code = m.value(QStringLiteral("Code")).trimmed();
    if (code.isEmpty())
        throw SoapFaultError(QStringLiteral("会员编号不能为空"));
    // The code is compared within one shop, so two shops may each have a member 0001.
    if (D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrMembers WHERE ShopID=? AND Code=? AND ID<>?"),
                  {shopId, code, id})
        > 0)
        throw SoapFaultError(QStringLiteral("会员编号已经存在: ") + code);
    // These names serve both as SQL columns and as field names of the record. An update writes the
    // full list too, so a field missing from the record overwrites the stored value instead of
    // keeping it, and the sender has to pass the whole record.
    static const char *const columns[] = {"ShopID",     "Code",      "Name",       "Sex",         "CardID",
                                          "Address",    "PostCode",  "Birth",      "IsCNBirth",   "Tel",
                                          "MobilePhone", "Introducer", "Remark",    "CreateMan",   "CreateTime",
                                          "EditMan",    "EditTime",  "SketchImage", "MainImage",  "Birthday"};
    QVariantList values;
    QStringList names;
    for (const char *c : columns) {
        // Names and values grow in step, because the SQL is built from one and the binds from the
        // other. The corrections after the loop find their slot through the name's position, so
        // the column order above may change freely.
        names << QString::fromLatin1(c);
        values << m.value(QString::fromLatin1(c));
    }
    // Stored as a number, with a missing field becoming 0, since the birthday list tells solar
    // from lunar by comparing this column with 0 and 1.
    values[names.indexOf(QStringLiteral("IsCNBirth"))] = m.value(QStringLiteral("IsCNBirth")).toInt();
    // The birthday as a date follows the text the shop keeps.
    if (!m.value(QStringLiteral("Birth")).isEmpty())
        values[names.indexOf(QStringLiteral("Birthday"))] = m.value(QStringLiteral("Birth"));
    // The record is sent out with PYCode under the name ShortCode, so that name is looked for
    // first when it comes back. PYCode is the fallback just when ShortCode is absent; a ShortCode
    // that is present but empty still wins.
    names << QStringLiteral("PYCode");
    values << m.value(QStringLiteral("ShortCode"), m.value(QStringLiteral("PYCode")));
    return D::open(call).withDatabase([&](QSqlDatabase db) {
        // The member row and its fingerprints are saved together. An exception from saveEnrolls
        // leaves this scope before the commit.
        D::Transaction tx(db);
        qint64 saved = 0;
        if (insert) {
            // One placeholder is made per name, 21 in all: the 20 columns of the table above and
            // PYCode.
            saved = D::exec(db,
                            QStringLiteral("INSERT INTO SvrMembers (") + names.join(QLatin1Char(','))
                                + QStringLiteral(") VALUES (") + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))
                                + QLatin1Char(')'),
                            values)
                        .lastInsertId()
                        .toLongLong();
        } else {
            QVariantList binds = values;
            binds << id;
            // Joining with "=?," gives "ShopID=?,Code=?,...,PYCode", and the tail supplies the
            // "=?" of the last name, so the ID has to be the last bind. SQLite counts matched rows
            // even if their values do not change, so saving an unaltered member still succeeds.
            saved = D::exec(db, QStringLiteral("UPDATE SvrMembers SET ") + names.join(QStringLiteral("=?,")) + QStringLiteral("=? WHERE ID=?"),
                            binds)
                            .numRowsAffected()
                    > 0
                ? id
                : 0;
        }
        // With an unknown ID nothing was updated, and its fingerprints are left alone as well.
        if (saved > 0)
            saveEnrolls(db, xml, saved);
        tx.commit();
        return saved > 0 ? QString::number(saved) : QString();
    });
}

SoapResult getMemberXMLString(const SoapCall &call)
{
    const qint64 id = call.argInt(QStringLiteral("id"));
    return SoapResult::text(D::read(call, [&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, kMemberColumns + QStringLiteral(" WHERE m.ShopID=? AND m.ID=?"),
                              {call.argInt(QStringLiteral("shopid")), id});
        QDomDocument doc;
        // The record is parsed back into a tree so that Enroll can be hung under the root, which
        // is where saveEnrolls looks for it. The fields are written as child elements there, so a
        // record read here can be sent back for saving.
        doc.setContent(D::rowsDocument(q));
        QDomElement enroll = doc.createElement(QStringLiteral("Enroll"));
        doc.documentElement().appendChild(enroll);
        QSqlQuery e = D::exec(db, QStringLiteral("SELECT ID, MemberID, EnrollID, EnrollNO FROM SvrMemberEnrolls"
                                                 " WHERE MemberID=? ORDER BY ID"),
                              {id});
        while (e.next()) {
            QDomElement row = doc.createElement(QStringLiteral("Row"));
            // The bound is the number of columns selected above and must follow that list; the
            // element names come from the column names.
            for (int i = 0; i < 4; ++i) {
                QDomElement f = doc.createElement(e.record().fieldName(i));
                f.appendChild(doc.createTextNode(e.value(i).toString()));
                row.appendChild(f);
            }
            enroll.appendChild(row);
        }
        return doc.toString(-1);
    }));
}

SoapResult getJoinMemberListXMLString(const SoapCall &call)
{
    return SoapResult::text(D::recordSetReply(call, kMemberColumns + QStringLiteral(" WHERE m.ShopID=? ORDER BY m.ID"),
                                              {call.argInt(QStringLiteral("shopid"))}));
}

SoapResult getMemberMobilePhoneListByBirthday2(const SoapCall &call)
{
    // A birthday is kept as "yyyy-MM-dd" or "MM-dd", solar or lunar; the
    // month and day are what count. No lunar date is sent for a leap month.
    const QString lunar = call.arg(QStringLiteral("cnbirthday"));
    // The last five characters of Birth serve both stored forms: "1990-03-15" and "03-15" each
    // give "03-15". The asked date must be a full one, as its month and day are taken from
    // position 6. The lunar date is bound twice, once to switch its branch off when empty and once
    // to compare. The replacements then unwrap the Row elements, which works because a row holds
    // this single field.
    return SoapResult::text(D::rows(call,
                                    QStringLiteral("SELECT MobilePhone FROM SvrMembers WHERE ShopID=? AND MobilePhone<>''"
                                                   " AND ((ifnull(IsCNBirth, 0)=0 AND substr(Birth, -5)=substr(?, 6, 5))"
                                                   " OR (IsCNBirth=1 AND ?<>'' AND substr(Birth, -5)=substr(?, 6, 5)))"),
                                    {call.argInt(QStringLiteral("shopid")), call.arg(QStringLiteral("birthday")), lunar, lunar})
                                .replace(QStringLiteral("<Row><MobilePhone "), QStringLiteral("<MobilePhone "))
                                .replace(QStringLiteral("/></Row>"), QStringLiteral("/>")));
}

SoapResult getMemberMaxCode(const SoapCall &call)
{
    const int length = int(call.argInt(QStringLiteral("codelength")));
    const qint64 next = D::readNumber(call, [&](const QSqlDatabase &db) -> qint64 {
        // Just codes of the asked length made up of digits count. With length 4 and the codes
        // 0007, 0012, 123 and A050, the highest is 12 and the answer 0013. MAX over no rows is
        // NULL, which reads as 0, so a shop without such codes starts at 0001.
        QSqlQuery q = D::exec(db,
                              QStringLiteral("SELECT MAX(CAST(Code AS INTEGER)) FROM SvrMembers WHERE ShopID=?"
                                             " AND length(Code)=? AND Code NOT GLOB '*[^0-9]*'"),
                              {call.argInt(QStringLiteral("shopid")), length});
        return (q.next() ? q.value(0).toLongLong() : 0) + 1;
    });
    // Padding does not shorten: after 9999 the answer for length 4 is 10000. The code is not
    // reserved, so two desks may be offered the same one, and the duplicate check of saveMember
    // decides when they save.
    return SoapResult::text(QString::number(next).rightJustified(length, QLatin1Char('0')));
}

int cardsOf(const SoapCall &call, qint64 memberId)
{
    return D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrCards WHERE MemberID=?"), {memberId});
}

SoapResult deleteMember(const SoapCall &call)
{
    const qint64 id = call.argInt(QStringLiteral("id"));
    // A refusal because of cards gives the same false as a member that was not found;
    // checkDeleteMember applies the same card count and can be asked beforehand.
    if (cardsOf(call, id) > 0)
        return SoapResult::boolean(false);
    return SoapResult::boolean(D::open(call).withDatabase([&](QSqlDatabase db) {
        D::Transaction tx(db);
        const bool done = D::exec(db, QStringLiteral("DELETE FROM SvrMembers WHERE ShopID=? AND ID=?"),
                                  {call.argInt(QStringLiteral("shopid")), id})
                              .numRowsAffected()
            > 0;
        D::exec(db, QStringLiteral("DELETE FROM SvrMemberEnrolls WHERE MemberID=?"), {id});
        tx.commit();
        return done;
    }));
}

// "True" exactly when the member may be deleted.
SoapResult checkDeleteMember(const SoapCall &call)
{
    // The answer is the word itself sent as text, not a boolean result. The test is the card count
    // alone, so an ID without a member also gives "True".
    return SoapResult::text(cardsOf(call, call.argInt(QStringLiteral("id"))) > 0 ? QStringLiteral("False")
                                                                                  : QStringLiteral("True"));
}

// True when no other member of the shop has the value: it may be used.
SoapResult checkSame(const SoapCall &call, const char *column, const char *arg)
{
    // The column name is joined into the SQL, so it must be a constant, as in the registrations
    // below. The ID excludes the member being edited; with 0, for a new one, no stored member is
    // excluded.
    return SoapResult::boolean(
        D::scalar(call,
                  QStringLiteral("SELECT COUNT(*) FROM SvrMembers WHERE ShopID=? AND ID<>? AND ") + QLatin1String(column)
                      + QStringLiteral("=?"),
                  {call.argInt(QStringLiteral("shopid")), call.argInt(QStringLiteral("id")), call.arg(QLatin1String(arg))})
        == 0);
}

SoapResult getMemberTotalRecordsByLookUp(const SoapCall &call)
{
    QVariantList binds;
    const QString where = lookUpWhere(call, binds);
    // The join adds nothing to the count itself but is needed because the credit condition names
    // c.AccountSurplus. Conditions and join match those of getMemberByLookUp, so the total fits
    // the pages it returns.
    return SoapResult::integer(D::scalar(
        call, QStringLiteral("SELECT COUNT(*) FROM SvrMembers m LEFT JOIN SvrCreditAccounts c ON c.MemberID=m.ID") + where,
        binds));
}

SoapResult getMemberByLookUp(const SoapCall &call)
{
    QVariantList binds;
    // The order by ID keeps pages from overlapping, and the two limits must be bound after the
    // look-up's own values. A row count of 20 with first row 40 skips 40 members and returns the
    // 41st to the 60th.
    const QString where = lookUpWhere(call, binds) + QStringLiteral(" ORDER BY m.ID LIMIT ? OFFSET ?");
    binds << call.argInt(QStringLiteral("limitmaxrowcount")) << call.argInt(QStringLiteral("limitfirstrow"));
    return SoapResult::text(D::recordSetReply(call, kMemberColumns + where, binds));
}

// These constants register the operations while the program's static objects are initialised.
// Operations that just select carry the Reads tag; the insert, update and delete below do not, and
// a new operation should follow the same split.
const SoapOperationRegistry::Registration r1("WSMember", "GetMemberXMLString", getMemberXMLString, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r2("WSMember", "GetJoinMemberListXMLString", getJoinMemberListXMLString, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r3("WSMember", "GetMemberMobilePhoneListByBirthday2",
                                             getMemberMobilePhoneListByBirthday2, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r4("WSMember", "GetMemberMaxCode", getMemberMaxCode, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r5("WSMember", "InsertMemberR",
                                             [](const SoapCall &c) { return SoapResult::text(saveMember(c, true)); });
// An insert answers the new ID as text, while an update reduces saveMember's result to whether a
// row was found.
const SoapOperationRegistry::Registration r6("WSMember", "UpdateMember", [](const SoapCall &c) {
    return SoapResult::boolean(!saveMember(c, false).isEmpty());
});
const SoapOperationRegistry::Registration r7("WSMember", "DeleteMember", deleteMember);
const SoapOperationRegistry::Registration r8("WSMember", "CheckDeleteMember", checkDeleteMember, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r9("WSMember", "CheckMemberSameCode",
                                             [](const SoapCall &c) { return checkSame(c, "Code", "code"); }, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r10("WSMember", "CheckMemberSameName",
                                              [](const SoapCall &c) { return checkSame(c, "Name", "name"); }, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r11("WSMember", "GetMemberTotalRecordsByLookUp",
                                              getMemberTotalRecordsByLookUp, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r12("WSMember", "GetMemberByLookUp", getMemberByLookUp, SoapOperationRegistry::Reads{});

} // namespace file_WSMember_Members
} // namespace
} // namespace quellix
