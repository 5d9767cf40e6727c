// A shop keeps years of bills, lines, pay records, stock bills, card records
// and queue rows. A statement that reads one of those tables from end to end
// costs nothing on a test database and seconds on a busy salon's; SQLite's
// own plan tells which ones do, so every statement of the modules that write
// that history is planned here against the real schema.

#include "SqlAliases.h"
#include "SqlLiterals.h"

#include "core/sys/DbConnection.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "sale/SaleBillList.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace quellix::test {
namespace {

// Folders whose statements read and write the history tables.
const QStringList kFolders = {
    QStringLiteral("sale"),        QStringLiteral("payment"),     QStringLiteral("cards"),
    QStringLiteral("chain_accounts"), QStringLiteral("members"),  QStringLiteral("stock"),
    QStringLiteral("commission"),  QStringLiteral("staff"),       QStringLiteral("upload"),
    QStringLiteral("data_access"), QStringLiteral("messaging"),   QStringLiteral("reports"),
    QStringLiteral("shell"),       QStringLiteral("items"),
};

// Tables that grow with the shop's history; everything else (items,
// employees, settings, card types) stays the size of the shop.
const QSet<QString> &growingTables()
{
    static const QSet<QString> tables = [] {
        QSet<QString> t;
        const char *names[] = {
            // sale bills, their lines, line employees, dispatches and trades
            "Sale_Bill", "Sale_BillEntry", "Sale_EntryEmployee", "Sale_PackageInnerItems",
            "Employee_ItemArrange", "Employee_ItemArrangeDetails", "Alipay_TradeDetails", "Alipay_CouponDetails",
            "sys_BillRevokeHistory", "SettleJournal",
            // pay records and pay-item details
            "Sale_BillPayDetails", "Sale_ItemPayDetails", "Sale_PayItemTimeDetails",
            // stock bills and their links
            "Material_Bill", "Material_BillEntry", "Material_ProductOutEntry",
            "Material_TakeStock_Bill", "Material_TakeStock_BillEntry",
            // members, cards and card records
            "Member_Info", "Member_CardInfo", "Member_Account", "Card_OperateRecords", "Member_AccountDetail",
            "Member_AccountPayMoneyDetails", "Card_AccountOperateResultDetails", "Member_CardOperateGainDetails",
            "Card_WithdrawalRecords", "Card_ServiceChargeRecord", "Card_ServiceChargeFailRecord",
            "Card_AccountRepairRecords", "Card_MakeCardRecords", "SaveMoneyBill", "SaveMoneyBill_Backout",
            "SaveMoneySettleJournal", "Member_CreditAccountBackMoneyRecords",
            // the card-account mirror
            "su_member_Info", "su_member_CardInfo", "su_member_Account", "su_Card_AccountSet",
            // attendance
            "CheckWorkLog", "Attendance_EmployeeRecords", "Attendance_EmployeeClassDay",
            // upload and message queues, key maps and logs
            "sys_UploadRecordsQueue", "UpLoadData", "TableUpdateRecords", "Sys_GlobalKeyCorrRecords",
            "su_LocalReduCallRecords", "SMS_SendQueue", "Img_UploadQueue",
        };
        for (const char *name : names)
            t.insert(QString::fromLatin1(name).toLower());
        return t;
    }();
    return tables;
}

// The scans that are meant, by statement, with the reason. A statement that
// stops at its first row reads one row whatever the table's size.
const QHash<QString, QString> &intendedScans()
{
    static const QString firstRow = QStringLiteral("stops at the first row: only asks whether the table holds any");
    static const QString newest = QStringLiteral("newest row only: walks the key back and stops at the first");
    static const QString keyEnd =
        QStringLiteral("the least or greatest key past a bound: reads the one row at that end of the key");
    static const QString rebuild = QStringLiteral("the stock rebuild, a repair run by hand over the whole stock history");
    static const QString uploadedKept = QStringLiteral(
        "uploaded rows are cut back to the newest few thousand (UpLoadData::PurgeUploaded), so this does not grow");
    static const QString addCodeWalk = QStringLiteral(
        "walks the index of the bills that have an additional number from the newest and stops at the first");
    static const QString initialise =
        QStringLiteral("initialising the database, by hand from the settings, clears these rows of every bill");
    static const QHash<QString, QString> scans = {
        {QStringLiteral("select vhrAddCode from Sale_Bill where vhrAddCode is not null order by intID desc limit 1"), addCodeWalk},
        {QStringLiteral("select vhrAddCode from Sale_Bill where vhrAddCode<>'' order by intID desc limit 1"), addCodeWalk},
        {QStringLiteral("select intID from Sale_Bill where ifnull(intIsAccount,0)=0 and ifnull(intBackOut,0)=0 and intID not "
                        "in (select intDataID from UpLoadData where vhrDataName='Sale_Bill') order by intID"),
         QStringLiteral("the open bills numbered again once, when the shop takes up the bill-number rule")},
        {QStringLiteral("update Sale_Bill set vhrBillCode=null where ifnull(intIsAccount,0)=0 and ifnull(intBackOut,0)=0 and "
                        "intID not in (select intDataID from UpLoadData where vhrDataName='Sale_Bill')"),
         QStringLiteral("the open bills numbered again once, when the shop takes up the bill-number rule")},
        {QStringLiteral("select intID from Sale_Bill"),
         QStringLiteral("the bill find window's base statement; the conditions picked in the window are added to it")},
        {QStringLiteral("select count(*) as intCount from su_member_Info m"),
         QStringLiteral("the mirror's member look-up with no condition given counts every member, as asked")},
        {QStringLiteral("delete from Sale_BillPayDetails where intType=1"), initialise},
        {QStringLiteral("delete from Sale_Bill"), initialise},
        {QStringLiteral("delete from Material_BillEntry"), initialise},
        {QStringLiteral("delete from Material_Bill"), initialise},
        {QStringLiteral("delete from Sale_BillPayDetails where intType = 2 or intType = 3"), initialise},
        {QStringLiteral("delete from Sale_BillPayDetails where (intType = 2) or (intType = 3)"), initialise},
        {QStringLiteral("select exists(select 1 from Sale_Bill)"), firstRow},
        {QStringLiteral("select min(intID) from Material_TakeStock_Bill where intID>0"), keyEnd},
        {QStringLiteral("select min(intID) from Material_TakeStock_Bill where intID>?"), keyEnd},
        {QStringLiteral("select max(intID) from Material_TakeStock_Bill where intID>0"), keyEnd},
        {QStringLiteral("select exists(select 1 from Material_Bill)"), firstRow},
        {QStringLiteral("select dtmFillDate from Sale_Bill order by intID desc limit 1"), newest},
        {QStringLiteral("select vhrCardNo, vhrCardType, vhrMemberName, dtmBillDate, dtmChargeDate, dtmTime, decMoney "
                        "from Card_ServiceChargeRecord"),
         QStringLiteral("the service-charge report without a period: every record is asked for")},
        {QStringLiteral("select intLocalKey,intGlobalKey from Sys_GlobalKeyCorrRecords"),
         QStringLiteral("the check word the server compares covers every key pair; sent once after a quiet spell")},
        {QStringLiteral("select intID,intTableID,intLocalKey,uGUID from Sys_GlobalKeyCorrRecords order by intID"),
         QStringLiteral("the purge of stale key pairs, a repair that checks every pair")},
        {QStringLiteral("select intID, intKind, intBillID, vhrBillCode, uGUID, dtmFillDate, ifnull(vhrOwner,'') from "
                        "SettleJournal order by intID"),
         QStringLiteral("the journal holds only settlements not yet finished; a finished one is deleted")},
        {QStringLiteral("select intBillID, max(ifnull(intCreditChangeMemberID,0)), max(ifnull(decCreditChangeMoney,0)), "
                        "max(ifnull(vhrCreditChangeBillCode,'')), max(vhrCreditBookingKey) from Sale_BillPayDetails where "
                        "intType=2 and ifnull(vhrCreditBookingKey,'')<>'' and intPayMode<>? group by intBillID order by intBillID"),
         QStringLiteral("walks a partial index that holds only the lines changed to member credit afterwards")},
        {QStringLiteral("select distinct s.intID from Sale_Bill s inner join Sale_BillEntry b on b.intBillID=s.intID inner join "
                        "Sale_PackageInnerItems a on a.intSaleEntryID=b.intID where ifnull(a.vhrBookingKey,'')<>'' and "
                        "ifnull(a.intAccountDetailID,0)=0 and s.intIsAccount<>0 and s.intBackOut=0 order by s.intID"),
         QStringLiteral("walks a partial index that holds only the packages sent under a key and not written back")},
        {QStringLiteral("select * from SaveMoneySettleJournal order by intID"),
         QStringLiteral("the journal holds only deposits not yet finished; a finished one is deleted")},
        {QStringLiteral("select intID, uGUID, vhrBillCode, vhrBookingKey from SaveMoneySettleJournal where intCardID=? and "
                        "ifnull(vhrBookingKey,'')<>'' and intSaleType=? and intPayMode=? and ifnull(intTime,0)=? and "
                        "abs(decAccountMoney-?)<0.005 and abs(decFundMoney-?)<0.005 and abs(ifnull(decCreditMoney,0)-?)<0.005 "
                        "and intState in (?,?,?,?) and ifnull(intCardDetailID,0)>=0 and not exists (select 1 from "
                        "su_LocalReduCallRecords c where c.uBillGUID=SaveMoneySettleJournal.uGUID) order by intID limit 1"),
         QStringLiteral("the journal holds only deposits not yet finished; a finished one is deleted")},
        {QStringLiteral("select intID, uGUID, vhrBillCode, vhrBookingKey, intCardID, vhrCardNO, intMemberID, vhrMemberName, "
                        "intSaleType, decAccountMoney, decFundMoney, ifnull(intTime,0), intPayMode, ifnull(decCreditMoney,0), "
                        "ifnull(vhrPayModeText,''), intState, ifnull(intCardDetailID,0) from SaveMoneySettleJournal "
                        "where ifnull(vhrBookingKey,'')<>'' and intState in (?,?,?,?) and "
                        "(intPayMode<>? or vhrPayModeText is not null) and (?=0 or intID=?) order by intID"),
         QStringLiteral("the journal holds only deposits not yet finished; a finished one is deleted")},
        {QStringLiteral("select intID from SaveMoneySettleJournal where intCardID=? and "
                        "ifnull(vhrBookingKey,'')<>'' and intSaleType=? and intPayMode=? and ifnull(intTime,0)=? and "
                        "abs(decAccountMoney-?)<0.005 and abs(decFundMoney-?)<0.005 and "
                        "abs(ifnull(decCreditMoney,0)-?)<0.005 and intState=? and exists (select 1 from "
                        "su_LocalReduCallRecords c where c.uBillGUID=SaveMoneySettleJournal.uGUID) "
                        "order by intID limit 1"),
         QStringLiteral("the journal holds only deposits not yet finished; a finished one is deleted")},
        {QStringLiteral("select intID, vhrBillCode, vhrBookingKey, intMemberID, decCreditMoney from "
                        "SaveMoneySettleJournal where intState=? and ifnull(vhrBookingKey,'')<>'' and "
                        "(?=0 or intID=?) order by intID"),
         QStringLiteral("the journal holds only deposits not yet finished; a finished one is deleted")},
        {QStringLiteral("select intID,vhrImage,vhrPath,ifnull(intFailCount,0) from Img_UploadQueue where vhrImage is not "
                        "null order by ifnull(intFailCount,0),intID limit 1"),
         QStringLiteral("the queue holds only pictures not yet sent; a sent one is deleted")},
        {QStringLiteral("select count(*) from UpLoadData where (bitIsUpLoad<>0)"), uploadedKept},
        {QStringLiteral("select intID from UpLoadData where bitIsUpLoad<>0 order by intID desc limit 1 offset ?"),
         QStringLiteral("walks the key back from the newest row over the few thousand uploaded rows kept and stops")},
        {QStringLiteral("update Material_Bill set intIsAudit=1, intAuditManID=11, vhrAuditMan='管理员' where ifnull(intIsAudit, 0)<>1"),
         rebuild},
        {QStringLiteral("select intID from Material_TakeStock_Bill where dtmBillDate<=?"),
         QStringLiteral("the clearing of old stock counts, run by hand; the counts up to a date go, a run of them at a time")},
        {QStringLiteral("select intID, vhrBillCode, dtmBillDate, intAccountYear, intAccountPeriod, vhrInventorycheckerName, "
                        "vhrOperatorName, vhrCreateMan, dtmCreateDT, vhrEditMan, dtmEditDT, dtmAuditTime, vhrAuditMan, "
                        "dtmBackOutTime, vhrBackOutMan, vhrRemark from Material_TakeStock_Bill"),
         QStringLiteral("the stock-taking find window lists the counts, one a stock count made by hand, before its conditions narrow them")},
    };
    return scans;
}

// Scans of tables the statement names under an alias, by the file and the
// beginning of the statement, each meant, with the reason, so that none is
// found again unseen.
struct ListedScan
{
    const char *file;
    const char *begins;
    const char *reason;
};

const char *const kAsAsked = "the list asked for holds every row it reads";
const char *const kWholeHistory =
    "the report with its optional dates left unticked covers the shop's whole history, as asked";

const ListedScan kListedScans[] = {
    {"sale/BillRevokeHistory.cpp", "select b.vhrBillCode as \"账单号\"", "walks the index of the voided bills only, every one listed as asked"},
    {"sale/BillRevokeHistory.cpp", "select s.vhrCode as \"单号\"", "the table holds only voided deposit bills, all listed"},
    {"sale/SaleUnionBills.cpp", "select b.intID, b.vhrBillCode",
     "walks the index of the bills a cashier can still merge only, the day's open bills"},
    {"chain_accounts/Tdm_SvrReduDataLookups.cpp", "select m.intID as ID, m.vhrCode as Code",
     "the mirror's member look-up with no condition given lists every member, as asked"},
    {"chain_accounts/Tdm_SvrReduDataLookups.cpp", "select count(*) as intCount from su_member_CardInfo c",
     "the mirror's card look-up with no condition given counts every card, as asked"},
    {"members/MemberReminderLists.cpp", "select", "a reminder list checks every card or member of the shop, as asked"},
    {"reports/framework/TDM_CodedReports.cpp", "select", kWholeHistory},
    {"chain_accounts/Tdm_SvrReduDataReplay.cpp", "select distinct r.intAccountID",
     "walks the index of the calls whose accounts still wait for the server's balances only, a handful"},
    {"members/TDM_MemberRecords.cpp", "select a.vhrBuyerCardCode",
     "a member's consumption log before its conditions: the window always asks by the card number (through its "
     "index) or the customer's name, and by dates on the bills' date index"},
    {"stock/TDM_MaterialLists.cpp", "select a.intID, a.intBillType",
     "the stock bill find window's base statement; the conditions picked in the window are added to it"},
    {"stock/TDM_MaterialLists.cpp", "select intID, intBillType",
     "the stock bill find window's base statement; the conditions picked in the window are added to it"},
    {"commission/CardAndSaleGainList.cpp", "select * from (select 1 as intCate",
     "the card half of the commission list: a card row's day is its operation's bill date or time, or its own, "
     "which no index holds, so a period checks every card commission row (one a card issue or deposit, far fewer "
     "than sale lines); the sale half reads a period's bills through their date index"},
    {"messaging/MemberMobileFilter.cpp", "select a.intID as intMemberID",
     "choosing the members a message goes to, by hand when a campaign is prepared, checks every member, and "
     "their spending in a period sums every member bill"},
    {"reports/business/CardSufficientWithdrawalDetails.cpp", "select 1 as intType",
     "the check over all time covers every deposit and withdrawal, as asked"},
};

// Texts the scanner takes for statements that SQLite cannot plan, by the
// file and the beginning of the text, each with the reason it is not one
// to plan: a piece planned with the statements it begins, a word the code
// compares, a table of a module not built yet.
const ListedScan kNotPlanned[] = {
    {"chain_accounts/Tdm_SvrReduDataLookups.cpp", "select c.intID as ID, c.vhrCardNo as CardNO",
     "the mirror's card views go on in a macro the scanner does not expand; the look-up by number is planned whole "
     "by MirrorCardLookUpByNumberUsesAnIndex, the page reads the mirror's cards by their number's index"},
    {"reports/turnover/ShopDaySheet.cpp", "with p as (select ? as s, ? as e, ? as bk)",
     "the day's bills, planned with each statement of the day sheet it begins"},
    {"data_access/Tdm_DAO_BaseLists.cpp", "select a.intID, a.vhrCode, a.vhrName, a.bitIsStop",
     "the items' list begun here takes its condition by +=; it reads the items, a table the size of the shop"},
    {"reports/Tdm_BackCalcRebuilds.cpp", "insert into",
     "not a statement: the text a stored rebuild statement is cut at, to read the rows it would write"},
    {"reports/framework/TDM_StoredReports.cpp", "select",
     "not a statement: a first word a stored report's statement may begin with"},
    {"reports/framework/TDM_StoredReports.cpp", "with",
     "not a statement: a first word a stored report's statement may begin with"},
    {"shell/settings/TfrmRuntimeParam.cpp", "replace", "not a statement: the action a secret's edit records"},
    {"chain_accounts/Tdm_SvrReduDataLookups.cpp", "(select sum(a.decMoneySurplus) from su_Card_AccountSet s",
     "a correlated sub-select (by the card c) kept for the card views; planned inside the views' statements"},
    {"chain_accounts/Tdm_SvrReduDataLookups.cpp", "(select sum(a.decFundSurplus) from su_Card_AccountSet s",
     "a correlated sub-select (by the card c) kept for the card views; planned inside the views' statements"},
    {"chain_accounts/Tdm_SvrReduDataLookups.cpp", "(select pc.vhrCardNo from su_member_CardInfo pc",
     "a correlated sub-select (the parent card by its id) kept for the card views; planned inside the views' "
     "statements"},
    {"data_access/Tdm_DAO_TurnoverStats.cpp", "(select min(%1) from %2 where %1>=%3 and %4)",
     "a hop along a date index, put into the business periods' statement, which is planned whole"},
    {"items/TDM_BaseData.cpp", "select a.*, b.vhrName as vhrType, c.vhrName as vhrUnit,",
     "the item listing's first piece, finished by the lines after it; the whole listing is planned inside the item "
     "list's statement (items/ProductItemListStore.cpp)"},
    {"shell/settings/TInitDataBase.cpp", "delete from",
     "clearing the data by hand empties a table of a module not built yet only when the table is there"},
};

int notPlannedEntry(const QString &where, const QString &sql)
{
    for (int i = 0; i < int(std::size(kNotPlanned)); ++i)
        if (where.startsWith(QString::fromUtf8(kNotPlanned[i].file) + QLatin1Char(':'))
            && sql.startsWith(QString::fromUtf8(kNotPlanned[i].begins)))
            return i;
    return -1;
}

// The entry of kListedScans for a statement planned at `where`, or -1.
int listedScan(const QString &where, const QString &sql)
{
    for (int i = 0; i < int(std::size(kListedScans)); ++i)
        if (where.startsWith(QString::fromUtf8(kListedScans[i].file) + QLatin1Char(':'))
            && sql.startsWith(QString::fromUtf8(kListedScans[i].begins)))
            return i;
    return -1;
}

// What the code puts into the holes of statements the scanner cannot
// complete by itself: a piece made by another function, a table or column
// name handed in by the caller, a list of columns made in a loop. Each is
// the text the code builds, with representative values (the first of each
// choice), keyed by the file and the hole's code. A statement the scanner
// cannot cut into pieces (begun inside a ?: or a call's argument, or with
// a hole that has no code of its own) is given whole, keyed by the
// beginning of its first literal ("^...") or by all of it ("=..."). A
// statement whose first literal follows a piece kept in a variable (a file's
// common beginning) is given that piece ("+").
struct HoleValue
{
    const char *file;
    const char *hole;
    const char *value;
};

// The deposit and withdrawal bills as the members module builds them, with
// a card number and a day range (each date a range on its stamp).
#define QX_DEPOSITS                                                                                                          \
    "select a.*, ifnull((select p.decPayMoney from Sale_BillPayDetails p where p.intBillID=a.intID and p.intPayMode=1 and " \
    "p.intType=2 order by p.intID limit 1),0) as 现金收入, 0 as 优惠券, 0 as 银行卡, 0 as 会员挂账, 0 as 免单, "               \
    "a.decAccountMoney as 充值金额, a.decFUNDMoney as 实收金额, a.decPresentMoney as 赠送金额, a.decPresentCent as 赠送积分 "    \
    "from SaveMoneyBill a where a.intID>0  and (vhrMemberCardNO=?) and ((a.dtmBillDate>=? and a.dtmBillDate<?) or "          \
    "(a.dtmCreateTime>=? and a.dtmCreateTime<? and ifnull(a.dtmBillDate,'')=''))"
#define QX_WITHDRAWALS                                                                                                        \
    "select a.* from Card_WithdrawalRecords a where a.intID>0  and (vhrCardNO=?) and ((a.dtmBillDate>=? and "               \
    "a.dtmBillDate<?) or (a.dtmTime>=? and a.dtmTime<? and ifnull(a.dtmBillDate,'')=''))"
// The day sheet's bills of a day, as it begins each of its statements.
#define QX_DAY_BILLS                                                                                                          \
    "with p as (select ? as s, ? as e, ? as bk), bl as (select c.* from p, Sale_Bill c where c.intBackOut=0 and "            \
    "c.dtmAccountTime is not null and c.intInStati<>0 and c.dtmFillDate>=p.s and c.dtmFillDate<p.e and (p.bk=0 or "          \
    "(p.bk=1 and ifnull(c.intBuyerType,0)<>3) or (p.bk=2 and c.intBuyerType=3))) "

const HoleValue kHoleValues[] = {
    // A pay mode's column of the deposit details, a sub-select by the
    // deposit bill: planned for one bill.
    {"reports/business/CardSufficientWithdrawalDetails.cpp", "^(select z.decPayMoney from Sale_BillPayDetails z",
     "select (select z.decPayMoney from Sale_BillPayDetails z where z.intBillID=a.intID and z.intType=2 and "
     "z.intPayMode=1 order by z.intID limit 1) as decPayMoney_1 from SaveMoneyBill a where a.intID=?"},
    // The default operation kinds of the item categories and items (the
    // gain calculation modes read the same way), and the item list over
    // the product listing with its companies.
    {"items/ItemDefaults.cpp", "^select a.intID, a.vhrCode, a.vhrName, (select c.%1",
     "select a.intID, a.vhrCode, a.vhrName, (select c.intOperateKindID from ItemCate_DefaultOperate c inner join "
     "Item_OperateKind v on v.intID=c.intOperateKindID where c.intCateID=a.intID limit 1) from BaseData a where "
     "a.bitIsStoped=0 and a.intParentID=? order by a.vhrCode"},
    {"items/ItemDefaults.cpp", "^select a.intID, a.vhrCode, a.vhrName, (select i.%1",
     "select a.intID, a.vhrCode, a.vhrName, (select i.intOperateKindID from Item_DefaultOperate i where "
     "i.intItemID=a.intID and (i.intOperateKindID=0 or i.intOperateKindID in (select intID from Item_OperateKind)) "
     "limit 1), (select c.intOperateKindID from ItemCate_DefaultOperate c inner join Item_OperateKind v on "
     "v.intID=c.intOperateKindID where c.intCateID=a.intProItemType limit 1) from ProductItem a where a.bitIsStop=0 "
     "and a.intDataType=? and (?=0 or a.intProItemType=?) order by a.vhrCode"},
    {"items/ProductItemListStore.cpp", "^Select a.*, iif(a.intNotSell=1",
     "Select a.*, iif(a.intNotSell=1, '禁止', '') as vhrNotSell From (select a.*, b.vhrName as vhrType, c.vhrName as "
     "vhrUnit, d.vhrName as vhrUnitUp, e.vhrName as vhrGainType, f.vhrName as vhrProducer, g.vhrName as vhrProvider "
     "from ProductItem a left join BaseData b on a.intProItemType=b.intID left join BaseData c on a.intUnit=c.intID "
     "left join BaseData d on a.intUnitUp=d.intID left join BaseData e on a.intGainType=e.intID left join "
     "Material_Company f on a.intProducerID=f.intID left join Material_Company g on a.intProviderID=g.intID where "
     "(intDataType=1) ) a  Where (a.bitIsStop is null or a.bitIsStop=0) order by vhrCode "},
    {"sale/SaleEntryLines.cpp", "details.arg(from)",
     "o.intID, o.vhrCode, o.vhrName, o.decRate, o.bitBeforeCostGain, iif(r.intID is not null and ifnull(r.intDel,0)=0, "
     "o.intWorkRole, 0) from ProductItem p join Item_DefaultOperate d on d.intItemID=p.intID join Item_OperateDetails o on "
     "o.intOperateKindID=d.intOperateKindID left join Employee_WorkRole r on r.intID=o.intWorkRole where p.bitIsStop=0 and "
     "d.intOperateKindID>0 order by p.intID, o.intID"},
    {"sale/SaleOldEntryLines.cpp", "listing",
     "select a.*, b.vhrName as vhrType, c.vhrName as vhrUnit from ProductItem a left join BaseData b on a.intProItemType=b.intID "
     "left join BaseData c on a.intUnit=c.intID where (intDataType=1) "},
    {"members/MemberReminderLists.cpp", "balanceSql(mode, false)",
     "select * from (select c.intID, c.vhrCardNo as vhrCardNO, t.vhrName as vhrCardTypeName, m.vhrName as vhrMemberName, "
     "m.vhrSex, m.vhrTel, m.vhrMobilePhone, (select x.decMoneySurplus from su_member_Account x where x.intCardID=c.intID and "
     "x.intType=1 limit 1) as Balance, (select x.intTimeSurplus from su_member_Account x where x.intCardID=c.intID and "
     "x.intType=1 limit 1) as intTime, (select x.decMoneySurplus from su_member_Account x where x.intCardID=c.intID and "
     "x.intType=3 limit 1) as JF, c.intStatus, c.intSaleType, c.intMemberID from su_member_CardInfo c left join "
     "su_member_Info m on m.intID=c.intMemberID left join su_member_CardType t on t.intID=c.intCardTypeID) a where "
     "intStatus<>1  and intSaleType=1 and iif(Balance is null, 0, Balance)<=?"},
    // The deposit and withdrawal bills' base statements ("[sLookUp]" takes
    // a card number and the day range) and the totals, day summaries and
    // lists made of them.
    {"members/TDM_Model_Member.cpp", "^select a.*, %1, %2, %3, %4, %5,", QX_DEPOSITS},
    {"members/TDM_Model_Member.cpp", "^select a.* from Card_WithdrawalRecords a where a.intID>0 [sLookUp]", QX_WITHDRAWALS},
    {"members/TDM_Model_Member.cpp", "CentConvertGiftSQL()", "select * from CentConvertGift where intID > 0"},
    {"members/TDM_Model_Member.cpp", "GiftSQL()", "select * from Gift where intStatus  > 0"},
    {"members/TDM_Model_Member.cpp", "^select ifnull(sum(实收金额),0)",
     "select ifnull(sum(实收金额),0), ifnull(sum(银行卡),0), ifnull(sum(现金收入),0), ifnull(sum(免单),0), ifnull(sum(会员挂账),0), "
     "ifnull(sum(优惠券),0), ifnull(sum(赠送金额),0), ifnull(sum(赠送积分),0) from (" QX_DEPOSITS ")"},
    {"members/TDM_Model_Member.cpp", "^select ifnull(sum(decMoney),0) as 取款金额",
     "select ifnull(sum(decMoney),0) as 取款金额 from (" QX_WITHDRAWALS ")"},
    {"members/TDM_Model_Member.cpp", "^select date(dtmCreateTime) as 日期",
     "select date(dtmCreateTime) as 日期, sum(现金收入) as 现金收入, sum(优惠券) as 优惠券, sum(银行卡) as 银行卡, "
     "sum(会员挂账) as 会员挂账, sum(免单) as 免单, sum(充值金额) as 充值金额, sum(实收金额) as 实收金额, sum(赠送金额) as 赠送金额, "
     "sum(赠送积分) as 赠送积分 from (" QX_DEPOSITS ") group by date(dtmCreateTime) order by 日期"},
    {"members/TDM_Model_Member.cpp", "^select intID, uGUID, vhrCode, intMemberCardID,",
     "select intID, uGUID, vhrCode, intMemberCardID, vhrMemberCardNO, vhrMemberCardType, vhrMemberName, intSaleType, "
     "decFUNDMoney, decAccountMoney, intTime, decFundSurplus, decAccountSurplus, intTimeSurplus, intCreateManID, "
     "vhrCreateMan, dtmCreateTime, 现金收入, 优惠券, 银行卡, 会员挂账, 免单, 充值金额, 实收金额 from (" QX_DEPOSITS ") order by +intID"},
    {"members/TDM_Model_Member.cpp", "^select date(dtmTime) as 日期",
     "select date(dtmTime) as 日期, sum(decMoney) as 取款金额 from (" QX_WITHDRAWALS ") group by date(dtmTime) order by 日期"},
    {"members/TDM_Model_Member.cpp", "^select intID, vhrBillCode, decMoney, dtmTime,",
     "select intID, vhrBillCode, decMoney, dtmTime, uGUID, vhrCardNO, vhrCardType, vhrMemberName, intSaleType, "
     "decFundSurplus, decAccountSurplus, intTimeSurplus, intCreateManID, vhrCreateMan from (" QX_WITHDRAWALS ") order by +intID"},
    // The day sheet's statements each begin with the day's bills; its card
    // issues, deposits and withdrawals fall on their bill date, else the
    // time they were made.
    {"reports/turnover/ShopDaySheet.cpp", "+", QX_DAY_BILLS},
    {"reports/turnover/ShopDaySheet.cpp", "dayIn(QStringLiteral(\"dtmBillDate\"), QStringLiteral(\"dtmTime\"))",
     "((dtmBillDate>=? and dtmBillDate<?) or (dtmTime>=? and dtmTime<? and ifnull(dtmBillDate,'')=''))"},
    {"reports/turnover/ShopDaySheet.cpp", "dayIn(QStringLiteral(\"dtmBillDate\"), QStringLiteral(\"dtmCreateTime\"))",
     "((dtmBillDate>=? and dtmBillDate<?) or (dtmCreateTime>=? and dtmCreateTime<? and ifnull(dtmBillDate,'')=''))"},
    {"reports/turnover/ShopDaySheet.cpp", "deposits",
     "select * from SaveMoneyBill where ((dtmBillDate>=? and dtmBillDate<?) or (dtmCreateTime>=? and dtmCreateTime<? and "
     "ifnull(dtmBillDate,'')=''))"},
    // The credit repayments of a period.
    {"members/TDM_Model_Member.cpp", "period",
     " and ((a.dtmBillDate>=? and a.dtmBillDate<?) or (a.dtmCreateTime>=? and a.dtmCreateTime<? and "
     "ifnull(a.dtmBillDate,'')=''))"},
    {"stock/MaterialReports.cpp", "productItemSql",
     "select a.*, b.vhrName as vhrType, c.vhrName as vhrUnit from ProductItem a left join BaseData b on a.intProItemType=b.intID "
     "left join BaseData c on a.intUnit=c.intID where (intDataType=1) "},
    // What an out-line cost, a sub-select by the line: planned for one line.
    {"stock/MaterialReports.cpp", "^(select sum(x.decOutAmount * y.decPrice",
     "select (select sum(x.decOutAmount * y.decPrice / iif(y.decUnitChangeRate>0, y.decUnitChangeRate, 1)) from "
     "Material_ProductOutEntry x join Material_BillEntry y on x.intOutBillEntryID=y.intID where x.intBillEntryID=b.intID) "
     "from Material_BillEntry b where b.intID=?"},
    {"stock/MaterialReports.cpp", "TDM_Material::ProductWarningFindSql()",
     "select a.intID, a.vhrCode, a.vhrName, b.vhrName as vhrType, a.decTotalAmount, a.decLowerLimit, a.vhrSpec, a.vhrModel, "
     "a.vhrProducingArea from ProductItem a left join BaseData b on a.intProItemType=b.intID where (a.intDataType=1) and "
     "(a.decLowerLimit is not null)"},
    {"stock/TDM_Material_InOut_Category_Day.cpp", "figureColumns().join(QStringLiteral(\", \"))",
     "decBuyInAmount, decBuyInMoney, decSaleOutAmount, decSaleOutMoney, decCheckInAmount, decCheckInMoney, decCheckOutAmount, "
     "decCheckOutMoney, decBuyerBackInAmount, decBuyerBackInMoney, decCompanyBackOutAmount, decCompanyBackOutMoney, "
     "decUseOutAmount, decUseOutMoney, decAllotInAmount, decAllotInMoney, decAllotOutAmount, decAllotOutMoney, "
     "decSaleOutCost, decSaleOutProfit, decTotalInAmount, decTotalInMoney, decTotalOutAmount, decTotalOutMoney, "
     "decTotalAmount, decTotalMoney"},
    {"stock/TDM_Material_InOut_Category_Day.cpp", "kProductKeyTable", "46"},
    {"stock/TDM_Material_InOut_Category_Day.cpp", "sums",
     ", total(case when x.t=1 then x.amt end), total(case when x.t=1 then x.tot end), total(case when x.t=2 then x.amt end), "
     "total(case when x.t=2 then x.tot end), total(case when x.t=3 then x.amt end), total(case when x.t=3 then x.tot end), "
     "total(case when x.t=4 then x.amt end), total(case when x.t=4 then x.tot end), total(case when x.t=5 then x.amt end), "
     "total(case when x.t=5 then x.tot end), total(case when x.t=6 then x.amt end), total(case when x.t=6 then x.tot end), "
     "total(case when x.t=7 then x.amt end), total(case when x.t=7 then x.tot end), total(case when x.t=8 then x.amt end), "
     "total(case when x.t=8 then x.tot end), total(case when x.t=9 then x.amt end), total(case when x.t=9 then x.tot end)"},
    {"stock/TDM_Material_InOut_Category_Day.cpp", "productFilter", " and +b.intMaterialID in (?)"},
    {"stock/TDM_Material_InOut_Category_Day.cpp", "updates",
     "intGlobalKeyID=excluded.intGlobalKeyID, decStock=excluded.decStock, decTotalMoney=excluded.decTotalMoney, "
     "intUpload=excluded.intUpload"},
    {"staff/EmployeeStore.cpp", "TDM_Employee::EmployeeSql()",
     "select * , (select vhrName from BaseData where intID=a.intDeptID) as vhrDeptName , (select vhrName from BaseData where "
     "intID=a.intJobID) as vhrJobName from Employee a where (a.bitIsDel is null or a.bitIsDel=0)"},
    {"staff/EmployeeStore.cpp", "filter", " and vhrName like ?"},
    {"staff/wages/EmployeeWageSheet.cpp", "TDM_Employee::EmployeeSql()",
     "select * , (select vhrName from BaseData where intID=a.intDeptID) as vhrDeptName , (select vhrName from BaseData where "
     "intID=a.intJobID) as vhrJobName from Employee a where (a.bitIsDel is null or a.bitIsDel=0)"},
    // The comparison tables of the employees' and the items' server sync.
    {"data_access/CltSvrCompareTable.cpp", "m_table", "CltSvrCompare_Item"},
    {"data_access/CltSvrCompareTable.cpp", "extraColumns", "intLocalID"},
    {"data_access/CltSvrCompareTable.cpp", "(where.isEmpty() ? QString() : QStringLiteral(\" where \") + where)",
     " where intHasCorr=0"},
    {"data_access/Tdm_DAO_CardOperates.cpp", "rateColumn", "decCreateCardGain2"},
    {"data_access/Tdm_DAO_CardOperates.cpp", "valueColumn", "decCreateCardGain"},
    {"data_access/Tdm_DAO_GainRules.cpp", "^update GainItem set intGainType=0",
     "update GainItem set intGainType=0,decGainValue=null where (intEmployeeID in (select intID from Employee where "
     "intJobID=:intJobID)) and (intItemID=:intItemID) and (intItemOperateID=:intItemOperateID) and "
     "(intItemOperateID2=:intItemOperateID2) and (intBillKind=:intBillKind) and (intCardTypeID=:intCardTypeID) and "
     "(decBeginTurnover=:fStartTurnover) and (decEndTurnover=:fEndTurnover)"},
    {"data_access/Tdm_DAO_GainRules.cpp", "^update GainItem set intGainType_A=0",
     "update GainItem set intGainType_A=0,decGainValue_A=null where (intEmployeeID in (select intID from Employee where "
     "intJobID=:intJobID)) and (intItemID=:intItemID) and (intItemOperateID=:intItemOperateID) and "
     "(intItemOperateID2=:intItemOperateID2) and (intBillKind=:intBillKind) and (intCardTypeID=:intCardTypeID) and "
     "(decBeginTurnover=:fStartTurnover) and (decEndTurnover=:fEndTurnover)"},
    // The months with business, each source walked along its date index.
    {"data_access/Tdm_DAO_TurnoverStats.cpp", "^with recursive",
     "with recursive s(d) as (select (select min(dtmFillDate) from Sale_Bill where dtmFillDate>='0' and intBackOut=0) "
     "union all select (select min(dtmFillDate) from Sale_Bill where dtmFillDate>=max(ifnull(date(substr(s.d,1,7)||'-01',"
     "'+1 month'),''), s.d||' ') and intBackOut=0) from s where s.d is not null), m(d) as (select (select min(dtmBillDate) "
     "from SaveMoneyBill where dtmBillDate>='0' and 1) union all select (select min(dtmBillDate) from SaveMoneyBill where "
     "dtmBillDate>=max(ifnull(date(substr(m.d,1,7)||'-01','+1 month'),''), m.d||' ') and 1) from m where m.d is not null), "
     "w(d) as (select (select min(dtmBillDate) from Card_WithdrawalRecords where dtmBillDate>='0' and 1) union all select "
     "(select min(dtmBillDate) from Card_WithdrawalRecords where dtmBillDate>=max(ifnull(date(substr(w.d,1,7)||'-01',"
     "'+1 month'),''), w.d||' ') and 1) from w where w.d is not null), r(d) as (select (select min(dtmBillDate) from "
     "Member_CreditAccountBackMoneyRecords where dtmBillDate>='0' and 1) union all select (select min(dtmBillDate) from "
     "Member_CreditAccountBackMoneyRecords where dtmBillDate>=max(ifnull(date(substr(r.d,1,7)||'-01','+1 month'),''), "
     "r.d||' ') and 1) from r where r.d is not null), a(sPeriod) as (select strftime('%Y-%m', d) from s union select "
     "strftime('%Y-%m', d) from m union select strftime('%Y-%m', d) from w union select strftime('%Y-%m', d) from r union "
     "select strftime('%Y-%m', dtmCreateTime) from SaveMoneyBill where dtmBillDate is null or dtmBillDate='') select "
     "a.sPeriod from a where a.sPeriod is not null Order by a.sPeriod desc"},
    // A day table's new rows, inserted one by one.
    {"reports/Tdm_BackCalcRebuilds.cpp", "table", "Item_DayTurnover"},
    {"reports/Tdm_BackCalcServer.cpp", "QString::fromUtf8(part)",
     "select strftime('%Y-%m-%d 00:00:00',b.dtmFillDate) as d, 100+pd.intPayMode as cate, sum(ifnull(pd.decPayMoney,0)) as v "
     "from Sale_BillPayDetails pd join Sale_Bill b on b.intID=pd.intBillID where pd.intType=1 and b.dtmFillDate>=? and "
     "b.dtmFillDate<? and b.intBackOut=0 and ifnull(b.intIsAccount,0)<>0 and not exists (select 1 from Sale_Bill c where "
     "c.intParentBillID=b.intID) group by d, cate"},
    {"reports/Tdm_BackCalcServer.cpp", "m_payModeMapping", "select 0 as intCate,0 as intItemID union select 122,101"},
    // The sale-status totals over the settled bills of a range.
    {"reports/business/SaleStatusTotals.cpp", "%1",
     "select * from Sale_Bill where dtmFillDate>=? and dtmFillDate<? and intBackOut<>1 and intIsAccount=1 and "
     "ifnull(dtmFillDate,'')<>''"},
    // The item summaries: valid settled bills of a day range.
    {"reports/framework/TDM_CodedReports.cpp", "%1", "a.intIsAccount=1 and (a.intBackOut is null or a.intBackOut=0)"},
    {"reports/framework/TDM_CodedReports.cpp", "%2", " and a.dtmFillDate >= ? and a.dtmFillDate < ?"},
    // Clearing the data by hand: the day figures of what an area deleted.
    {"shell/settings/TInitDataBase.cpp", "^delete from Business_Day where %1",
     "delete from Business_Day where intItemID between 1 and 19 or intItemID between 39 and 48 or intItemID = 32 or "
     "intItemID between 100 and 109"},
    {"shell/settings/TInitDataBase.cpp", "^update Card_DayOperateHistory set %1",
     "update Card_DayOperateHistory set decConsumeMoney = 0, decConsumeMoney_2 = 0, decConsumeAddCent = 0, "
     "decConsumePresentMoney = 0, decConsumeCent = 0, decConsumeExtraMoney = 0"},
};

// The statement as built, where the table above gives it whole; otherwise
// the literal with the table's values first among its holes' choices.
// `used` collects the entries taken.
SqlLiteral withHoleValues(const SqlLiteral &l, QString &whole, QSet<int> &used)
{
    SqlLiteral out = l;
    const QString begins = normalisedSql(l.text);
    for (int i = 0; i < int(std::size(kHoleValues)); ++i) {
        const HoleValue &h = kHoleValues[i];
        if (l.file != QLatin1String(h.file))
            continue;
        const QString hole = QString::fromUtf8(h.hole);
        if (hole == QLatin1String("+")) {
            if (l.builtAtRunTime && l.pieces.isEmpty()) {
                whole = QString::fromUtf8(h.value) + begins;
                used.insert(i);
            }
            continue;
        }
        if (hole.startsWith(QLatin1Char('^')) || hole.startsWith(QLatin1Char('='))) {
            if (hole.startsWith(QLatin1Char('=')) ? begins == hole.mid(1) : begins.startsWith(hole.mid(1))) {
                whole = QString::fromUtf8(h.value);
                used.insert(i);
            }
            continue;
        }
        for (SqlLiteral::Piece &p : out.pieces)
            if (p.hole && p.text.trimmed() == hole) {
                p.literals.prepend(QString::fromUtf8(h.value));
                used.insert(i);
            }
    }
    return out;
}

class Plans
{
public:
    explicit Plans(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            m_db = nullptr;
    }
    ~Plans() { sqlite3_close(m_db); }
    bool isOpen() const { return m_db != nullptr; }

