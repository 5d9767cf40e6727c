// One row per card issue or deposit; the commission rows point to it.
{UpgradeDate=2026-12-14 12:18:31;DataBaseTypes=1}
create table if not exists Card_OperateRecords (
  intID integer primary key autoincrement,
  intType integer,
  intCardID integer,
  vhrCardNo text collate nocase,
  vhrCardType text,
  decMoney real,
  dtmTime text,
  dtmBillDate text,
  intCreatePersID integer,
  intStationID integer,
  intBillID integer
)
go
{UpgradeDate=2026-12-14 12:18:32;DataBaseTypes=1}
create index if not exists ix_Card_OperateRecords_BillDate on Card_OperateRecords (dtmBillDate)
go
// One row per employee credited with a card issue (intGainType 1) or a
// deposit (2). Every reader counts only valid rows, so a new row is valid
// unless a correction marks it otherwise.
{UpgradeDate=2026-12-14 12:18:33;DataBaseTypes=1}
create table if not exists Member_CardOperateGainDetails (
  intID integer primary key autoincrement,
  intCORID integer,
  intGainType integer,
  intEmployeeID integer,
  intMapItemID integer,
  intRoleID integer,
  intRoleID2 integer,
  vhrRole text,
  intCardID integer,
  vhrCardNo text collate nocase,
  vhrCardTypeName text,
  decAmount real,
  decGainRate real,
  decGainValue real,
  decCostRate real,
  decCostValue real,
  decTurnoverRate real,
  decTurnoverValue real,
  decRate real,
  bitBeforeCostGain integer not null default 0,
  decGainMoney real,
  decTurnoverMoney real,
  dtmTime text,
  bitValid integer not null default 1
)
go
{UpgradeDate=2026-12-14 12:18:34;DataBaseTypes=1}
create index if not exists ix_Member_CardOperateGainDetails_COR on Member_CardOperateGainDetails (intCORID)
go
{UpgradeDate=2026-12-14 12:18:35;DataBaseTypes=1}
create index if not exists ix_Member_CardOperateGainDetails_Employee on Member_CardOperateGainDetails (intEmployeeID, dtmTime)
go
// The service item a card issue or a deposit of a card type is booked as,
// per card account category (null or 0: any).
{UpgradeDate=2026-12-14 12:18:36;DataBaseTypes=1}
create table if not exists CardType_CardOptMappedItem (
  intID integer primary key autoincrement,
  intCardTypeID integer,
  intAccountCate integer,
  intOpenCardItem integer,
  intDepositItem integer
)
go
// A period's commission rows whose operation keeps no business day are
// found by their own time, on this index instead of a read of every row.
{UpgradeDate=2026-12-17 12:00:01;DataBaseTypes=1}
create index if not exists ix_Member_CardOperateGainDetails_Time on Member_CardOperateGainDetails (dtmTime)
go
