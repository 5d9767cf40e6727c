// Turnover-band commission of one job and of one employee: an amount belongs
// to a band when begin <= amount < end. Item kind and statistics category 0
// (or null) mark a whole-turnover row; intTurnoverMode 1 money bands, 2
// customer-count bands, null as written by the editors without modes.
{UpgradeDate=2026-12-14 12:18:11;DataBaseTypes=1}
create table if not exists GainTurnoverByAreaJob (
  intID integer primary key autoincrement,
  intJobID integer,
  decBeginTurnover real default 0,
  decEndTurnover real default 0,
  intItemKind integer default 0,
  intTurnoverCate integer default 0,
  intBillKind integer default 1,
  intGainType integer default 0,
  decGainValue real,
  intGainType_A integer default 0,
  decGainValue_A real,
  decCostRate real,
  intTurnoverMode integer
)
go
{UpgradeDate=2026-12-14 12:18:12;DataBaseTypes=1}
create index if not exists ix_GainTurnoverByAreaJob_Job on GainTurnoverByAreaJob (intJobID)
go
{UpgradeDate=2026-12-14 12:18:13;DataBaseTypes=1}
create table if not exists GainTurnoverByArea (
  intID integer primary key autoincrement,
  intEmployeeID integer,
  decBeginTurnover real default 0,
  decEndTurnover real default 0,
  intItemKind integer default 0,
  intTurnoverCate integer default 0,
  intBillKind integer default 1,
  intGainType integer default 0,
  decGainValue real,
  intGainType_A integer default 0,
  decGainValue_A real,
  decCostRate real,
  intTurnoverMode integer
)
go
{UpgradeDate=2026-12-14 12:18:14;DataBaseTypes=1}
create index if not exists ix_GainTurnoverByArea_Employee on GainTurnoverByArea (intEmployeeID)
go
// Kept for the data initialisation, which empties it; nothing else uses it.
{UpgradeDate=2026-12-14 12:18:15;DataBaseTypes=1}
create table if not exists GainTurnover (
  intID integer primary key autoincrement,
  intJobID integer,
  decBeginTurnover real,
  decEndTurnover real,
  decGainRate real
)
go