    void run(const QString &sql)
    {
        sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }

    // The plan's lines; false and the reason when the statement does not
    // prepare. Parameters stay unbound: the plan does not depend on them.
    bool plan(const QString &sql, QStringList &lines, QString &error)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = (QStringLiteral("explain query plan ") + sql).toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return false;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            lines.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))));
        sqlite3_finalize(stmt);
        return true;
    }

    // The plan with `values` bound, as the statement runs with them: a
    // like's pattern, for one, decides whether an index can serve it.
    bool plan(const QString &sql, const QVariantList &values, QStringList &lines, QString &error)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = (QStringLiteral("explain query plan ") + sql).toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return false;
        }
        for (int i = 0; i < int(values.size()); ++i) {
            const QVariant &v = values[i];
            if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else
                sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            lines.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))));
        sqlite3_finalize(stmt);
        return true;
    }

    // Whether the schema has a table (or view) of this name.
    bool hasTable(const QString &name)
    {
        if (m_tables.isEmpty()) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(m_db, "select lower(name) from sqlite_master where type in ('table','view')", -1, &stmt,
                               nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                m_tables.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
            sqlite3_finalize(stmt);
        }
        return m_tables.contains(name.toLower());
    }

private:
    sqlite3 *m_db = nullptr;
    QSet<QString> m_tables;
};

