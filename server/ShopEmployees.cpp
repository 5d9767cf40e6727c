// The shops' jobs and employees: every uploaded "empl_category" and
// "employee" row is kept per shop under the id the server gave it, which
// stays the row's id when it is sent again (by uGUID). The generic verbs give
// a shop its jobs and employees back, and delete its employees by server id
// or those the shop no longer uses (marked deleted there).
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ShopDataHooks.h"
#include "ShopRowFields.h"
#include "ShopEmployeeTables.h"
#include "ShopKeptRows.h"
#include "ShopSession.h"
#include "StandInServer.h"

#include "core/tools/Tvx_StrTools.h"

#include <QDomDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_ShopEmployees {

using D = MemberServiceData;
using Row = ShopRowFields::Row;
using ShopRowFields::flagOf;
using ShopRowFields::guidOf;
using ShopRowFields::numberOf;
using ShopRowFields::textOf;

// Runs work as one turn under the store's lock, with both tables made first, so a shop that asks
// before anything was uploaded reads empty tables instead of failing on a missing one. Whatever
// work returns is handed on to the caller.
template <typename Work>
auto withTables(const SoapCall &call, Work work)
{
    return call.server->store().withDatabase([&](const QSqlDatabase &db) {
        ShopEmployeeTables::ensure(db);
        return work(db);
    });
}

// A delete names the row by its uGUID; an added or changed row is stored
// under the id the upload answered.
void keepRow(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id,
             const char *table, const ShopKeptRows::StoreRow &store)
{
    // The store callback captures its caller's shop and id by reference, so it is valid only while
    // this call runs and must not be kept for later.
    ShopKeptRows::keepRow(call, &ShopEmployeeTables::ensure, shop, action, record, id, table, false, store);
}

void takeJob(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id)
{
    keepRow(call, shop, action, record, id, "ShopJobs", [&](const QSqlDatabase &db, const Row &row) {
        // The key is (vhrShop, intID), so a job sent again under its id replaces the whole row: a
        // field the new record leaves out does not keep its old value. The numbers read with toInt
        // become 0 when missing or not numeric. The show number is taken under either spelling,
        // and a record without intParentID gets parent 2, while one that sends it empty gets 0.
        // The values must stay in the order of the column list.
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ShopJobs (vhrShop, intID, uGUID, vhrCode, vhrName, vhrShortCode, "
                                   "intShowNO, intParentID, intType, bitIsStoped, vhrValue, vhrGlobalCode) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {shop, id, guidOf(row), textOf(row, "vhrCode"), textOf(row, "vhrName"), textOf(row, "vhrShortCode"),
                 row.value(QStringLiteral("intShowNO"), row.value(QStringLiteral("intShowNo"))).toInt(),
                 row.value(QStringLiteral("intParentID"), QStringLiteral("2")).toInt(),
                 row.value(QStringLiteral("intType")).toInt(), flagOf(row, "bitIsStoped"), textOf(row, "vhrValue"),
                 textOf(row, "vhrGlobalCode")});
    });
}

void takeEmployee(const SoapCall &call, const QString &shop, int action, const QDomDocument &record, qint64 id)
{
    keepRow(call, shop, action, record, id, "ShopEmployees", [&](const QSqlDatabase &db, const Row &row) {
        // As with jobs, the whole row is replaced. The uploaded _intJobID goes into vhrJobGUID as
        // text and is matched against the jobs' uGUID only on download, so an employee may arrive
        // before its job, and a job stored later is found without touching the employee.
        D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ShopEmployees (vhrShop, intID, uGUID, vhrJobGUID, vhrCode, vhrName, "
                                   "vhrSex, dtmBirthday, vhrCardNO, dtmWork, intDeptID, vhrAddress, vhrPostNO, vhrLinkTel, "
                                   "vhrMobile, vhrEMail, vhrQQ, vhrDiploma, vrhNativePlace, decBasePay, intStatus, bitIsDel, "
                                   "vhrEmpCardCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {shop, id, guidOf(row), textOf(row, "_intJobID"), textOf(row, "vhrCode"), textOf(row, "vhrName"),
                 textOf(row, "vhrSex"), textOf(row, "dtmBirthday"), textOf(row, "vhrCardNO"), textOf(row, "dtmWork"),
                 row.value(QStringLiteral("intDeptID")).toInt(), textOf(row, "vhrAddress"), textOf(row, "vhrPostNO"),
                 textOf(row, "vhrLinkTel"), textOf(row, "vhrMobile"), textOf(row, "vhrEMail"), textOf(row, "vhrQQ"),
                 textOf(row, "vhrDiploma"), textOf(row, "vrhNativePlace"), numberOf(row, "decBasePay"),
                 row.value(QStringLiteral("intStatus")).toInt(), flagOf(row, "bitIsDel"), textOf(row, "vhrEmpCardCode")});
    });
}

// The tables have no unique rule on uGUID, only on shop and id. Were this id not found and used
// again, a row sent twice under two ids would stand twice instead of being replaced.
qint64 knownJob(const SoapCall &call, const QString &shop, const QDomDocument &record)
{
    return ShopKeptRows::knownByGuid(call, &ShopEmployeeTables::ensure, "ShopJobs", shop, record);
}

qint64 knownEmployee(const SoapCall &call, const QString &shop, const QDomDocument &record)
{
    return ShopKeptRows::knownByGuid(call, &ShopEmployeeTables::ensure, "ShopEmployees", shop, record);
}

