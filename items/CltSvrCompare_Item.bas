// The last comparison of the local items with the server's copy: one row
// per local item and one per server item without a local counterpart.
// Rebuilt by every comparison, read by nothing else.
{UpgradeDate=2026-12-14 20:41:27;DataBaseTypes=1}
create table if not exists CltSvrCompare_Item (
  intID integer primary key autoincrement,
  intLocalID integer default 0,
  intGlobalID integer default 0,
  intGlobalID2 integer default 0,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  intItemCate integer,
  vhrCateName text,
  bitIsStop integer not null default 0,
  intDataType integer default 0,
  vhrGlobalCode text collate nocase,
  uGUID text collate nocase,
  intHasCorr integer default 0
)
go
