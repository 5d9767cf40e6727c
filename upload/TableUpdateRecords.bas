// Keys of summary rows changed since the last sweep, one mark per key and
// table ("Business_Day", "Material_InOut_Category_Day"); a sweep every 30 s
// queues them for upload and removes them.
{UpgradeDate=2015-01-01 00:04:00;DataBaseTypes=1}
create table if not exists TableUpdateRecords (
  intID integer primary key autoincrement,
  vhrTableName text collate nocase,
  intKeyID integer
)
go
{UpgradeDate=2015-01-01 00:04:01;DataBaseTypes=1}
create index if not exists IX_TableUpdateRecords_Key on TableUpdateRecords (vhrTableName, intKeyID)
go
