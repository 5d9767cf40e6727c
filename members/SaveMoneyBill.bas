// One row per card deposit (top-up) bill; intSaleType is the card's sale
// kind (1 money, 2 counted items, 3 package). A revoked bill moves to
// SaveMoneyBill_Backout with the revoke time and person.
{UpgradeDate=2026-12-14 12:17:10;DataBaseTypes=1}
create table if not exists SaveMoneyBill (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  uGUID text collate nocase,
  intStationID integer,
  dtmBillDate text,
  dtmCreateTime text,
  intCreateManID integer,
  intMemberID integer,
  intCardID integer,
  vhrCardNo text collate nocase,
  intCardTypeID integer,
  intSaleType integer,
  intFundType integer,
  decMoney real,
  decFundMoney real,
  decGiveMoney real,
  intTime integer,
  intPayMode integer,
  intInStati integer default 1,
  vhrRemark text
)
go
{UpgradeDate=2026-12-14 12:17:11;DataBaseTypes=1}
create table if not exists SaveMoneyBill_Backout (
  intID integer primary key,
  vhrCode text collate nocase,
  uGUID text collate nocase,
  intStationID integer,
  dtmBillDate text,
  dtmCreateTime text,
  intCreateManID integer,
  intMemberID integer,
  intCardID integer,
  vhrCardNo text collate nocase,
  intCardTypeID integer,
  intSaleType integer,
  intFundType integer,
  decMoney real,
  decFundMoney real,
  decGiveMoney real,
  intTime integer,
  intPayMode integer,
  intInStati integer default 1,
  vhrRemark text,
  dtmDeposeTime text,
  intDeposePersID integer
)
go
