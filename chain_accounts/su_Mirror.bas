// The shop's copy of the chain server's card data (members, cards, card
// types, accounts, account sets, packages), so card calls can be answered
// while the server is out of reach. Rows keep the server's intID. Card
// passwords and safe keys are kept only as salted hashes.
{UpgradeDate=2026-12-14 20:40:01;DataBaseTypes=1}
create table if not exists su_member_CardType (
  intID integer primary key,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  intSaleType integer,
  decTimeMoney real,
  decTimeRate real,
  decDiscount real,
  decJFRate real,
  intIsStop integer default 0,
  decBaseValue real,
  intIsGlobal integer,
  intLifeDays integer,
  decAccountMinimumMoney real
)
go
{UpgradeDate=2026-12-14 20:40:02;DataBaseTypes=1}
create table if not exists su_member_Info (
  intID integer primary key,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrShortCode text collate nocase,
  vhrSex text,
  vhrBirthDay text,
  intIsCNBirth integer,
  vhrMobilePhone text,
  vhrTel text,
  vhrPostCode text,
  vhrAddress text,
  vhrSketchImage text,
  vhrMainImage text,
  intMemberCreditAccountID integer,
  decCreditLimitMoney real,
  intIsDel integer default 0,
  dtmCreateTime text
)
go
{UpgradeDate=2026-12-14 20:40:03;DataBaseTypes=1}
create table if not exists su_member_CardInfo (
  intID integer primary key,
  vhrCardNo text collate nocase,
  intMemberID integer,
  intCardTypeID integer,
  intSaleType integer,
  intStatus integer default 0,
  vhrStatusReason text,
  vhrPassword text,
  vhrSafeKey text,
  decDiscount real,
  decCredit real,
  decTimeMoney real,
  decTimeRate real,
  dtmLiftTerminateTime text,
  intCentAccountID integer,
  intParentCardID integer,
  dtmCreateTime text
)
go
{UpgradeDate=2026-12-14 20:40:04;DataBaseTypes=1}
create index if not exists ix_su_member_CardInfo_CardNo on su_member_CardInfo (vhrCardNo)
go
{UpgradeDate=2026-12-14 20:40:05;DataBaseTypes=1}
create table if not exists su_member_Account (
  intID integer primary key,
  intCardID integer,
  intType integer,
  decMoneySurplus real,
  decFundSurplus real,
  intTimeSurplus integer,
  decTimeSurplus real
)
go
{UpgradeDate=2026-12-14 20:40:06;DataBaseTypes=1}
create index if not exists ix_su_member_Account_Card on su_member_Account (intCardID, intType)
go
{UpgradeDate=2026-12-14 20:40:07;DataBaseTypes=1}
create table if not exists su_Card_AccountSet (
  intID integer primary key,
  intCardID integer,
  intAccountID integer,
  intAccountCate integer,
  intItemID integer,
  intPackageID integer
)
go
{UpgradeDate=2026-12-14 20:40:08;DataBaseTypes=1}
create index if not exists ix_su_Card_AccountSet_Card on su_Card_AccountSet (intCardID)
go
{UpgradeDate=2026-12-14 20:40:09;DataBaseTypes=1}
create table if not exists su_Card_Package (
  intID integer primary key,
  intCardID integer,
  intPackageItemID integer,
  intStatus integer,
  vhrBillCode text collate nocase,
  dtmCreateTime text,
  dtmLifeLimitDate text
)
go
// One row per card booking answered from the mirror while the server was out
// of reach; the caller holds minus intID as the detail id until the replay
// has made the same booking on the server (dtmCompleteTime set, intDetailID
// the server's id). intLock is 1 while the replay sends the row.
{UpgradeDate=2026-12-14 20:40:10;DataBaseTypes=1}
create table if not exists su_LocalReduCallRecords (
  intID integer primary key autoincrement,
  dtmRequestTime text,
  intAction integer,
  intCardID integer,
  intAccountID integer,
  decMoney real,
  decTime real,
  decFundMoney real,
  vhrBillCode text collate nocase,
  intBatchID integer default 0,
  intLock integer default 0,
  intDetailID integer,
  dtmCompleteTime text
)
go
{UpgradeDate=2026-12-14 20:40:11;DataBaseTypes=1}
create index if not exists ix_su_LocalReduCallRecords_Pending on su_LocalReduCallRecords (dtmCompleteTime, intBatchID)
go
// The parts of a card payment the server confirms later: the uses a count
// card paid, the paid-money share, the points-earned detail, and per time
// row the paid and account money the server booked.
{UpgradeDate=2026-12-14 20:40:12;DataBaseTypes=1}
alter table Sale_BillPayDetails add column intPayTime integer;
alter table Sale_BillPayDetails add column intAddCentDetailID integer;
alter table Sale_BillPayDetails add column decRealMoney real;
alter table Sale_PayItemTimeDetails add column decFundMoney real;
alter table Sale_PayItemTimeDetails add column decAccountMoney real;
go
// The look-up by part of a member's name, short code or mobile phone reads a
// trigram index of those columns instead of every member; triggers keep it
// in step with every load, change and removal.
{UpgradeDate=2026-12-15 08:40:14;DataBaseTypes=1}
create virtual table if not exists su_member_Info_Find using fts5(vhrShortCode, vhrMobilePhone, vhrName,
  content='su_member_Info', content_rowid='intID', tokenize='trigram')
