// Pairs of a local row and the server's key of the same row, per table id
// (46 items, 47 item categories, 63 employees, 64 jobs). The cashier looks
// keys up both ways for every bill line, hence the two indexes.
{UpgradeDate=2015-01-01 00:01:00;DataBaseTypes=1}
create table if not exists Sys_GlobalKeyCorrRecords (
  intID integer primary key autoincrement,
  intTableID integer default 0,
  uGUID text collate nocase,
  intLocalKey integer default 0,
  intGlobalKey integer default 0
)
go
{UpgradeDate=2015-01-01 00:01:01;DataBaseTypes=1}
create index if not exists IX_GlobalKeyCorr_Local on Sys_GlobalKeyCorrRecords (intTableID, intLocalKey)
go
{UpgradeDate=2015-01-01 00:01:02;DataBaseTypes=1}
create index if not exists IX_GlobalKeyCorr_Global on Sys_GlobalKeyCorrRecords (intTableID, intGlobalKey)
go
{UpgradeDate=2015-01-01 00:01:03;DataBaseTypes=1}
create index if not exists IX_GlobalKeyCorr_GUID on Sys_GlobalKeyCorrRecords (intTableID, uGUID)
go
