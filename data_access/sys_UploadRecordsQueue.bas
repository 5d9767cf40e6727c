// Rows waiting to be sent to the server one at a time, oldest first; rows
// that keep failing fall behind by their failure count. Other parts insert
// pending rows directly, relying on the defaults of intOrder and intStatus.
{UpgradeDate=2015-01-01 00:02:00;DataBaseTypes=1}
create table if not exists sys_UploadRecordsQueue (
  intID integer primary key autoincrement,
  vhrTable text,
  vhrGUID text,
  intKeyID integer,
  intAction integer,
  bitUpdateLocalGlobalCorr integer default 0,
  intOrder integer default 0,
  intStatus integer,
  intTableID integer,
  intLong integer,
  intKeyVerifyWord integer,
  intVerifyWord integer,
  intUploadID integer,
  vhrFailCause text
)
go
// The worker reads the next pending row by failure count and id.
{UpgradeDate=2015-01-01 00:02:01;DataBaseTypes=1}
create index if not exists IX_UploadRecordsQueue_Pending on sys_UploadRecordsQueue (intStatus, intOrder, intID)
go
// Enqueue looks for a pending row of the same table and key.
{UpgradeDate=2015-01-01 00:02:02;DataBaseTypes=1}
create index if not exists IX_UploadRecordsQueue_Key on sys_UploadRecordsQueue (vhrTable, intKeyID)
go
// The repeat check finds the newest finished upload of the same key word.
{UpgradeDate=2015-01-01 00:02:03;DataBaseTypes=1}
create index if not exists IX_UploadRecordsQueue_Verify on sys_UploadRecordsQueue (intTableID, intKeyVerifyWord)
go
// The worker's next row comes from this index already in turn, however many
// rows wait, instead of sorting every waiting row for each one sent.
{UpgradeDate=2026-12-15 08:40:19;DataBaseTypes=1}
create index if not exists IX_UploadRecordsQueue_Turn on sys_UploadRecordsQueue (ifnull(intStatus,0), ifnull(intOrder,0), intID)
go
