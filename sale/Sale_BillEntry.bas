// The lines of a sale bill and the employees serving each line (at most
// three per line at the cashier). decDiscountTotal is the line's amount after
// discount; a package line keeps the end of the package's validity and, once
// the server opened it, the card package it bought (intBuyPackageID).
// bitIsAssigner: the customer asked for the employee; decTurnoverMoney is the
// employee's performance on the line.
{UpgradeDate=2026-12-14 12:17:25;DataBaseTypes=1}
create table if not exists Sale_BillEntry (
  intID integer primary key autoincrement,
  intBillID integer,
  intItemType integer,
  intItemID integer,
  vhrItemCode text collate nocase,
  vhrItemName text collate nocase,
  vhrItemType text,
  vhrSpec text,
  vhrModel text,
  intUnit integer,
  vhrUnitName text,
  decAmount real,
  decOrgPrice real,
  decPrice real,
  decTotal real,
  decDiscount real,
  decDiscountTotal real,
  decPayMoney real,
  decPayFundMoney real,
  intEmployeeID integer,
  vhrEmployeeCode text collate nocase,
  vhrEmployeeName text,
  intGainType integer,
  decGainValue real,
  decGainMoney real,
  vhrNote text,
  intTempID integer,
  intArrangeID integer,
  intPayBandAccountID integer,
  intBuyPackageID integer,
  dtmPackageLifeLimitDate text,
  vhrPackageName text,
  uGUID text collate nocase
)
go
{UpgradeDate=2026-12-14 12:17:26;DataBaseTypes=1}
create index if not exists ix_Sale_BillEntry_Bill on Sale_BillEntry (intBillID)
go
// The inner items of a package bought on a bill line (intType 1 counted
// item, 2 money, 3 extra-account recharge) with the account detail and
// account the server opened for each.
{UpgradeDate=2026-12-14 12:17:27;DataBaseTypes=1}
create table if not exists Sale_PackageInnerItems (
  intID integer primary key autoincrement,
  intSaleEntryID integer,
  intType integer,
  intItemID integer,
  decAmount real,
  decMoney real,
  decFundMoney real,
  dtmLifeLimitDate text,
  intAccountDetailID integer,
  intAccountID integer
)
go
{UpgradeDate=2026-12-14 12:17:28;DataBaseTypes=1}
create index if not exists ix_Sale_PackageInnerItems_Entry on Sale_PackageInnerItems (intSaleEntryID)
go
{UpgradeDate=2026-12-14 12:18:53;DataBaseTypes=1}
create table if not exists Sale_EntryEmployee (
  intID integer primary key autoincrement,
  intSaleBillID integer,
  intSaleEntryID integer,
  intEmployeeID integer,
  vhrEmployeeCode text collate nocase,
  vhrEmployeeName text,
  intRoleID integer,
  bitIsAssigner integer not null default 0,
  intItemOperate integer,
  intItemOperate2 integer,
  vhrItemOperateName text,
  decRate real,
  decItemGainRate real,
  intGainType integer,
  decGainValue real,
  decGainMoney real,
  decCostRate real,
  decCostValue real,
  bitBeforeCostGain integer not null default 0,
  decTurnoverRate real,
  decTurnoverValue real,
  decTurnoverMoney real,
  intTempID integer
)
go
{UpgradeDate=2026-12-14 12:18:54;DataBaseTypes=1}
create index if not exists ix_Sale_EntryEmployee_Entry on Sale_EntryEmployee (intSaleEntryID)
go
{UpgradeDate=2026-12-14 12:18:55;DataBaseTypes=1}
create index if not exists ix_Sale_EntryEmployee_Employee on Sale_EntryEmployee (intEmployeeID)
go
// Saving, merging and uploading a bill read and clear its line employees by
// the bill.
{UpgradeDate=2026-12-15 08:40:05;DataBaseTypes=1}
create index if not exists ix_Sale_EntryEmployee_Bill on Sale_EntryEmployee (intSaleBillID)
go
// The commission sheets read an employee's shares of a period's bills: the
// employee's shares among the period's span of bill numbers, not the whole
// history's. Shares written without their bill by an earlier version take
// their line's bill first; the index on the employee alone is the new
// one's first column and goes.
{UpgradeDate=2026-12-17 08:45:01;DataBaseTypes=1}
update Sale_EntryEmployee set intSaleBillID=(select b.intBillID from Sale_BillEntry b where b.intID=Sale_EntryEmployee.intSaleEntryID)
where intSaleBillID is null and exists (select 1 from Sale_BillEntry b where b.intID=Sale_EntryEmployee.intSaleEntryID)
go
{UpgradeDate=2026-12-17 08:45:02;DataBaseTypes=1}
create index if not exists ix_Sale_EntryEmployee_EmployeeBill on Sale_EntryEmployee (intEmployeeID, intSaleBillID)
go
{UpgradeDate=2026-12-17 08:45:03;DataBaseTypes=1}
drop index if exists ix_Sale_EntryEmployee_Employee
go
// The key the settling run gave the packages a bill buys, written with the
// settled mark before they are sent: a package whose answer was lost is
// found by it again, at the next start or by the bill's void. Bills settled
// before keys existed keep none.
{UpgradeDate=2026-12-18 11:47:13;DataBaseTypes=1}
alter table Sale_PackageInnerItems add column vhrBookingKey text;
go
{UpgradeDate=2026-12-18 11:47:16;DataBaseTypes=1}
create index if not exists ix_Sale_PackageInnerItems_Open on Sale_PackageInnerItems (intSaleEntryID) where ifnull(vhrBookingKey,'')<>'' and ifnull(intAccountDetailID,0)=0
go
