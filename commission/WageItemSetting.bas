// A wage item's amount for a job, and for one employee; the employee's own
// amount wins over the job's, the job's over the item's.
{UpgradeDate=2016-01-01 00:05:01;DataBaseTypes=1}
create table if not exists WageItemJobSetting (
  intItemID integer,
  intJobID integer,
  decMoney real
)
go
{UpgradeDate=2016-01-01 00:05:02;DataBaseTypes=1}
create index if not exists ix_WageItemJobSetting_Key on WageItemJobSetting (intItemID, intJobID)
go
{UpgradeDate=2016-01-01 00:05:03;DataBaseTypes=1}
create table if not exists WageItemEmployeeSetting (
  intItemID integer,
  intEmployeeID integer,
  decMoney real
)
go
{UpgradeDate=2016-01-01 00:05:04;DataBaseTypes=1}
create index if not exists ix_WageItemEmployeeSetting_Key on WageItemEmployeeSetting (intItemID, intEmployeeID)
go
