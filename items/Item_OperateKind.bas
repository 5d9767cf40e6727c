// Operation kinds of service items, their operations, and the default kind
// of an item category and of an item (kind 0 on an item: explicitly none).
{UpgradeDate=2016-01-01 00:02:01;DataBaseTypes=1}
create table if not exists Item_OperateKind (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase
)
go
{UpgradeDate=2016-01-01 00:02:02;DataBaseTypes=1}
create table if not exists Item_OperateDetails (
  intID integer primary key autoincrement,
  intOperateKindID integer,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  decRate real,
  bitBeforeCostGain integer not null default 0,
  intWorkRole integer
)
go
{UpgradeDate=2016-01-01 00:02:03;DataBaseTypes=1}
create table if not exists ItemCate_DefaultOperate (
  intID integer primary key autoincrement,
  intCateID integer,
  intOperateKindID integer
)
go
{UpgradeDate=2016-01-01 00:02:04;DataBaseTypes=1}
create table if not exists Item_DefaultOperate (
  intID integer primary key autoincrement,
  intItemID integer,
  intOperateKindID integer
)
go
// Kinds are listed by code; removing a kind removes its operations and the
// defaults that name it.
{UpgradeDate=2026-12-14 00:02:01;DataBaseTypes=1}
create index if not exists ix_Item_OperateKind_Code on Item_OperateKind (vhrCode)
go
{UpgradeDate=2026-12-14 00:02:02;DataBaseTypes=1}
create index if not exists ix_Item_OperateDetails_Kind on Item_OperateDetails (intOperateKindID, vhrCode)
go
{UpgradeDate=2026-12-14 00:02:03;DataBaseTypes=1}
create index if not exists ix_ItemCate_DefaultOperate_Kind on ItemCate_DefaultOperate (intOperateKindID)
go
{UpgradeDate=2026-12-14 00:02:04;DataBaseTypes=1}
create index if not exists ix_Item_DefaultOperate_Kind on Item_DefaultOperate (intOperateKindID)
go
