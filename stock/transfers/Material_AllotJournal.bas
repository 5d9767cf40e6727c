// The transfer steps that crossed the server and are not settled here yet:
// the stock bill booked under intKind's step (1 commit out, 2 cancel out,
// 3 confirm in, 4 confirm a warehouse transfer in, 5 turn a request into a
// bill) waits beside it until the server says what it did. A row lives only
// while its step is unsettled.
{UpgradeDate=2026-12-15 14:00:01;DataBaseTypes=1}
create table if not exists Material_AllotJournal (
  intID integer primary key autoincrement,
  intKind integer,
  vhrOPKey text,
  intServerID integer default 0,
  intRelateShopID integer default 0,
  dtmBillDate text,
  dtmCreateTime text,
  vhrLastError text
)
go