go
{UpgradeDate=2026-12-15 08:40:15;DataBaseTypes=1}
create trigger if not exists su_member_Info_Find_Insert after insert on su_member_Info begin
  insert into su_member_Info_Find (rowid, vhrShortCode, vhrMobilePhone, vhrName)
    values (new.intID, new.vhrShortCode, new.vhrMobilePhone, new.vhrName);
end
go
{UpgradeDate=2026-12-15 08:40:16;DataBaseTypes=1}
create trigger if not exists su_member_Info_Find_Delete after delete on su_member_Info begin
  insert into su_member_Info_Find (su_member_Info_Find, rowid, vhrShortCode, vhrMobilePhone, vhrName)
    values ('delete', old.intID, old.vhrShortCode, old.vhrMobilePhone, old.vhrName);
end
go
{UpgradeDate=2026-12-15 08:40:17;DataBaseTypes=1}
create trigger if not exists su_member_Info_Find_Update after update on su_member_Info begin
  insert into su_member_Info_Find (su_member_Info_Find, rowid, vhrShortCode, vhrMobilePhone, vhrName)
    values ('delete', old.intID, old.vhrShortCode, old.vhrMobilePhone, old.vhrName);
  insert into su_member_Info_Find (rowid, vhrShortCode, vhrMobilePhone, vhrName)
    values (new.intID, new.vhrShortCode, new.vhrMobilePhone, new.vhrName);
end
go
// Members mirrored before the index existed.
{UpgradeDate=2026-12-15 08:40:18;DataBaseTypes=1}
insert into su_member_Info_Find (su_member_Info_Find) values ('rebuild')
go
// A member's card count in the member look-up.
{UpgradeDate=2026-12-15 08:40:20;DataBaseTypes=1}
create index if not exists ix_su_member_CardInfo_Member on su_member_CardInfo (intMemberID)
go
// A completed call whose accounts still wait for the server's balances: the
// replay takes them at its next pass (or the next start) before anything else.
{UpgradeDate=2026-12-15 09:20:01;DataBaseTypes=1}
alter table su_LocalReduCallRecords add column intRefreshPending integer default 0;
go
{UpgradeDate=2026-12-15 09:20:02;DataBaseTypes=1}
create index if not exists ix_su_LocalReduCallRecords_Account on su_LocalReduCallRecords (intAccountID, dtmCompleteTime)
go
// A look-up by six characters or more of a mobile phone (the whole number,
// as staff mostly type it) reads the members holding its last six characters
// instead of the trigram index, whose lists of digit triples grow with every
// member: each member's number is kept as its runs of six characters (a
// number longer than the positions below is marked with an empty run, and
// such members are always checked).
{UpgradeDate=2026-12-15 11:30:01;DataBaseTypes=1}
create table if not exists su_member_Info_PhoneAt (intAt integer primary key)
go
{UpgradeDate=2026-12-15 11:30:02;DataBaseTypes=1}
insert or ignore into su_member_Info_PhoneAt (intAt)
  with recursive n(i) as (select 1 union all select i+1 from n where i<64) select i from n
go
{UpgradeDate=2026-12-15 11:30:03;DataBaseTypes=1}
create table if not exists su_member_Info_Phone6 (vhrPart text not null, intMemberID integer not null,
  primary key (vhrPart, intMemberID)) without rowid
