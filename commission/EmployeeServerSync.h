#pragma once

#include "data_access/CltSvrCompareTable.h"

#include <QDomDocument>
#include <QList>
#include <QString>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The shop's employees and jobs against the server's copy: brings the
// server's rows into the local tables by uGUID, and sets the two sides
// beside each other in CltSvrCompare_Employee so the user sees what exists
// on one side only and where the key map disagrees with the server.
class EmployeeServerSync : public CltSvrCompareKinds
{
public:
    struct Row : CltSvrCompareRow
    {
        QString jobName;
    };

    EmployeeServerSync(DbConnection &db, Tdm_DAO &dao);

    static QString DownloadVerb() { return QStringLiteral("shop_downloadshopemployeedata"); }
    static QString DeleteVerb() { return QStringLiteral("shop_deletespecifyEmployeeset"); }
    static QString DeleteAllVerb() { return QStringLiteral("shop_deleteallnonrefemployee"); }
    static QString DeleteParams(const QString &employeeIds);

    // Writes the server's jobs, then its employees, into the local tables
    // and records their server keys; with `onlyNew` a row found by uGUID is
    // left as it is. A failed result document raises its cause; rows saved
    // before a failure stay saved.
    void DownloadEmployees(const QDomDocument &reply, bool onlyNew);
    // Rebuilds the comparison from a reply of the download verb.
    void BuildComparison(const QDomDocument &reply);
    static QString FilterText(Existence existence);
    QList<Row> Rows(Existence existence) const;
    // The server ids of the rows only the server has, joined by ",".
    QString ServerOnlyIds() const;

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
};

} // namespace quellix
