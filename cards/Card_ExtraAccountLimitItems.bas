// Which items an extra card account may pay for: allowed (intType 1) and
// forbidden (2) rules per account category, by every item (intItemCate 1),
// a data type (2: 1 services, 2 products), an item category (3) or one
// item (4). The price rows carry a store-group id written elsewhere.
{UpgradeDate=2026-12-15 02:10:01;DataBaseTypes=1}
create table if not exists Card_ExtraAccountLimitItems (
  intID integer primary key autoincrement,
  intCEACID integer,
  intType integer,
  intItemCate integer,
  intItemID integer
)
go
{UpgradeDate=2026-12-15 02:10:02;DataBaseTypes=1}
create index if not exists ix_Card_ExtraAccountLimitItems_Cate on Card_ExtraAccountLimitItems (intCEACID, intType)
go
{UpgradeDate=2026-12-15 02:10:03;DataBaseTypes=1}
alter table Card_ExtraAccountCateItemPrice add column intSGID integer;
go
