// One row per sale bill. intIsAccount 1 settled, intBackOut 1 voided,
// intInStati 1 counted in statistics; vhrRotateCardsCode is the hand tag
// handed to the customer.
{UpgradeDate=2016-01-01 00:06:01;DataBaseTypes=1}
create table if not exists Sale_Bill (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  vhrAddCode text collate nocase,
  uGUID text collate nocase,
  intStationID integer,
  dtmFillDate text,
  dtmCreateTime text,
  intFillManID integer,
  vhrFillMan text,
  intBuyerType integer,
  intBuyerID integer,
  vhrBuyerCode text collate nocase,
  vhrBuyerName text collate nocase,
  vhrBuyerTel text,
  intBuyerSex integer,
  vhrBuyerCardCode text collate nocase,
  intCardID integer,
  intCardTypeID integer,
  intCardBandCate integer,
  dtmBandCardCheckPwd text,
  decSaleTotal real,
  decDiscountTotal real,
  decPreferentialMoney real,
  decAccountReceivable real,
  decGainMoneyRote real,
  bitIsAssigner integer not null default 0,
  decReceiveMoney real,
  decGiveMoney real,
  decJF real,
  decBalanceCredit real,
  intAccountType integer,
  intIsAccount integer default 0,
  intAccountManID integer,
  vhrAccountMan text,
  dtmAccountTime text,
  intBackOut integer default 0,
  vhrBackOutMan text,
  intTrialer integer,
  intTrialer2 integer,
  intParentBillID integer,
  vhrRotateCardsCode text collate nocase,
  vhrRemark text,
  intInStati integer default 1
)
go
{UpgradeDate=2016-01-01 00:06:02;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_FillDate on Sale_Bill (dtmFillDate)
go
{UpgradeDate=2016-01-01 00:06:03;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_RotateCards on Sale_Bill (vhrRotateCardsCode)
go
// The cashier finds the open bill of a hand tag on every swipe; among years
// of settled bills with the same tag only the open ones may be read.
{UpgradeDate=2026-12-14 00:06:01;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_OpenByRotateCards on Sale_Bill (vhrRotateCardsCode, intIsAccount, intBackOut)
go
// The index above starts with the hand tag, so the older one only slows
// every bill written.
{UpgradeDate=2026-12-14 00:06:02;DataBaseTypes=1}
drop index if exists ix_Sale_Bill_RotateCards
go
// Bills are looked up by number on every save, merge and number check, and
// the next number follows the greatest; the unique index on numbers leaves
// out empty ones, so SQLite can use it for none of these.
{UpgradeDate=2026-12-15 08:40:01;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_BillCode on Sale_Bill (vhrBillCode)
go
// Stock bookings and the upload find a bill by its GUID.
{UpgradeDate=2026-12-15 08:40:02;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_GUID on Sale_Bill (uGUID)
go
// A new additional number must be free, and a day's numbers go on from the
// day's greatest.
{UpgradeDate=2026-12-15 08:40:03;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_AddCode on Sale_Bill (vhrAddCode)
go
{UpgradeDate=2026-12-15 08:40:04;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_CreateDay on Sale_Bill (date(dtmCreateTime), vhrAddCode)
go
// The revenue details list a period's bills by date and number with their
// lines; this order comes from the index instead of a sort of every bill.
{UpgradeDate=2026-12-15 16:30:00;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_FillDateCode on Sale_Bill (dtmFillDate, vhrBillCode)
go
// The cashier takes the next additional number from the newest bill that has
// one; bills saved outside the cashier window have none, so without this the
// walk back from the newest bill could cross years of them.
{UpgradeDate=2026-12-16 09:07:01;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_WithAddCode on Sale_Bill (intID) where vhrAddCode is not null
go
// The customer reminder lists take each buyer's first name, code and sex
// from the first bill of that buyer.
{UpgradeDate=2026-12-16 09:07:04;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_Buyer on Sale_Bill (intBuyerID)
go
// The merge dialog lists the bills not yet settled; among years of settled
// bills only those few are read.
{UpgradeDate=2026-12-16 14:51:01;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_Unsettled on Sale_Bill (intID) where dtmAccountTime is null
go
// Finding a bill by part of its additional number reads the bills that hold
// the last six characters typed instead of every number: each bill's number
// is kept as its runs of six characters (a number longer than the positions
// below is marked with an empty run, and such bills are always checked).
{UpgradeDate=2026-12-16 14:51:02;DataBaseTypes=1}
create table if not exists Sale_Bill_AddCodeAt (intAt integer primary key)
go
{UpgradeDate=2026-12-16 14:51:03;DataBaseTypes=1}
insert or ignore into Sale_Bill_AddCodeAt (intAt)
  with recursive n(i) as (select 1 union all select i+1 from n where i<64) select i from n
go
{UpgradeDate=2026-12-16 14:51:04;DataBaseTypes=1}
create table if not exists Sale_Bill_AddCode6 (vhrPart text not null, intBillID integer not null,
  primary key (vhrPart, intBillID)) without rowid
go
{UpgradeDate=2026-12-16 14:51:05;DataBaseTypes=1}
create trigger if not exists Sale_Bill_AddCode6_Insert after insert on Sale_Bill
  when length(new.vhrAddCode) >= 6 begin
  insert or ignore into Sale_Bill_AddCode6 (vhrPart, intBillID)
    select lower(substr(new.vhrAddCode, intAt, 6)), new.intID from Sale_Bill_AddCodeAt
      where intAt <= length(new.vhrAddCode) - 5
    union all select '', new.intID where length(new.vhrAddCode) > 69;
end
go
{UpgradeDate=2026-12-16 14:51:06;DataBaseTypes=1}
create trigger if not exists Sale_Bill_AddCode6_Delete after delete on Sale_Bill
  when length(old.vhrAddCode) >= 6 begin
  delete from Sale_Bill_AddCode6 where intBillID=old.intID and vhrPart in
    (select lower(substr(old.vhrAddCode, intAt, 6)) from Sale_Bill_AddCodeAt
       where intAt <= length(old.vhrAddCode) - 5 union all select '');
end
go
{UpgradeDate=2026-12-16 14:51:07;DataBaseTypes=1}
create trigger if not exists Sale_Bill_AddCode6_Update after update of vhrAddCode, intID on Sale_Bill
  when old.vhrAddCode is not new.vhrAddCode or old.intID <> new.intID begin
  delete from Sale_Bill_AddCode6 where intBillID=old.intID and vhrPart in
    (select lower(substr(old.vhrAddCode, intAt, 6)) from Sale_Bill_AddCodeAt
       where intAt <= length(old.vhrAddCode) - 5 union all select '');
  insert or ignore into Sale_Bill_AddCode6 (vhrPart, intBillID)
    select lower(substr(new.vhrAddCode, intAt, 6)), new.intID from Sale_Bill_AddCodeAt
      where intAt <= length(new.vhrAddCode) - 5
    union all select '', new.intID where length(new.vhrAddCode) > 69;
end
go
// Bills numbered before.
{UpgradeDate=2026-12-16 14:51:08;DataBaseTypes=1}
insert or ignore into Sale_Bill_AddCode6 (vhrPart, intBillID)
  select lower(substr(b.vhrAddCode, p.intAt, 6)), b.intID from Sale_Bill b
    join Sale_Bill_AddCodeAt p on p.intAt <= length(b.vhrAddCode) - 5
  union all select '', intID from Sale_Bill where length(vhrAddCode) > 69
go
// A member's consumption log is asked by the card number on the bills.
{UpgradeDate=2026-12-16 18:30:05;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_BuyerCard on Sale_Bill (vhrBuyerCardCode) where vhrBuyerCardCode is not null
go
// The revenue details read a period's settled, valid bills by date and
// number three times (the bills, their payments, their lines); with the
// bill's state in the index only the first read fetches the bills.
{UpgradeDate=2026-12-16 20:55:01;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_FillDateState on Sale_Bill (dtmFillDate, vhrBillCode, intID, intIsAccount, intBackOut)
go
{UpgradeDate=2026-12-16 20:55:02;DataBaseTypes=1}
drop index if exists ix_Sale_Bill_FillDateCode
go
// A part of an additional number shorter than six characters is looked up
// among each number's runs of three, which SQLite's trigram index keeps
// (numbers shorter than three hold none); the runs of six above still serve
// a whole number, whose runs of three each belong to many bills.
{UpgradeDate=2026-12-17 00:50:01;DataBaseTypes=1}
create virtual table if not exists Sale_Bill_AddCodeText using fts5(vhrAddCode, tokenize='trigram')
go
{UpgradeDate=2026-12-17 00:50:02;DataBaseTypes=1}
create trigger if not exists Sale_Bill_AddCodeText_Insert after insert on Sale_Bill
  when length(new.vhrAddCode) >= 3 begin
  insert into Sale_Bill_AddCodeText (rowid, vhrAddCode) values (new.intID, new.vhrAddCode);
end
go
{UpgradeDate=2026-12-17 00:50:03;DataBaseTypes=1}
create trigger if not exists Sale_Bill_AddCodeText_Delete after delete on Sale_Bill
  when length(old.vhrAddCode) >= 3 begin
  delete from Sale_Bill_AddCodeText where rowid=old.intID;
end
go
{UpgradeDate=2026-12-17 00:50:04;DataBaseTypes=1}
create trigger if not exists Sale_Bill_AddCodeText_Update after update of vhrAddCode, intID on Sale_Bill
  when old.vhrAddCode is not new.vhrAddCode or old.intID <> new.intID begin
  delete from Sale_Bill_AddCodeText where rowid=old.intID;
  insert into Sale_Bill_AddCodeText (rowid, vhrAddCode) select new.intID, new.vhrAddCode
    where length(new.vhrAddCode) >= 3;
end
go
// Bills numbered before.
{UpgradeDate=2026-12-17 00:50:05;DataBaseTypes=1}
insert into Sale_Bill_AddCodeText (rowid, vhrAddCode)
  select intID, vhrAddCode from Sale_Bill where length(vhrAddCode) >= 3
    and intID not in (select rowid from Sale_Bill_AddCodeText)
go
// The merge dialog lists the bills a cashier can still merge; among years
// of settled bills only those few are read. A bill voided while open keeps
// no settle time, and a bill merged into another keeps none until that one
// is settled: neither can be merged, so neither is held.
{UpgradeDate=2026-12-17 00:50:06;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_Mergeable on Sale_Bill (intID)
  where dtmAccountTime is null and ifnull(intBackOut,0)=0 and ifnull(intParentBillID,0)=0
go
{UpgradeDate=2026-12-17 00:50:07;DataBaseTypes=1}
drop index if exists ix_Sale_Bill_Unsettled
go
// The void history lists every voided bill; among years of valid bills
// only the voided ones are read.
{UpgradeDate=2026-12-18 08:45:01;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_Voided on Sale_Bill (intID) where ifnull(intBackOut,0)<>0
go