// The growing tables a plan of `sql` reads from end to end. SQLite names a
// min() or max() that has no index to serve it "SEARCH t" without an index,
// though it reads every row; that counts as a scan too. A table the plan
// names by its alias is found through the statement.
QStringList scannedGrowingTables(const QStringList &plan, const QString &sql)
{
    static const QRegularExpression line(QStringLiteral("^(SCAN|SEARCH) (\\w+)(?: AS \\w+)?(.*)$"));
    const QHash<QString, QStringList> aliases = aliasesOf(sql);
    QStringList out;
    for (const QString &detail : plan) {
        const auto m = line.match(detail);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(2);
        const QStringList tables = aliases.value(name.toLower(), {name});
        QStringList growing;
        for (const QString &t : tables)
            if (growingTables().contains(t.toLower()))
                growing.append(t);
        if (growing.isEmpty())
            continue;
        // A key's lower bound alone ("intID>0", as many base statements
        // begin) still reads every row from there on.
        static const QRegularExpression lowerBoundOnly(QStringLiteral("^ USING INTEGER PRIMARY KEY \\(rowid>\\?\\)$"));
        const bool scan = m.captured(1) == QLatin1String("SCAN") || m.captured(3).trimmed().isEmpty()
                          || lowerBoundOnly.match(m.captured(3)).hasMatch();
        if (scan)
            out.append(growing.contains(name, Qt::CaseInsensitive) ? detail
                                                                  : detail + QStringLiteral(" (") + growing.join(QLatin1Char('/')) + QLatin1Char(')'));
    }
    return out;
}

