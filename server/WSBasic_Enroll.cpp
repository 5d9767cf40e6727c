// The fingerprint templates of WSBasic: saving and loading a template, the
// check figures of a type's templates, and binding and freeing them.
#include "ChainScope.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"

#include <QDomDocument>

namespace quellix {
namespace {
namespace file_WSBasic_Enroll {

using D = MemberServiceData;

QString done(bool ok)
{
    return ShopSession::resultDocument(ok, ok ? QString() : QStringLiteral("指纹模板不存在"));
}

// A template's check word as the shop computes its own: the XOR of the
// template's little-endian 32-bit words (a short last word padded with 0),
// signed, so the two sides compare equal for the same template.
qint32 checkWord(const QString &data)
{
    const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
    quint32 word = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        word ^= quint32(quint8(bytes[i])) << (8 * (i % 4));
    return qint32(word);
}

// Saves a new template (id 0) or replaces the one named; answers its id.
SoapResult enrollSave(const SoapCall &call)
{
    const qint64 id = call.argInt(QStringLiteral("nEnrollID"));
    // A template is kept under the shop the session is.
    const QVariantList values{ChainScope::actingShop(call, call.argInt(QStringLiteral("nShopID"))), call.argInt(QStringLiteral("nType")),
                              call.argInt(QStringLiteral("nIdentityID")), call.arg(QStringLiteral("sEnrollData")),
                              call.arg(QStringLiteral("sEnrollImage")), checkWord(call.arg(QStringLiteral("sEnrollData")))};
    return SoapResult::integer(D::open(call).withDatabase([&](const QSqlDatabase &db) -> qint64 {
        if (id > 0) {
            QVariantList binds = values;
            binds << id;
            if (D::exec(db, QStringLiteral("UPDATE SvrEnrolls SET ShopID=?, Type=?, IdentityID=?, EnrollData=?, EnrollImage=?,"
                                           " CheckWord=? WHERE ID=?"),
                        binds)
                    .numRowsAffected()
                > 0)
                return id;
        }
        return D::exec(db, QStringLiteral("INSERT INTO SvrEnrolls (ShopID, Type, IdentityID, EnrollData, EnrollImage,"
                                          " CheckWord) VALUES (?,?,?,?,?,?)"),
                       values)
            .lastInsertId()
            .toLongLong();
    }));
}

// The template with its kind and owner on the root, as the shop's
// synchronisation stores it.
SoapResult enrollLoad(const SoapCall &call)
{
    return SoapResult::text(D::read(call, [&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT Type, IdentityID, EnrollData FROM SvrEnrolls WHERE ID=?"),
                              {call.argInt(QStringLiteral("nEnrollID"))});
        if (!q.next())
            return QString();
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Enroll"));
        root.setAttribute(QStringLiteral("Type"), q.value(0).toInt());
        root.setAttribute(QStringLiteral("IdentityID"), q.value(1).toLongLong());
        root.setAttribute(QStringLiteral("EnrollData"), q.value(2).toString());
        doc.appendChild(root);
        return doc.toString(-1);
    }));
}

SoapResult getEnrollCheckWordSet(const SoapCall &call)
{
    return SoapResult::text(D::read(call, [&](const QSqlDatabase &db) {
        QDomDocument doc;
        doc.setContent(ShopSession::resultDocument(true, QString()));
        // The templates of the caller's chain only.
        QSqlQuery set = D::exec(db, QStringLiteral("SELECT ID AS intEnrollID, CheckWord AS intCheckWord, ID AS intOrder FROM SvrEnrolls"
                                                   " WHERE Type=? AND ShopID")
                                        + ChainScope::callerShopsSql() + QStringLiteral(" ORDER BY ID"),
                                {call.argInt(QStringLiteral("nType"))});
        D::appendRecordSet(doc.documentElement(), set);
        return doc.toString(-1);
    }));
}

SoapResult updateEnrollIdentity(const SoapCall &call)
{
    return SoapResult::text(done(D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, QStringLiteral("UPDATE SvrEnrolls SET IdentityID=? WHERE ID=?"),
                       {call.argInt(QStringLiteral("nIdentity")), call.argInt(QStringLiteral("nEnrollID"))})
                   .numRowsAffected()
            > 0;
    })));
}

SoapResult freeIdentityEnroll(const SoapCall &call)
{
    D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, QStringLiteral("UPDATE SvrEnrolls SET IdentityID=0 WHERE ShopID=? AND Type=? AND IdentityID=?"),
                       {call.argInt(QStringLiteral("nShopID")), call.argInt(QStringLiteral("nType")),
                        call.argInt(QStringLiteral("nIdentityID"))})
            .numRowsAffected();
    });
    return SoapResult::text(done(true));
}

SoapResult freeSpecifyEnroll(const SoapCall &call)
{
    return SoapResult::text(done(D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, QStringLiteral("DELETE FROM SvrEnrolls WHERE ID=?"), {call.argInt(QStringLiteral("nEnrollID"))})
                   .numRowsAffected()
            > 0;
    })));
}

const SoapOperationRegistry::Registration r1("WSBasic", "EnrollSave", enrollSave);
const SoapOperationRegistry::Registration r2("WSBasic", "EnrollLoad", enrollLoad, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r3("WSBasic", "GetEnrollCheckWordSet", getEnrollCheckWordSet, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r4("WSBasic", "UpdateEnrollIdentity", updateEnrollIdentity);
const SoapOperationRegistry::Registration r5("WSBasic", "FreeIdentityEnroll", freeIdentityEnroll);
const SoapOperationRegistry::Registration r6("WSBasic", "FreeSpecifyEnroll", freeSpecifyEnroll);

} // namespace file_WSBasic_Enroll
} // namespace
} // namespace quellix
