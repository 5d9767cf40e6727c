// One row per card-account booking that stands on the chain's server while
// the shop's own record of it is missing (or whose outcome on the server is
// unknown), kept until someone settles it by hand. vhrServerData holds what
// the server gave back (detail ids), vhrCause why the shop's side failed.
{UpgradeDate=2026-12-14 18:00:00;DataBaseTypes=1}
create table if not exists Card_AccountRepairRecords (
  intID integer primary key autoincrement,
  dtmTime text,
  vhrOperation text,
  vhrBillCode text collate nocase,
  uGUID text collate nocase,
  intCardID integer,
  intMemberID integer,
  decMoney real,
  vhrServerData text,
  vhrCause text,
  intDone integer default 0
)
go
