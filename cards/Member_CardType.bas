// The local copy of the shop's member-card types (the server holds the
// master); intIsStop 1 leaves a type out of the pick lists.
{UpgradeDate=2016-01-01 00:08:01;DataBaseTypes=1}
create table if not exists Member_CardType (
  intID integer primary key,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  intSaleType integer,
  decDiscount real,
  decJFRate real,
  decTimeMoney real,
  decTimeRate real,
  decBaseValue real,
  intLifeDays integer,
  decGainMoneyRote real,
  decAccountMinimumMoney real,
  intServiceChargeCycle integer,
  decServiceChargePrice real,
  intDeductSChargeMode integer,
  intAddCentToParentCard integer,
  intCanFundAgain integer,
  intIsGlobal integer,
  intIsStop integer,
  intShowNO integer,
  vhrRemark text
)
go
// The pick lists of card types in use, all or of one sale kind, by code.
{UpgradeDate=2026-12-14 00:08:01;DataBaseTypes=1}
create index if not exists ix_Member_CardType_Active on Member_CardType (intIsStop, vhrCode)
go
{UpgradeDate=2026-12-14 00:08:02;DataBaseTypes=1}
create index if not exists ix_Member_CardType_SaleType on Member_CardType (intIsStop, intSaleType, vhrCode)
go