// The forms of the cashier's bill list, each as its window builds it: by
// date and state as the day opens it and as ticked, by a hand tag, and by an
// additional number typed whole or in part. A form whose statements scan is
// meant only with its reason.
struct BillListForm
{
    const char *name;
    SaleBillList::Filter filter;
    const char *meant; // why a scan is meant, or null
};

SaleBillList::Filter billsOfDays(const QDate &from, const QDate &to, bool byState, SaleBillList::State state, bool voided)
{
    SaleBillList::Filter f;
    f.kind = SaleBillList::Filter::DateState;
    f.from = from;
    f.to = to;
    f.byState = byState;
    f.state = state;
    f.voided = voided;
    return f;
}

SaleBillList::Filter billsByText(SaleBillList::Filter::Kind kind, const char *text)
{
    SaleBillList::Filter f;
    f.kind = kind;
    f.text = QString::fromUtf8(text);
    return f;
}

const std::vector<BillListForm> &billListForms()
{
    static const char *const noRun =
        "a part of one or two characters holds no run of three to look it up by: the like compares the number of "
        "every bill, as asked; the cashier types three characters or more to narrow it";
    static const QDate day(2026, 12, 15);
    using F = SaleBillList::Filter;
    static const std::vector<BillListForm> forms = {
        {"the day's open bills", billsOfDays(day, day, true, SaleBillList::Open, false), nullptr},
        {"the day's settled bills", billsOfDays(day, day, true, SaleBillList::Settled, false), nullptr},
        {"the day's bills in any state", billsOfDays(day, day, true, SaleBillList::All, false), nullptr},
        {"the day's bills, state unticked", billsOfDays(day, day, false, SaleBillList::Open, false), nullptr},
        {"the day's voided bills", billsOfDays(day, day, false, SaleBillList::Open, true), nullptr},
        {"a month's settled bills", billsOfDays(day.addDays(-30), day, true, SaleBillList::Settled, false), nullptr},
        {"by hand tag", billsByText(F::RotateCard, "A01"), nullptr},
        {"by a whole additional number", billsByText(F::AddCode, "202612150012"), nullptr},
        {"by its last six characters", billsByText(F::AddCode, "150012"), nullptr},
        {"by five characters", billsByText(F::AddCode, "50012"), nullptr},
        {"by four characters", billsByText(F::AddCode, "0012"), nullptr},
        {"by three characters", billsByText(F::AddCode, "012"), nullptr},
        {"around a wildcard", billsByText(F::AddCode, "2612%0012"), nullptr},
        {"by wide letters", billsByText(F::AddCode, "ＶＩＰ"), nullptr},
        {"by a quote in the text", billsByText(F::AddCode, "1\"23"), nullptr},
        {"by two characters", billsByText(F::AddCode, "12"), noRun},
        {"by one character", billsByText(F::AddCode, "2"), noRun},
    };
    return forms;
}

class QueryPlanTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_literals = gatherSqlLiterals(QStringLiteral(QUELLIX_SOURCE_DIR), kFolders);
        s_database = new TemplateDatabase();
        s_plans = new Plans(s_database->path());
        // Tables a module makes for itself (journals, selections) join the
        // schema the statements are planned against.
        static const QRegularExpression create(QStringLiteral("^\\s*create\\s"), QRegularExpression::CaseInsensitiveOption);
        for (const SqlLiteral &l : std::as_const(s_literals)) {
            if (!create.match(l.text).hasMatch())
                continue;
            if (!l.builtAtRunTime) {
                s_plans->run(l.text);
                continue;
            }
            // A table made under a name the code gives it: made as built.
            QString whole;
            QSet<int> used;
            const QString built = completedStatement(withHoleValues(l, whole, used), [](const QString &sql) {
                QStringList plan;
                QString error;
                return !sql.contains(QLatin1Char('%')) && s_plans->plan(normalisedSql(sql), plan, error);
            });
            if (!built.isEmpty())
                s_plans->run(built);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_plans;
        delete s_database;
        s_plans = nullptr;
        s_database = nullptr;
    }

    // The scans of growing tables in `sql` not listed as meant; the
    // statement is remembered as checked.
    QStringList unintendedScans(const QString &sql, const QString &where)
    {
        QStringList plan;
        QString error;
        const QString text = normalisedSql(sql);
        if (!s_plans->plan(text, plan, error)) {
            if (const int meant = notPlannedEntry(where, text); meant >= 0)
                m_notPlannedSeen.insert(meant);
            else
                m_unplanned.append(where + QStringLiteral(": ") + error + QStringLiteral(" | ") + text.left(100));
            return {};
        }
        ++m_checked;
        const QStringList scans = scannedGrowingTables(plan, text);
        if (scans.isEmpty())
            return {};
        if (intendedScans().contains(text)) {
            m_intendedSeen.insert(text);
            return {};
        }
        if (const int listed = listedScan(where, text); listed >= 0) {
            m_listedSeen.insert(listed);
            return {};
        }
        return {where + QStringLiteral(": ") + scans.join(QStringLiteral("; ")) + QStringLiteral("\n    ") + text};
    }

    static inline QList<SqlLiteral> s_literals;
    static inline TemplateDatabase *s_database = nullptr;
    static inline Plans *s_plans = nullptr;
    int m_checked = 0;
    QStringList m_unplanned;
    QSet<QString> m_intendedSeen;
    QSet<int> m_listedSeen;
    QSet<int> m_notPlannedSeen;
    QSet<int> m_holeValuesUsed;
};

