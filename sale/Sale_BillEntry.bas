// One row per line of a sale bill. decDiscountTotal is the line's amount
// after discount; a package line keeps the end of the package's validity and,
// once the server opened it, the card package it bought (intBuyPackageID).
{UpgradeDate=2026-12-14 12:17:25;DataBaseTypes=1}
create table if not exists Sale_BillEntry (
  intID integer primary key autoincrement,
  intBillID integer,
  intItemID integer,
  intItemType integer,
  vhrItemName text collate nocase,
  vhrItemType text,
  decAmount real,
  decPrice real,
  decTotal real,
  decDiscount real,
  decDiscountTotal real,
  vhrEmployeeName text,
  vhrNote text,
  dtmPackageLifeLimitDate text,
  intBuyPackageID integer,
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
