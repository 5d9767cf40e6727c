// The code tree: departments, jobs, item categories, units, commission modes
// and the other short lists, each under its top row (intParentID 0).
{UpgradeDate=2016-01-01 00:01:01;DataBaseTypes=1}
create table if not exists BaseData (
  intID integer primary key autoincrement,
  intParentID integer default 0,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrShortCode text collate nocase,
  intShowNO integer,
  bitIsStoped integer not null default 0,
  intType integer,
  uGUID text collate nocase,
  vhrGlobalCode text collate nocase,
  vhrValue text
)
go
{UpgradeDate=2016-01-01 00:01:02;DataBaseTypes=1}
create index if not exists ix_BaseData_Parent on BaseData (intParentID, vhrCode)
go
{UpgradeDate=2016-01-01 00:01:03;DataBaseTypes=1}
create index if not exists ix_BaseData_GUID on BaseData (uGUID)
go