TEST_F(QueryPlanTest, NoStatementScansAGrowingTable)
{
    ASSERT_TRUE(s_database->failure().isEmpty()) << s_database->failure().toStdString();
    ASSERT_TRUE(s_plans->isOpen());
    static const QRegularExpression skip(QStringLiteral("^\\s*(create|insert\\s+into\\s+\\S+\\s*\\([^)]*\\)\\s*values)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList failures;
    int builtAtRunTime = 0, builtPlanned = 0;
    QStringList pieces, notCompleted;
    for (const SqlLiteral &l : std::as_const(s_literals)) {
        const QString where = l.file + QLatin1Char(':') + QString::number(l.line);
        if (skip.match(l.text).hasMatch())
            continue;
        if (!l.builtAtRunTime) {
            // A template kept in a constant and filled in elsewhere ("%1"):
            // planned with its markers filled as the statement is built.
            static const QRegularExpression marker(QStringLiteral("%\\d"));
            QStringList plan;
            QString error;
            if (l.text.contains(marker) && !s_plans->plan(normalisedSql(l.text), plan, error)) {
                SqlLiteral filled = l;
                qsizetype at = 0;
                for (auto it = marker.globalMatch(l.text); it.hasNext();) {
                    const auto m = it.next();
                    filled.pieces.append({l.text.mid(at, m.capturedStart() - at), false, {}});
                    filled.pieces.append({m.captured(), true, {}});
                    at = m.capturedEnd();
                }
                filled.pieces.append({l.text.mid(at), false, {}});
                QString whole;
                const QString built = completedStatement(
                    withHoleValues(filled, whole, m_holeValuesUsed),
                    [](const QString &sql) {
                        QStringList lines;
                        QString why;
                        return s_plans->plan(normalisedSql(sql), lines, why);
                    },
                    [](const QString &name) { return s_plans->hasTable(name); });
                if (!built.isEmpty()) {
                    failures += unintendedScans(built, where + QStringLiteral(" (filled)"));
                    continue;
                }
            }
            // A statement the code completes elsewhere (its select list
            // handed to a builder, a placeholder replaced): planned whole as
            // kHoleValues gives it.
            QString whole;
            if (QStringList plan; !s_plans->plan(normalisedSql(l.text), plan, error))
                withHoleValues(l, whole, m_holeValuesUsed);
            failures += whole.isEmpty() ? unintendedScans(l.text, where)
                                        : unintendedScans(whole, where + QStringLiteral(" (as built)"));
            continue;
        }
        // Built at run time: planned as built, with representative values
        // in its holes. The cashier's bill list is planned below through
        // its own builder, form by form; a statement of that file the
        // builder does not hand out would go unplanned.
        if (l.file.endsWith(QLatin1String("sale/SaleBillList.cpp"))) {
            const QString begins = normalisedSql(l.pieces.isEmpty() ? l.text : l.pieces.first().text);
            bool handedOut = false;
            for (const BillListForm &form : billListForms())
                for (const SaleBillList::Statement &st :
                     {SaleBillList::LoadStatement(form.filter), SaleBillList::CountStatement(form.filter)})
                    handedOut = handedOut || normalisedSql(st.sql).startsWith(begins);
            if (!handedOut)
                m_unplanned.append(where + QStringLiteral(": not handed out by the bill list's builder | ")
                                   + begins.left(100));
            continue;
        }
        if (l.pieces.isEmpty()) {
            QString whole;
            withHoleValues(l, whole, m_holeValuesUsed);
            if (whole.isEmpty()) {
                pieces.append(where);
                continue;
            }
            ++builtAtRunTime;
            ++builtPlanned;
            failures += unintendedScans(whole, where + QStringLiteral(" (as built)"));
            continue;
        }
        ++builtAtRunTime;
        QString whole;
        const SqlLiteral filled = withHoleValues(l, whole, m_holeValuesUsed);
        const QString built = !whole.isEmpty() ? whole : completedStatement(
            filled,
            [](const QString &sql) {
                QStringList plan;
                QString error;
                return s_plans->plan(normalisedSql(sql), plan, error);
            },
            [](const QString &name) { return s_plans->hasTable(name); });
        if (built.isEmpty()) {
            notCompleted.append(where + QStringLiteral(": ") + normalisedSql(l.text).left(100));
            continue;
        }
        ++builtPlanned;
        failures += unintendedScans(built, where + QStringLiteral(" (as built)"));
    }
    std::cout << "statements planned: " << m_checked << ", of them built at run time: " << builtPlanned << " of "
              << builtAtRunTime << "; pieces of statements begun elsewhere: " << pieces.size()
              << "; texts listed as not to plan: " << m_notPlannedSeen.size() << '\n';
    // Every statement is planned, or listed above as not one to plan.
    EXPECT_TRUE(m_unplanned.isEmpty()) << "not planned:\n" << m_unplanned.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < int(std::size(kNotPlanned)); ++i)
        EXPECT_TRUE(m_notPlannedSeen.contains(i))
            << "listed as not to plan, no longer found: " << kNotPlanned[i].file << " " << kNotPlanned[i].begins;
    for (const QString &u : std::as_const(pieces))
        std::cout << "  piece of a statement begun elsewhere: " << u.toStdString() << '\n';
    for (const QString &u : std::as_const(notCompleted))
        std::cout << "  built at run time, no completion prepares: " << u.toStdString() << '\n';
    // The scanner must keep finding the statements: a change of style that
    // hid them from it would otherwise pass silently.
    EXPECT_GT(m_checked, 900);
    // Nearly every statement built at run time is planned as built; those
    // left are printed above (a table or statement handed in by a caller).
    // Every statement built at run time is planned as built; one the
    // scanner cannot complete gets its holes' values in kHoleValues.
    EXPECT_EQ(builtPlanned, builtAtRunTime);
    EXPECT_TRUE(pieces.isEmpty()) << "pieces of statements begun elsewhere, not planned: "
                                  << pieces.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(notCompleted.isEmpty()) << notCompleted.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < int(std::size(kHoleValues)); ++i)
        EXPECT_TRUE(m_holeValuesUsed.contains(i))
            << "hole value no longer used: " << kHoleValues[i].file << " " << kHoleValues[i].hole;
    EXPECT_TRUE(failures.isEmpty()) << "scans of growing tables:\n" << failures.join(QLatin1Char('\n')).toStdString();
    // A listed scan whose statement is gone or now uses an index leaves the list.
    for (auto it = intendedScans().cbegin(); it != intendedScans().cend(); ++it)
        EXPECT_TRUE(m_intendedSeen.contains(it.key())) << "listed scan no longer found: " << it.key().toStdString();
    for (int i = 0; i < int(std::size(kListedScans)); ++i)
        EXPECT_TRUE(m_listedSeen.contains(i))
            << "listed scan no longer found: " << kListedScans[i].file << " " << kListedScans[i].begins;
}