// The shop's jobs under JobSet and its employees under EmployeeSet, each
// employee naming its job by the job's server id.
QString downloadShopEmployeeData(const SoapCall &call, const QString &)
{
    const QString shop = ShopDataHooks::shopOf(call);
    // Jobs and employees are read in one turn under the lock, so no upload can change the jobs
    // between the two queries, and a nonzero intJobID names a job that is also in JobSet.
    return withTables(call, [&](const QSqlDatabase &db) {
        QDomDocument doc;
        // The successful result document serves as the base, and both sets are hung under its root
        // element, so the reply carries the result and the data together.
        doc.setContent(ShopSession::resultDocument(true, QString()));
        QDomElement jobs = doc.createElement(QStringLiteral("JobSet"));
        doc.documentElement().appendChild(jobs);
        QSqlQuery j = D::exec(db, QStringLiteral("SELECT intID, vhrCode, vhrName, vhrShortCode, intShowNO, intParentID, intType, "
                                                 "bitIsStoped, vhrValue, vhrGlobalCode, uGUID FROM ShopJobs WHERE vhrShop=? "
                                                 "ORDER BY intID"),
                              {shop});
        D::appendRecordSet(jobs, j);
        QDomElement employees = doc.createElement(QStringLiteral("EmployeeSet"));
        doc.documentElement().appendChild(employees);
        // The job id is looked up among the same shop's jobs on each download. The uGUID columns
        // compare without regard to ASCII case: an employee with vhrJobGUID 'AB-1' gets intJobID 7
        // when job 7 has uGUID 'ab-1', and 0 when no job matches.
        QSqlQuery e = D::exec(
            db, QStringLiteral("SELECT a.intID, a.vhrCode, a.vhrName, a.vhrSex, a.dtmBirthday, a.vhrCardNO, a.dtmWork, "
                               "a.intDeptID, ifnull((SELECT b.intID FROM ShopJobs b WHERE b.vhrShop=a.vhrShop AND "
                               "b.uGUID=a.vhrJobGUID LIMIT 1), 0) AS intJobID, a.vhrAddress, a.vhrPostNO, a.vhrLinkTel, "
                               "a.vhrMobile, a.vhrEMail, a.vhrQQ, a.vhrDiploma, a.vrhNativePlace, a.decBasePay, a.intStatus, "
                               "a.bitIsDel, a.vhrEmpCardCode, a.uGUID FROM ShopEmployees a WHERE a.vhrShop=? ORDER BY a.intID"),
            {shop});
        D::appendRecordSet(employees, e);
        // An indent of -1 adds no whitespace or line breaks between the elements.
        return doc.toString(-1);
    });
}

QString deleteSpecifyEmployeeSet(const SoapCall &call, const QString &args)
{
    const QString shop = ShopDataHooks::shopOf(call);
    // The ids come as one comma-separated text, and empty parts are dropped: "12, x,,15" leaves
    // "12", " x" and "15". Without any id nothing is deleted and the answer is still success.
    const QStringList ids =
        Tvx_StrTools::GetParamValue(args, QStringLiteral("EmployeeIDSet")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    withTables(call, [&](const QSqlDatabase &db) {
        for (const QString &text : ids) {
            bool ok = false;
            const qint64 id = text.trimmed().toLongLong(&ok);
            // A part that is no number is passed over and the rest still go, so the example
            // deletes 12 and 15. The shop in the condition keeps the delete to the caller's own
            // rows, even when another shop has an employee with the same id.
            if (ok)
                D::exec(db, QStringLiteral("DELETE FROM ShopEmployees WHERE vhrShop=? AND intID=?"), {shop, id});
        }
        return 0;
    });
    return ShopSession::resultDocument(true, QString());
}

// Nothing here refers to an employee: the ones the shop marked deleted are
// the ones no longer used.
QString deleteAllNonRefEmployees(const SoapCall &call, const QString &)
{
    const QString shop = ShopDataHooks::shopOf(call);
    withTables(call, [&](const QSqlDatabase &db) {
        // A row whose bitIsDel is NULL stays, since NULL<>0 is not true in SQL. Jobs are left
        // alone.
        D::exec(db, QStringLiteral("DELETE FROM ShopEmployees WHERE vhrShop=? AND bitIsDel<>0"), {shop});
        return 0;
    });
    return ShopSession::resultDocument(true, QString());
}

// Each tag is registered twice, with a sink that stores the row and a lookup that finds its
// earlier id. The two must work on the same table, or a row sent again would not find its own id.
const ShopDataHooks::SinkRegistration jobSink("empl_category", takeJob);
const ShopDataHooks::SinkRegistration employeeSink("employee", takeEmployee);
const ShopDataHooks::KnownIdRegistration jobId("empl_category", knownJob);
const ShopDataHooks::KnownIdRegistration employeeId("employee", knownEmployee);
const CommonVerbRegistry::Registration downloadVerb("shop_downloadshopemployeedata", downloadShopEmployeeData);
const CommonVerbRegistry::Registration specifyVerb("shop_deletespecifyEmployeeset", deleteSpecifyEmployeeSet);
const CommonVerbRegistry::Registration nonRefVerb("shop_deleteallnonrefemployee", deleteAllNonRefEmployees);

} // namespace file_ShopEmployees
} // namespace
} // namespace quellix
