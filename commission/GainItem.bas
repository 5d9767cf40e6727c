// Per-item commission rules of one job (intJobID -1: the shop's default) and
// of one employee. A null operation or card type reads as 0 and a null bill
// kind as 1 in the look-ups; the band columns are part of the row's identity
// only. Gain types: 19 a rate in percent, 20 a fixed amount, anything else
// not set.
{UpgradeDate=2026-12-14 12:18:01;DataBaseTypes=1}
create table if not exists GainItemJob (
  intID integer primary key autoincrement,
  intJobID integer,
  intItemID integer,
  intItemOperateID integer default 0,
  intItemOperateID2 integer default 0,
  intBillKind integer default 1,
  intCardTypeID integer default 0,
  decBeginTurnover real default 0,
  decEndTurnover real default 0,
  intGainType integer default 0,
  decGainValue real,
  intGainType_A integer default 0,
  decGainValue_A real,
  decCost real,
  bitCostPercent integer not null default 0,
  vhrItemName text,
  intItemType integer default 0
)
go
{UpgradeDate=2026-12-14 12:18:02;DataBaseTypes=1}
create index if not exists ix_GainItemJob_Key on GainItemJob (intJobID, intItemID)
go
{UpgradeDate=2026-12-14 12:18:03;DataBaseTypes=1}
create table if not exists GainItem (
  intID integer primary key autoincrement,
  intEmployeeID integer,
  intItemID integer,
  intItemOperateID integer default 0,
  intItemOperateID2 integer default 0,
  intBillKind integer default 1,
  intCardTypeID integer default 0,
  decBeginTurnover real default 0,
  decEndTurnover real default 0,
  intGainType integer default 0,
  decGainValue real,
  intGainType_A integer default 0,
  decGainValue_A real,
  decCost real,
  bitCostPercent integer not null default 0,
  vhrItemName text,
  intItemType integer default 0
)
go
{UpgradeDate=2026-12-14 12:18:04;DataBaseTypes=1}
create index if not exists ix_GainItem_Key on GainItem (intEmployeeID, intItemID)
go
// Per-item performance rules; every key column must match as stored, so the
// writers never leave one null. intSpecifyMode 1 walk-in, 2 designated.
{UpgradeDate=2026-12-14 12:18:05;DataBaseTypes=1}
create table if not exists Item_JobTurnover (
  intID integer primary key autoincrement,
  intJobID integer,
  intItemID integer,
  intItemOperateID integer default 0,
  intItemOperateID2 integer default 0,
  intBillKind integer default 1,
  intCardTypeID integer default 0,
  intSpecifyMode integer default 1,
  decTurnoverRate real,
  decTurnoverValue real
)
go
{UpgradeDate=2026-12-14 12:18:06;DataBaseTypes=1}
create index if not exists ix_Item_JobTurnover_Key on Item_JobTurnover (intJobID, intItemID)
go
{UpgradeDate=2026-12-14 12:18:07;DataBaseTypes=1}
create table if not exists Item_EmployeeTurnover (
  intID integer primary key autoincrement,
  intEmployeeID integer,
  intItemID integer,
  intItemOperateID integer default 0,
  intItemOperateID2 integer default 0,
  intBillKind integer default 1,
  intCardTypeID integer default 0,
  intSpecifyMode integer default 1,
  decTurnoverRate real,
  decTurnoverValue real
)
go
{UpgradeDate=2026-12-14 12:18:08;DataBaseTypes=1}
create index if not exists ix_Item_EmployeeTurnover_Key on Item_EmployeeTurnover (intEmployeeID, intItemID)
go
