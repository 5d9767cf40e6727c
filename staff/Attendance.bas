// Attendance by shift class and roster. Times of a class are "HH:mm" texts;
// an end not after the start lies on the next day. Dates are the day at
// 00:00; a punch row's dtmDate is the class day, the day its working time
// starts. Rows of deleted classes or employees stay and are ignored.
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create table if not exists Attendance_ClassCategory (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrStartTime text,
  vhrEndTime text,
  bitDefaultClass integer not null default 0,
  bitRestSaturday integer not null default 1,
  bitRestSunday integer not null default 1
)
go
// Exceptions to a class's weekly rhythm: bitWork 1 works, 0 rests that day.
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create table if not exists Attendance_WorkDays (
  intID integer primary key autoincrement,
  intClassCategoryID integer,
  dtmDate text,
  bitWork integer not null default 0
)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_WorkDays_Date on Attendance_WorkDays (dtmDate, intClassCategoryID)
go
// An employee's own default classes; without any he works the shop's default.
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create table if not exists Attendance_EmployeeDefaultClass (
  intID integer primary key autoincrement,
  intEmployeeID integer,
  intClassCategoryID integer
)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_EmployeeDefaultClass_Employee on Attendance_EmployeeDefaultClass (intEmployeeID)
go
// The roster: once an employee has a row on a date, that date's rows alone
// decide his classes.
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create table if not exists Attendance_EmployeeClassDay (
  intID integer primary key autoincrement,
  intEmployeeID integer,
  intClassCategoryID integer,
  dtmDate text,
  bitWork integer not null default 0
)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_EmployeeClassDay_Employee on Attendance_EmployeeClassDay (intEmployeeID, dtmDate)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_EmployeeClassDay_Date on Attendance_EmployeeClassDay (dtmDate)
go
// The punches: one on-duty (intType 1) and one off-duty (2) row per
// employee, class day and class; intResult 1 normal, 2 late, 3 left early.
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create table if not exists Attendance_EmployeeRecords (
  intID integer primary key autoincrement,
  dtmDate text,
  intClassCategoryID integer,
  intEmployeeID integer,
  vhrRefTime text,
  intType integer,
  dtmTime text,
  intResult integer,
  bitTrial integer not null default 0,
  intRangeMinute integer
)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_EmployeeRecords_Employee on Attendance_EmployeeRecords (intEmployeeID, dtmDate, intClassCategoryID)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_EmployeeRecords_Date on Attendance_EmployeeRecords (dtmDate)
go
// The reviewed nature of a class day with its deduction; kept only while it
// holds a nature, a deduction or a note.
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create table if not exists Attendance_EmployeeClassNature (
  intID integer primary key autoincrement,
  intEmployeeID integer,
  intClassCategoryID integer,
  dtmDate text,
  intNature integer,
  decDecMoney real,
  vhrNote text
)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_EmployeeClassNature_Employee on Attendance_EmployeeClassNature (intEmployeeID, dtmDate)
go
{UpgradeDate=2026-12-14 13:00:10;DataBaseTypes=1}
create index if not exists ix_Attendance_EmployeeClassNature_Date on Attendance_EmployeeClassNature (dtmDate)
go
// The day a class was made: its days before it count no absence.
{UpgradeDate=2026-12-15 14:10:01;DataBaseTypes=1}
alter table Attendance_ClassCategory add column dtmCreateTime text
go
