// Hand tags ("手牌") with the number of the card inside, and the work roles
// of dispatch (intDel 1: deleted, the row stays).
{UpgradeDate=2016-01-01 00:07:01;DataBaseTypes=1}
create table if not exists RotateCards (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrCardNo text collate nocase
)
go
{UpgradeDate=2016-01-01 00:07:02;DataBaseTypes=1}
create table if not exists Employee_WorkRole (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  intDel integer default 0
)
go
// A swiped card finds its hand tag; pick lists come ordered by code.
{UpgradeDate=2026-12-14 00:07:01;DataBaseTypes=1}
create index if not exists ix_RotateCards_CardNo on RotateCards (vhrCardNo)
go
{UpgradeDate=2026-12-14 00:07:02;DataBaseTypes=1}
create index if not exists ix_RotateCards_Code on RotateCards (vhrCode)
go
{UpgradeDate=2026-12-14 00:07:03;DataBaseTypes=1}
create index if not exists ix_Employee_WorkRole_Active on Employee_WorkRole (intDel, vhrCode)
go