// The cashier's bill list puts its statements together from the filter;
// each form's count and list are planned as the list runs them, with the
// values it binds.
TEST_F(QueryPlanTest, CashierBillListUsesAnIndexForEveryFilter)
{
    QStringList failures, meantButIndexed;
    for (const BillListForm &form : billListForms()) {
        QStringList scans;
        for (const SaleBillList::Statement &st :
             {SaleBillList::CountStatement(form.filter), SaleBillList::LoadStatement(form.filter)}) {
            QStringList plan;
            QString error;
            const QString text = normalisedSql(st.sql);
            ++m_checked;
            if (!s_plans->plan(text, st.values, plan, error)) {
                m_unplanned.append(QString::fromUtf8(form.name) + QStringLiteral(": ") + error + QStringLiteral(" | ") + text);
                continue;
            }
            for (const QString &scan : scannedGrowingTables(plan, text))
                scans << QString::fromUtf8(form.name) + QStringLiteral(": ") + scan + QStringLiteral("\n    ") + text;
        }
        if (!scans.isEmpty() && !form.meant)
            failures += scans;
        if (scans.isEmpty() && form.meant)
            meantButIndexed << QString::fromUtf8(form.name);
    }
    EXPECT_EQ(m_checked, int(2 * billListForms().size()));
    EXPECT_TRUE(m_unplanned.isEmpty()) << m_unplanned.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(meantButIndexed.isEmpty()) << "listed as meant but served by an index: "
                                           << meantButIndexed.join(QStringLiteral(", ")).toStdString();
}

// The bill find window lists its base statement with the conditions picked
// in it, each a column compared as the find dialog writes it with the
// comparison it proposes for the column's kind (text "Like", a date by its
// day as a range on the stamp, a number "="). A search on a column the shop's work never looks a
// bill up by reads every bill: that is meant, as the reason says, since an
// index on each would slow every bill saved; every other condition must use
// an index.
TEST_F(QueryPlanTest, BillFinderConditionsUseAnIndexOrAreMeantToScan)
{
    enum Kind { Text, Date, Number };
    struct Column
    {
        const char *name;
        Kind kind;
        const char *meant; // why a scan is meant, or null
    };
    static const char *const byHand =
        "a search typed by hand in the find window on a column nothing else looks a bill up by; the window shows how "
        "long it took";
    static const char *const part = "a part of a text anywhere in it, which no index can serve";
    // The find window's columns (sale/ui/SaleBillFinder.cpp), in its order.
    const Column columns[] = {
        {"vhrBillCode", Text, part},       {"vhrAddCode", Text, part},        {"vhrBuyerCardCode", Text, part},
        {"vhrBuyerCode", Text, part},      {"vhrBuyerName", Text, part},      {"decSaleTotal", Number, byHand},
        {"decDiscountTotal", Number, byHand}, {"decPreferentialMoney", Number, byHand},
        {"decAccountReceivable", Number, byHand}, {"vhrFillMan", Text, part}, {"dtmFillDate", Date, nullptr},
        {"vhrAccountMan", Text, part},     {"dtmAccountTime", Date, byHand},  {"vhrRemark", Text, part},
    };
    QStringList names{QStringLiteral("intID")};
    for (const Column &c : columns)
        names << QString::fromLatin1(c.name);
    const QString source = QStringLiteral("Select * From  (select ") + names.join(QStringLiteral(", "))
                           + QStringLiteral(" from Sale_Bill) a  Where ");
    QStringList failures, meantButIndexed;
    for (const Column &c : columns) {
        const QString field = QLatin1Char('"') + QString::fromLatin1(c.name) + QLatin1Char('"');
        const QString condition = c.kind == Text   ? QLatin1Char(' ') + field + QStringLiteral("  Like ?")
                                  : c.kind == Date ? QStringLiteral(" (%1 >= date(?) and %1 < date(?, '+1 day'))").arg(field)
                                                   : QLatin1Char(' ') + field + QStringLiteral("  = ?");
        const QStringList found = unintendedScans(source + condition, QString::fromLatin1(c.name));
        if (!found.isEmpty() && !c.meant)
            failures += found;
        if (found.isEmpty() && c.meant)
            meantButIndexed << QString::fromLatin1(c.name);
    }
    EXPECT_TRUE(m_unplanned.isEmpty()) << m_unplanned.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(meantButIndexed.isEmpty()) << "listed as meant but served by an index: "
                                           << meantButIndexed.join(QStringLiteral(", ")).toStdString();
}

