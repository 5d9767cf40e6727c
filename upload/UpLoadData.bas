// Source rows of settled sale bills listed for the sale-data upload: one row
// per listed row (intDataType 1 new, 2 changed), sent as RecID and marked
// once the server returned it. Uploaded rows beyond the newest 5000 go.
{UpgradeDate=2015-01-01 00:03:00;DataBaseTypes=1}
create table if not exists UpLoadData (
  intID integer primary key autoincrement,
  intShopID integer,
  intDataType integer,
  vhrDataName text collate nocase,
  intDataID integer,
  vhrDataCol text,
  bitIsUpLoad integer not null default 0,
  dtmUpLoadTime text,
  vhrUpLoadMan text
)
go
// A pass reads the oldest waiting rows; a changed bill finds its listing.
{UpgradeDate=2015-01-01 00:03:01;DataBaseTypes=1}
create index if not exists IX_UpLoadData_Waiting on UpLoadData (bitIsUpLoad, intID)
go
{UpgradeDate=2015-01-01 00:03:02;DataBaseTypes=1}
create index if not exists IX_UpLoadData_Data on UpLoadData (vhrDataName, intDataID)
go
