#pragma once

#include "MemberServiceData.h"

#include <QSqlDatabase>

namespace quellix {

// The copies of the shops' jobs and employees the stand-in keeps, one row
// per shop and server id; an employee names its job by the job's uGUID.
struct ShopEmployeeTables
{
    static void ensure(const QSqlDatabase &db)
    {
        for (const char *sql : {
                 "CREATE TABLE IF NOT EXISTS ShopJobs (vhrShop TEXT, intID INTEGER, uGUID TEXT COLLATE NOCASE,"
                 " vhrCode TEXT, vhrName TEXT, vhrShortCode TEXT, intShowNO INTEGER, intParentID INTEGER, intType INTEGER,"
                 " bitIsStoped INTEGER, vhrValue TEXT, vhrGlobalCode TEXT, PRIMARY KEY (vhrShop, intID))",
                 "CREATE TABLE IF NOT EXISTS ShopEmployees (vhrShop TEXT, intID INTEGER, uGUID TEXT COLLATE NOCASE,"
                 " vhrJobGUID TEXT COLLATE NOCASE, vhrCode TEXT, vhrName TEXT, vhrSex TEXT, dtmBirthday TEXT,"
                 " vhrCardNO TEXT, dtmWork TEXT, intDeptID INTEGER, vhrAddress TEXT, vhrPostNO TEXT, vhrLinkTel TEXT,"
                 " vhrMobile TEXT, vhrEMail TEXT, vhrQQ TEXT, vhrDiploma TEXT, vrhNativePlace TEXT, decBasePay REAL,"
                 " intStatus INTEGER, bitIsDel INTEGER, vhrEmpCardCode TEXT, PRIMARY KEY (vhrShop, intID))",
             })
            MemberServiceData::exec(db, QString::fromLatin1(sql));
    }
};

} // namespace quellix
