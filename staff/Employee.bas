// The shop's employees; rows are never removed (bitIsDel marks a deleted
// one). uGUID names the row on the server.
{UpgradeDate=2016-01-01 00:04:01;DataBaseTypes=1}
create table if not exists Employee (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrSex text,
  dtmBirthday text,
  vhrCardNO text collate nocase,
  dtmWork text,
  intDeptID integer,
  intJobID integer default 0,
  vhrAddress text,
  vhrPostNO text,
  vhrMobile text,
  vhrLinkTel text,
  vhrEMail text,
  vhrQQ text,
  vhrDiploma text,
  vrhNativePlace text,
  decBasePay real,
  vhrEmpCardCode text collate nocase,
  intStatus integer default 0,
  bitIsDel integer not null default 0,
  uGUID text collate nocase
)
go
{UpgradeDate=2016-01-01 00:04:02;DataBaseTypes=1}
create index if not exists ix_Employee_Job on Employee (intJobID)
go
{UpgradeDate=2016-01-01 00:04:03;DataBaseTypes=1}
create index if not exists ix_Employee_GUID on Employee (uGUID)
go
// Wage items: rewards (intIsAdd 1) and penalties (-1) with a default amount;
// vhrKey names the item's column of the wage sheet.
{UpgradeDate=2016-01-01 00:04:04;DataBaseTypes=1}
create table if not exists WageItem (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  intIsAdd integer,
  decMoney real,
  intShowNO integer,
  vhrKey text collate nocase,
  bitIsStop integer not null default 0
)
go
// The pick lists of employees, all or of one job, by code.
{UpgradeDate=2026-12-14 00:04:01;DataBaseTypes=1}
create index if not exists ix_Employee_Active on Employee (bitIsDel, vhrCode)
go
{UpgradeDate=2026-12-14 00:04:02;DataBaseTypes=1}
create index if not exists ix_Employee_JobActive on Employee (intJobID, bitIsDel, vhrCode)
go
// The fingers of an employee: intEnrollID names the template among the
// employee templates of EnrollData, intEnrollNO the finger (2, 5 or 7).
{UpgradeDate=2026-12-14 20:30:01;DataBaseTypes=1}
create table if not exists EmployeeEnroll (
  intID integer primary key autoincrement,
  intEmployeeID integer,
  intEnrollID integer,
  intEnrollNO integer
)
go
{UpgradeDate=2026-12-14 20:30:02;DataBaseTypes=1}
create index if not exists ix_EmployeeEnroll_Employee on EmployeeEnroll (intEmployeeID)
go
// The day an employee was entered: the attendance sheet counts no absence
// before it (nor before the joining date).
{UpgradeDate=2026-12-15 14:10:00;DataBaseTypes=1}
alter table Employee add column dtmCreateTime text
go
