// Dispatches of bill lines: who serves a line in which work role, from when
// to when. A line keeps its latest dispatch in Sale_BillEntry.intArrangeID.
{UpgradeDate=2026-12-14 23:07:41;DataBaseTypes=1}
create table if not exists Employee_ItemArrange (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  vhrRotateCardsCode text collate nocase,
  intItemID integer,
  dtmSTime text,
  dtmETime text,
  intStatus integer default 0,
  intPriorID integer
)
go
{UpgradeDate=2026-12-14 23:07:42;DataBaseTypes=1}
create table if not exists Employee_ItemArrangeDetails (
  intID integer primary key autoincrement,
  intArrangeID integer,
  intRoleID integer,
  intEmployeeID integer,
  dtmSTime text,
  dtmETime text
)
go
// The previous dispatch of a bill is looked up by its number; the open rows
// of a dispatch by the dispatch.
{UpgradeDate=2026-12-14 23:07:43;DataBaseTypes=1}
create index if not exists ix_Employee_ItemArrange_Bill on Employee_ItemArrange (vhrBillCode, intStatus)
go
{UpgradeDate=2026-12-14 23:07:44;DataBaseTypes=1}
create index if not exists ix_Employee_ItemArrangeDetails_Arrange on Employee_ItemArrangeDetails (intArrangeID, intRoleID)
go
// The dispatch board lists the open dispatches only.
{UpgradeDate=2026-12-15 08:40:07;DataBaseTypes=1}
create index if not exists ix_Employee_ItemArrange_Status on Employee_ItemArrange (intStatus)
go
