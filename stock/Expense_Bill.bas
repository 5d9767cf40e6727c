// The shop's income and expense bills outside the cashier: a header with its
// type (1 expense, 2 income, empty counts as expense), date, responsible
// employee and remark, and lines of item name and amount. Audited bills count
// in the day's figures; voided ones must have been audited; intIsDel hides.
{UpgradeDate=2026-12-15 11:00:21;DataBaseTypes=1}
create table if not exists Expense_Bill (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  dtmBillDate text,
  intBillType integer,
  intDoManID integer, vhrDoMan text,
  vhrRemark text,
  intFillManID integer, vhrFillMan text,
  intEditManID integer, vhrEditMan text, dtmEditDT text,
  dtmAuditTime text, vhrAuditMan text,
  dtmBackOutTime text, vhrBackOutMan text,
  intIsDel integer default 0,
  uGUID text collate nocase,
  intStationID integer,
  intInStati integer default 1
)
go
{UpgradeDate=2026-12-15 11:00:22;DataBaseTypes=1}
create table if not exists Expense_BillEntry (
  intID integer primary key autoincrement,
  intBillID integer,
  vhrItemName text,
  decPayMoney real,
  intProperty integer default 1
)
go
{UpgradeDate=2026-12-15 11:00:23;DataBaseTypes=1}
create index if not exists ix_Expense_BillEntry_Bill on Expense_BillEntry (intBillID)
go
{UpgradeDate=2026-12-15 11:00:24;DataBaseTypes=1}
create index if not exists ix_Expense_Bill_Date on Expense_Bill (dtmBillDate)
go
