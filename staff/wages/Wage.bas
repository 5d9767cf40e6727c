// The wage periods: one row per wage month, exactly one marked current;
// the key order is the period order.
{UpgradeDate=2026-12-15 12:00:01;DataBaseTypes=1}
create table if not exists AccountMonth (
  intID integer primary key autoincrement,
  intAccountYear integer,
  intAccountPeriod integer,
  dtmBeginDate text,
  intIsPost integer default 0,
  intIsThis integer default 0
)
go
// The monthly wage sheet: one row per employee and period, never deleted.
{UpgradeDate=2026-12-15 12:00:02;DataBaseTypes=1}
create table if not exists Employee_Wage (
  intID integer primary key autoincrement,
  intAccountYear integer,
  intAccountPeriod integer,
  intEmployeeID integer,
  vhrEmployeeCode text collate nocase,
  vhrEmployeeName text collate nocase,
  intDeptID integer,
  intJobID integer,
  decBasePay real,
  decMemberCardGain real,
  decItemGain real,
  decItemGain_P real,
  decTurnoverGain real,
  decTurnoverGain_A real,
  decTurnoverGain_Guest real,
  decCWMoney real,
  Item1 real, Item2 real, Item3 real, Item4 real, Item5 real, Item6 real, Item7 real, Item8 real,
  Item9 real, Item10 real, Item11 real, Item12 real, Item13 real, Item14 real, Item15 real,
  Item16 real, Item17 real, Item18 real, Item19 real, Item20 real, Item21 real, Item22 real,
  Item23 real, Item24 real, Item25 real, Item26 real, Item27 real, Item28 real, Item29 real,
  Item30 real,
  decTotal real
)
go
{UpgradeDate=2026-12-15 12:00:03;DataBaseTypes=1}
create index if not exists ix_Employee_Wage_Period on Employee_Wage (intAccountYear, intAccountPeriod, intEmployeeID)
go