// The check itself on the real schema: a look-up by a column without an
// index, a count of everything and a greatest value without an index are
// caught; the same through an index is not.
TEST_F(QueryPlanTest, CatchesAScanOfTheRealSchemaAndPassesAnIndexedLookUp)
{
    struct Case
    {
        const char *sql;
        bool scans;
    };
    const Case cases[] = {
        {"select intID from Sale_Bill where vhrRemark=?", true},
        {"select count(*) from Sale_BillEntry", true},
        {"select max(vhrBuyerName) from Sale_Bill", true},
        {"select intID from Sale_Bill where vhrBillCode=?", false},
        {"select intID from Sale_EntryEmployee where intSaleBillID=?", false},
        {"select max(vhrBillCode) from Sale_Bill", false},
        {"select count(*) from ProductItem", false},
        {"select l.intID from Sale_BillEntry l where l.vhrNote=?", true},
        {"select e.intID from Sale_BillEntry e join Sale_Bill b on b.intID=e.intBillID where e.intBillID=? or b.intParentBillID=?",
         true},
        {"select l.intID from Sale_BillEntry l where l.intBillID=?", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!unintendedScans(QString::fromLatin1(c.sql), QStringLiteral("case")).isEmpty(), c.scans) << c.sql;
    EXPECT_TRUE(m_unplanned.isEmpty()) << m_unplanned.join(QLatin1Char('\n')).toStdString();
}

// The mirror's card view is put together from pieces; the swipe's look-up
// by number is planned whole.
TEST_F(QueryPlanTest, MirrorCardLookUpByNumberUsesAnIndex)
{
    const QStringList failures = unintendedScans(Tdm_SvrReduData::CardViewByNumberSql(), QStringLiteral("card by number"));
    EXPECT_TRUE(m_unplanned.isEmpty()) << m_unplanned.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_checked, 1);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(SqlLiteralsTest, JoinsAdjacentLiteralsAndMarksRunTimePieces)
{
    const QString source = QStringLiteral(
        "// \"select nothing\" in a comment\n"
        "db.query(QStringLiteral(\"select a \" /* between */ \"from t where b=?\"), {1});\n"
        "db.query(QStringLiteral(\"select c from t where \") + where);\n"
        "db.exec(QStringLiteral(\"update %1 set x=?\").arg(table), {2});\n"
        "db.exec(R\"(delete from t where \"q\"=1)\");\n"
        "QString s = QStringLiteral(\"a quote \\\" inside\");\n");
    const QList<SqlLiteral> found = sqlLiteralsOf(source, QStringLiteral("x.cpp"));
    ASSERT_EQ(found.size(), 4);
    // A statement behind a comment, or written as a sub-select, is one too.
    EXPECT_EQ(sqlLiteralsOf(QStringLiteral("db.query(QStringLiteral(\"/* day */ select a from t\"));\n"
                                           "QString c = QStringLiteral(\"(select max(a) from t)\");\n"),
                            QStringLiteral("y.cpp"))
                  .size(),
              2);
    EXPECT_EQ(found[0].text, QStringLiteral("select a from t where b=?"));
    EXPECT_EQ(found[0].line, 2);
    EXPECT_FALSE(found[0].builtAtRunTime);
    EXPECT_TRUE(found[1].builtAtRunTime);
    EXPECT_TRUE(found[2].builtAtRunTime);
    EXPECT_EQ(found[3].text, QStringLiteral("delete from t where \"q\"=1"));
    EXPECT_FALSE(found[3].builtAtRunTime);
}

// A statement built at run time is read whole: its pieces in order, a hole
// for every value the code adds, the branches of a ?: as the hole's likely
// values; the first completion that prepares is the one planned.
TEST(SqlLiteralsTest, ReadsAStatementBuiltAtRunTimeAndCompletesItsHoles)
{
    struct Case
    {
        const char *source;
        const char *completed;
    };
    const Case cases[] = {
        {"db.query(QStringLiteral(\"select a from t where b=\") + value + QStringLiteral(\" order by a\"));",
         "select a from t where b=? order by a"},
        {"db.exec(QStringLiteral(\"update t set %1=? where c=?\").arg(column), {1});", "update t set intID=? where c=?"},
        {"db.query(QStringLiteral(\"select a from t where c=1\") + (all ? QStringLiteral(\"\") : "
         "QStringLiteral(\" and b=2\")) + QLatin1Char(' '));",
         "select a from t where c=1 and b=2 "},
        {"db.query(QStringLiteral(\"select a from t where c=1\") + where);", "select a from t where c=1"},
    };
    for (const Case &c : cases) {
        const QList<SqlLiteral> found = sqlLiteralsOf(QString::fromUtf8(c.source), QStringLiteral("x.cpp"));
        ASSERT_EQ(found.size(), 1) << c.source;
        ASSERT_TRUE(found[0].builtAtRunTime) << c.source;
        // A stand-in for SQLite: takes only statements without a hole's
        // code left in them and with their markers filled.
        const QString done = completedStatement(found[0], [](const QString &sql) {
            return !sql.contains(QLatin1Char('%')) && !sql.contains(QLatin1String("where and"))
                && !sql.endsWith(QLatin1String("where ")) && !sql.contains(QLatin1String("b= "))
                && !sql.contains(QLatin1String("b= order")) && !sql.contains(QLatin1String("set  ="))
                && !sql.contains(QLatin1String("set ="));
        });
        EXPECT_EQ(done.toStdString(), std::string(c.completed)) << c.source;
    }
}

TEST(SqlLiteralsTest, CountsMinAndMaxWithoutAnIndexAsScans)
{
    EXPECT_EQ(scannedGrowingTables({QStringLiteral("SEARCH Sale_Bill")}, {}).size(), 1);
    EXPECT_EQ(scannedGrowingTables({QStringLiteral("SCAN Sale_Bill USING COVERING INDEX ix")}, {}).size(), 1);
    EXPECT_TRUE(scannedGrowingTables({QStringLiteral("SEARCH Sale_Bill USING INDEX ix (vhrBillCode=?)")}, {}).isEmpty());
    EXPECT_TRUE(scannedGrowingTables({QStringLiteral("SCAN ProductItem")}, {}).isEmpty());
    // A lower bound alone on the key reads every row from there on.
    EXPECT_EQ(scannedGrowingTables({QStringLiteral("SEARCH Sale_Bill USING INTEGER PRIMARY KEY (rowid>?)")}, {}).size(), 1);
    EXPECT_TRUE(scannedGrowingTables({QStringLiteral("SEARCH Sale_Bill USING INTEGER PRIMARY KEY (rowid=?)")}, {}).isEmpty());
    EXPECT_TRUE(
        scannedGrowingTables({QStringLiteral("SEARCH Sale_Bill USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)")}, {}).isEmpty());
}

// The plan names a table that has an alias by the alias alone; the table is
// found through the statement, wherever and however it was given.
TEST(SqlLiteralsTest, FindsATableScannedUnderItsAlias)
{
    struct Case
    {
        const char *plan;
        const char *sql;
        bool scans;
    };
    const Case cases[] = {
        {"SCAN l", "select l.intID from Sale_BillEntry l where l.vhrNote=?", true},
        {"SCAN l", "select l.intID from Sale_BillEntry as l where l.vhrNote=?", true},
        {"SCAN e", "select 1 from Sale_Bill b join Sale_BillEntry e on e.intBillID=b.intID", true},
        {"SCAN e", "select 1 from Sale_Bill b, Sale_BillEntry e where e.vhrNote=b.vhrRemark", true},
        {"SEARCH l USING INDEX ix_Sale_BillEntry_Bill (intBillID=?)", "select 1 from Sale_BillEntry l where l.intBillID=?", false},
        {"SCAN i", "select 1 from Sale_BillEntry l join ProductItem i on i.intID=l.intItemID", false},
        {"SCAN z", "select min(intID) from (select intID from Sale_Bill order by intID desc limit 5) z", false},
        // One alias for two tables: a scan under it may be of either.
        {"SCAN p", "select (select 1 from ProductItem p limit 1), (select 1 from Sale_BillPayDetails p where p.decPayMoney>0)",
         true},
        // A select list ending in a bare column right before the from.
        {"SCAN a", "select intID, vhrBillCode from Material_Bill a where (a.intBackOut is null or a.intBackOut=0)", true},
        {"SCAN a", "select coalesce(x, y), z from Material_Bill a", true},
        {"SCAN b", "select a.intID, b.intID from ProductItem a, Sale_BillEntry b, BaseData c where b.vhrNote=?", true},
        {"SCAN l", "select 1 from ProductItem i join BaseData d on d.intID=i.intUnit, Sale_BillEntry l where l.vhrNote=?", true},
        {"SCAN s", "select z.n from (select count(*) as n from Sale_Bill s where s.vhrRemark=?) z", true},
        {"SCAN u", "update Sale_Bill as u set vhrRemark=? where u.vhrRemark is null", true},
        {"SCAN b", "select 1 from \"Sale_BillEntry\" \"b\" where b.vhrNote=?", true},
        {"SCAN m", "select * from main.Sale_Bill m where m.vhrRemark=?", true},
        {"SCAN l", "select 1 from ProductItem i left join Sale_BillEntry l using (intItemID) where l.vhrNote=?", true},
        // Words in a string constant or a comment name no table.
        {"SCAN p", "select 'from Sale_Bill p', x from ProductItem p", false},
        {"SCAN p", "select x /* from Sale_Bill p */ from ProductItem p", false},
        {"SCAN d", "select 1 from ProductItem p where p.x is distinct from d", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!scannedGrowingTables({QString::fromLatin1(c.plan)}, QString::fromLatin1(c.sql)).isEmpty(), c.scans)
            << c.plan << " | " << c.sql;
}

} // namespace
} // namespace quellix::test
