// The service steps of an item; an item with steps uses them as its
// operations, one without takes the operations of its operation kind.
{UpgradeDate=2026-12-14 12:18:41;DataBaseTypes=1}
create table if not exists SvrItemOperate (
  intID integer primary key autoincrement,
  intItemID integer,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  decRate real,
  bitBeforeCostGain integer not null default 0
)
go
{UpgradeDate=2026-12-14 12:18:42;DataBaseTypes=1}
create index if not exists ix_SvrItemOperate_Item on SvrItemOperate (intItemID)
go
