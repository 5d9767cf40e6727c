// What each extra card-account category may buy: include (1) and exclude (2)
// rules over every item (1), an item kind (2: 1 services, 2 products), an
// item category (3) or one item (4). The cashier reads them when it pays
// items out of an extra account.
{UpgradeDate=2026-12-15 02:00:01;DataBaseTypes=1}
create table if not exists Card_ExtraAccountLimitItems (
  intID integer primary key autoincrement,
  intCEACID integer,
  intType integer,
  intItemCate integer,
  intItemID integer
)
go
{UpgradeDate=2026-12-15 02:00:02;DataBaseTypes=1}
create index if not exists ix_Card_ExtraAccountLimitItems_Cate on Card_ExtraAccountLimitItems (intCEACID, intType)
go
