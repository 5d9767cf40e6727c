// A card type's own discount on one item category (a service category or
// a product category), local to the shop. -1 and -2 stand for the money and
// count cards of other shops.
{UpgradeDate=2026-12-14 23:10:00;DataBaseTypes=1}
create table if not exists Member_CardTypeDiscountSet (
  intID integer primary key autoincrement,
  intCardTypeID integer,
  intItemTypeID integer,
  decDiscount real
)
go
{UpgradeDate=2026-12-14 23:10:01;DataBaseTypes=1}
create index if not exists ix_Member_CardTypeDiscountSet_Type on Member_CardTypeDiscountSet (intCardTypeID, intItemTypeID)
go