go
{UpgradeDate=2026-12-15 11:30:04;DataBaseTypes=1}
create trigger if not exists su_member_Info_Phone6_Insert after insert on su_member_Info begin
  insert or ignore into su_member_Info_Phone6 (vhrPart, intMemberID)
    select lower(substr(new.vhrMobilePhone, intAt, 6)), new.intID from su_member_Info_PhoneAt
      where intAt <= length(new.vhrMobilePhone) - 5
    union all select '', new.intID where length(new.vhrMobilePhone) > 69;
end
go
{UpgradeDate=2026-12-15 11:30:05;DataBaseTypes=1}
create trigger if not exists su_member_Info_Phone6_Delete after delete on su_member_Info begin
  delete from su_member_Info_Phone6 where intMemberID=old.intID and vhrPart in
    (select lower(substr(old.vhrMobilePhone, intAt, 6)) from su_member_Info_PhoneAt
       where intAt <= length(old.vhrMobilePhone) - 5 union all select '');
end
go
{UpgradeDate=2026-12-15 11:30:06;DataBaseTypes=1}
create trigger if not exists su_member_Info_Phone6_Update after update of vhrMobilePhone, intID on su_member_Info begin
  delete from su_member_Info_Phone6 where intMemberID=old.intID and vhrPart in
    (select lower(substr(old.vhrMobilePhone, intAt, 6)) from su_member_Info_PhoneAt
       where intAt <= length(old.vhrMobilePhone) - 5 union all select '');
  insert or ignore into su_member_Info_Phone6 (vhrPart, intMemberID)
    select lower(substr(new.vhrMobilePhone, intAt, 6)), new.intID from su_member_Info_PhoneAt
      where intAt <= length(new.vhrMobilePhone) - 5
    union all select '', new.intID where length(new.vhrMobilePhone) > 69;
end
go
// Members mirrored before.
{UpgradeDate=2026-12-15 11:30:07;DataBaseTypes=1}
insert or ignore into su_member_Info_Phone6 (vhrPart, intMemberID)
  select lower(substr(m.vhrMobilePhone, p.intAt, 6)), m.intID from su_member_Info m
    join su_member_Info_PhoneAt p on p.intAt <= length(m.vhrMobilePhone) - 5
  union all select '', intID from su_member_Info where length(vhrMobilePhone) > 69
go
// The loader's upsert overrides a trigger's own "or ignore", so a number whose
// six-digit windows repeat (13888888888) failed the whole load: each window
// is written once and only when it is not there yet.
{UpgradeDate=2026-12-16 15:20:01;DataBaseTypes=1}
drop trigger if exists su_member_Info_Phone6_Insert
go
{UpgradeDate=2026-12-16 15:20:02;DataBaseTypes=1}
create trigger su_member_Info_Phone6_Insert after insert on su_member_Info begin
  insert into su_member_Info_Phone6 (vhrPart, intMemberID)
    select w.vhrPart, new.intID from
      (select lower(substr(new.vhrMobilePhone, intAt, 6)) as vhrPart from su_member_Info_PhoneAt
         where intAt <= length(new.vhrMobilePhone) - 5
       union select '' where length(new.vhrMobilePhone) > 69) w
    where not exists (select 1 from su_member_Info_Phone6 x where x.vhrPart=w.vhrPart and x.intMemberID=new.intID);
end
go
{UpgradeDate=2026-12-16 15:20:03;DataBaseTypes=1}
drop trigger if exists su_member_Info_Phone6_Update
go
{UpgradeDate=2026-12-16 15:20:04;DataBaseTypes=1}
create trigger su_member_Info_Phone6_Update after update of vhrMobilePhone, intID on su_member_Info begin
  delete from su_member_Info_Phone6 where intMemberID=old.intID and vhrPart in
    (select lower(substr(old.vhrMobilePhone, intAt, 6)) from su_member_Info_PhoneAt
       where intAt <= length(old.vhrMobilePhone) - 5 union all select '');
  insert into su_member_Info_Phone6 (vhrPart, intMemberID)
    select w.vhrPart, new.intID from
      (select lower(substr(new.vhrMobilePhone, intAt, 6)) as vhrPart from su_member_Info_PhoneAt
         where intAt <= length(new.vhrMobilePhone) - 5
       union select '' where length(new.vhrMobilePhone) > 69) w
    where not exists (select 1 from su_member_Info_Phone6 x where x.vhrPart=w.vhrPart and x.intMemberID=new.intID);
