// Service items (intDataType 0) and products (1). Texts compare case-blind as
// the cashier types them; Yes/No columns hold 0/1 and are never null.
{UpgradeDate=2016-01-01 00:00:01;DataBaseTypes=1}
create table if not exists ProductItem (
  intID integer primary key autoincrement,
  intDataType integer default 0,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrShortCode text collate nocase,
  vhrBarCode text collate nocase,
  intProItemType integer,
  intUnit integer,
  intUnitUp integer,
  decUnitChangeRate real,
  decOutPrice real,
  decCost real,
  bitCostPercent integer not null default 0,
  decGainRate real,
  intGainType integer,
  decGainValue real,
  intGainType_A integer,
  decGainValue_A real,
  vhrSpec text,
  vhrModel text,
  decLowerLimit real,
  decUpperLimit real,
  intProducerID integer,
  intProviderID integer,
  vhrProducingArea text,
  vhrRemark text,
  decTotalAmount real,
  decCostPrice real,
  decTotalMoney real,
  bitIsStop integer not null default 0,
  intNotSell integer,
  uGUID text collate nocase,
  vhrGlobalCode text collate nocase,
  intPackageLifeLimitDays integer,
  dtmPackageLifeLimitDate text
)
go
{UpgradeDate=2016-01-01 00:00:02;DataBaseTypes=1}
create index if not exists ix_ProductItem_Code on ProductItem (vhrCode)
go
{UpgradeDate=2016-01-01 00:00:03;DataBaseTypes=1}
create index if not exists ix_ProductItem_Type on ProductItem (intProItemType)
go
{UpgradeDate=2016-01-01 00:00:04;DataBaseTypes=1}
create index if not exists ix_ProductItem_GUID on ProductItem (uGUID)
go
{UpgradeDate=2016-01-01 00:00:05;DataBaseTypes=1}
create index if not exists ix_ProductItem_GlobalCode on ProductItem (vhrGlobalCode)
go
// The contents of a package item.
{UpgradeDate=2016-01-01 00:00:06;DataBaseTypes=1}
create table if not exists Item_PackageInnerItems (
  intID integer primary key autoincrement,
  intParentItemID integer,
  intType integer,
  intItemID integer,
  decAmount real,
  decMoney real,
  decFundRate real,
  intLifeLimitDays integer,
  dtmLifeLimitDate text,
  intUploadID integer
)
go
{UpgradeDate=2016-01-01 00:00:07;DataBaseTypes=1}
create index if not exists ix_Item_PackageInnerItems_Parent on Item_PackageInnerItems (intParentItemID)
go
// Prices by price category (1..10): type 1 the item's price, 2 the member
// price, 3 the price for one card type.
{UpgradeDate=2016-01-01 00:00:08;DataBaseTypes=1}
create table if not exists Item_PriceSet (
  intID integer primary key autoincrement,
  intItemID integer,
  intPriceCate integer,
  intPriceType integer,
  intCardTypeID integer default 0,
  decPrice real,
  intSGID integer
)
go
// The cashier reads one price per bill line by exactly this key.
{UpgradeDate=2016-01-01 00:00:09;DataBaseTypes=1}
create index if not exists ix_Item_PriceSet_Key on Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID)
go
// The items in use, in the order they were made. Only the rows in use are
// indexed: a flag that is 0 on nearly every row would mislead look-ups by
// code or category into it.
{UpgradeDate=2026-12-14 00:00:01;DataBaseTypes=1}
create index if not exists ix_ProductItem_InUse on ProductItem (intID) where bitIsStop=0
go
