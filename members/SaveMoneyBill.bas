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
// The columns a deposit bill is written and printed with: the card and its
// owner as they were at the deposit, the money booked and paid, the balances
// the server answered after the booking and what was presented with it.
{UpgradeDate=2026-12-14 17:30:01;DataBaseTypes=1}
alter table SaveMoneyBill add column intMemberCardID integer;
alter table SaveMoneyBill add column vhrMemberCardNO text collate nocase;
alter table SaveMoneyBill add column vhrMemberCardType text;
alter table SaveMoneyBill add column vhrMemberName text;
alter table SaveMoneyBill add column decAccountMoney real;
alter table SaveMoneyBill add column decFundSurplus real;
alter table SaveMoneyBill add column decAccountSurplus real;
alter table SaveMoneyBill add column intTimeSurplus integer;
alter table SaveMoneyBill add column decPresentMoney real;
alter table SaveMoneyBill add column decPresentCent real;
alter table SaveMoneyBill add column vhrCreateMan text;
alter table SaveMoneyBill_Backout add column intMemberCardID integer;
alter table SaveMoneyBill_Backout add column vhrMemberCardNO text collate nocase;
alter table SaveMoneyBill_Backout add column vhrMemberCardType text;
alter table SaveMoneyBill_Backout add column vhrMemberName text;
alter table SaveMoneyBill_Backout add column decAccountMoney real;
alter table SaveMoneyBill_Backout add column decFundSurplus real;
alter table SaveMoneyBill_Backout add column decAccountSurplus real;
alter table SaveMoneyBill_Backout add column intTimeSurplus integer;
alter table SaveMoneyBill_Backout add column decPresentMoney real;
alter table SaveMoneyBill_Backout add column decPresentCent real;
alter table SaveMoneyBill_Backout add column vhrCreateMan text;
go
// Two bills never share a number: the number is taken inside the write.
{UpgradeDate=2026-12-14 17:30:02;DataBaseTypes=1}
create unique index if not exists ux_SaveMoneyBill_Code on SaveMoneyBill (vhrCode)
go
// One row per deposit settlement that has not come to its end: the steps
// on the server it has taken (card booking, member credit) and why it
// stopped. A settlement that ends cleanly leaves no row; a row that stays
// says exactly which money is booked on the server without a local bill,
// for the shop to repair. Its bill number is held here until the bill is
// written, so no other bill takes it meanwhile.
{UpgradeDate=2026-12-14 17:30:03;DataBaseTypes=1}
create table if not exists SaveMoneySettleJournal (
  intID integer primary key autoincrement,
  uGUID text collate nocase,
  vhrBillCode text collate nocase,
  intCardID integer,
  vhrCardNO text collate nocase,
  intMemberID integer,
  vhrMemberName text,
  intSaleType integer,
  decAccountMoney real,
  decFundMoney real,
  intTime integer,
  intPayMode integer,
  decCreditMoney real,
  intCardDetailID integer,
  intCreditDetailID integer,
  intState integer,
  vhrNote text,
  vhrCreateMan text,
  dtmCreateTime text,
  dtmUpdateTime text
)
go
{UpgradeDate=2026-12-14 17:30:04;DataBaseTypes=1}
create unique index if not exists ux_SaveMoneySettleJournal_Code on SaveMoneySettleJournal (vhrBillCode)
go
// A card's deposit bills are listed by the card.
{UpgradeDate=2026-12-16 14:51:12;DataBaseTypes=1}
create index if not exists ix_SaveMoneyBill_MemberCard on SaveMoneyBill (intMemberCardID)
go
// A period's records without a bill date are found by the time they were
// made, on this index instead of a read of every record.
{UpgradeDate=2026-12-17 00:50:10;DataBaseTypes=1}
create index if not exists ix_SaveMoneyBill_CreateTime on SaveMoneyBill (dtmCreateTime)
go
// A deposit carries the key its settlement run made: a settlement tried
// again after its answer was lost is sent under the same key, and the
// server answers it with what it booked the first time.
{UpgradeDate=2026-12-18 04:10:00;DataBaseTypes=1}
alter table SaveMoneySettleJournal add column vhrBookingKey text;
go
// A deposit paid several ways keeps how it was paid with its run, so that the
// next start can write the bill of one whose card and credit were booked
// before the program ended.
{UpgradeDate=2026-12-18 10:40:00;DataBaseTypes=1}
alter table SaveMoneySettleJournal add column vhrPayModeText text;
go