end
go
// A void asks whether the replay already booked a detail on the server.
{UpgradeDate=2026-12-16 16:40:00;DataBaseTypes=1}
create index if not exists ix_su_LocalReduCallRecords_Detail on su_LocalReduCallRecords (intDetailID, intAction)
go
// The accounts still waiting for the server's balances are found among the
// few calls marked so, not by reading every call ever made.
{UpgradeDate=2026-12-16 18:30:04;DataBaseTypes=1}
create index if not exists ix_su_LocalReduCallRecords_RefreshPending on su_LocalReduCallRecords (intAccountID)
  where ifnull(intRefreshPending,0)<>0
go
// Which program sends a locked batch: a batch whose program is gone is sent
// again by a running one, never freed while its call may still land.
{UpgradeDate=2026-12-17 06:00:01;DataBaseTypes=1}
alter table su_LocalReduCallRecords add column vhrLockOwner text;
go
// Sales the replay set back to unsettled whose stock bills the cashier's
// side has still to revoke: kept here so a program cut short revokes them at
// its next notice.
{UpgradeDate=2026-12-17 06:00:02;DataBaseTypes=1}
create table if not exists su_LocalReduRefusedBills (vhrBillCode text collate nocase primary key, intBillID integer)
go
// Which running workstation revokes a refused sale's stock: one claims it in
// the same change as the revocation, and a gone workstation's claim is taken
// over, so the stock is revoked once and never left standing.
{UpgradeDate=2026-12-17 09:30:01;DataBaseTypes=1}
alter table su_LocalReduRefusedBills add column vhrClaimOwner text;
go
// Calls of a refused sale that another workstation's replay was carrying, or
// that the server had booked already: taken back on the server once they
// land (1, then 2 once done), each marked with its sale.
{UpgradeDate=2026-12-17 16:02:01;DataBaseTypes=1}
alter table su_LocalReduCallRecords add column intTakeBack integer default 0;
go
{UpgradeDate=2026-12-17 16:02:02;DataBaseTypes=1}
alter table su_LocalReduCallRecords add column intTakeBackBillID integer default 0;
go
// Refused sales that stay settled until nothing of their first settlement
// can still land on the server: only then are they set back to unsettled
// and the cashier told to settle them again.
{UpgradeDate=2026-12-17 16:02:03;DataBaseTypes=1}
create table if not exists su_LocalReduHeldBills (intBillID integer primary key, vhrBillCode text)
go
// A refused sale's calls are looked up by their sale and the landed ones
// waiting to be taken back by their mark, on every replay pass: each through
// an index, so the pass does not read the whole history of calls.
{UpgradeDate=2026-12-17 17:40:01;DataBaseTypes=1}
create index if not exists ix_su_LocalReduCallRecords_TakeBackBill on su_LocalReduCallRecords (intTakeBackBillID, intTakeBack)
go
{UpgradeDate=2026-12-17 17:40:02;DataBaseTypes=1}
create index if not exists ix_su_LocalReduCallRecords_TakeBack on su_LocalReduCallRecords (intTakeBack, dtmCompleteTime)
go
// A booking the server made under its run's key and the replay takes back
// (a refused deposit's credit part): the take-back names that key, as a
// keyed booking is taken back only under it.
{UpgradeDate=2026-12-18 10:40:03;DataBaseTypes=1}
alter table su_LocalReduCallRecords add column vhrBookingKey text;
go
// The member list's page reads its members in code order through this
// index, not every member sorted.
{UpgradeDate=2026-12-18 10:50:01;DataBaseTypes=1}
create index if not exists ix_su_member_Info_Code on su_member_Info (vhrCode)
go
// The birthday reminder asks for the members born on days of the year: it
// reads them through their day of the year, not every member.
{UpgradeDate=2026-12-18 10:50:02;DataBaseTypes=1}
create index if not exists ix_su_member_Info_BirthDay on su_member_Info (strftime('%m-%d', vhrBirthDay))
go
// A deposit's queued card booking keeps the deposit's GUID: a deposit whose
// program ended before its bill was written finds its booking by it at the
// next start, queued or landed.
{UpgradeDate=2026-12-18 13:10:01;DataBaseTypes=1}
alter table su_LocalReduCallRecords add column uBillGUID text;
go
{UpgradeDate=2026-12-18 13:10:02;DataBaseTypes=1}
create index if not exists ix_su_LocalReduCallRecords_BillGUID on su_LocalReduCallRecords (uBillGUID) where uBillGUID is not null
go
