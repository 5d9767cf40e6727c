// The companies the shop buys products from and that make them. A list
// offers only those in use (intStatus 0), ordered by intShowNO, then code.
{UpgradeDate=2026-12-15 09:25:01;DataBaseTypes=1}
create table if not exists Material_Company (
  intID integer primary key autoincrement,
  vhrCode text,
  vhrName text,
  vhrAddress text,
  vhrLinkMan text,
  vhrLinkTel text,
  vhrPrincipal text,
  vhrPrincipalTel text,
  vhrBankNO text,
  vhrPostCode text,
  vhrFax text,
  txtRemark text,
  intShowNO integer default 0,
  intStatus integer default 0
)
go
// One row per product and day it moved: its stock at the refresh, what each
// of the nine bill types moved that day, the day's sale cost and profit and
// the in and out totals. intUpload 0 until the server has the row.
{UpgradeDate=2026-12-15 09:25:02;DataBaseTypes=1}
create table if not exists Material_InOut_Category_Day (
  intID integer primary key autoincrement,
  dtmDate text,
  intMaterialID integer,
  intGlobalKeyID integer default 0,
  decStock real, decCostPrice real, decStockMoney real,
  decBuyInAmount real, decBuyInMoney real,
  decSaleOutAmount real, decSaleOutMoney real,
  decCheckInAmount real, decCheckInMoney real,
  decCheckOutAmount real, decCheckOutMoney real,
  decBuyerBackInAmount real, decBuyerBackInMoney real,
  decCompanyBackOutAmount real, decCompanyBackOutMoney real,
  decUseOutAmount real, decUseOutMoney real,
  decAllotInAmount real, decAllotInMoney real,
  decAllotOutAmount real, decAllotOutMoney real,
  decSaleOutCost real, decSaleOutProfit real,
  decTotalInAmount real, decTotalInMoney real,
  decTotalOutAmount real, decTotalOutMoney real,
  decTotalAmount real, decTotalMoney real,
  intUpload integer default 0
)
go
{UpgradeDate=2026-12-15 09:25:03;DataBaseTypes=1}
create unique index if not exists ix_Material_InOut_Category_Day_Day on Material_InOut_Category_Day (dtmDate, intMaterialID)
go
{UpgradeDate=2026-12-15 09:25:04;DataBaseTypes=1}
create index if not exists ix_Material_InOut_Category_Day_Upload on Material_InOut_Category_Day (intUpload)
go
// When a stock-taking bill was made, audited and voided, and by whom it was
// voided (voided when intBackOutManID > 0).
{UpgradeDate=2026-12-15 09:25:05;DataBaseTypes=1}
alter table Material_TakeStock_Bill add column dtmCreateDT text
go
{UpgradeDate=2026-12-15 09:25:06;DataBaseTypes=1}
alter table Material_TakeStock_Bill add column dtmAuditTime text
go
{UpgradeDate=2026-12-15 09:25:07;DataBaseTypes=1}
alter table Material_TakeStock_Bill add column dtmBackOutTime text
go
{UpgradeDate=2026-12-15 09:25:08;DataBaseTypes=1}
alter table Material_TakeStock_Bill add column intBackOutManID integer
go
{UpgradeDate=2026-12-15 09:25:09;DataBaseTypes=1}
alter table Material_TakeStock_Bill add column vhrBackOutMan text
go
// The bill form walks the bills of one type by their ids.
{UpgradeDate=2026-12-15 09:25:10;DataBaseTypes=1}
create index if not exists ix_Material_Bill_Type on Material_Bill (intBillType, intID)
go
// A new stock-taking bill's number follows the greatest; go-to finds by it.
{UpgradeDate=2026-12-15 09:25:11;DataBaseTypes=1}
create index if not exists ix_Material_TakeStock_Bill_Code on Material_TakeStock_Bill (vhrBillCode)
go
