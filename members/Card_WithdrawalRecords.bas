// One row per withdrawal from a card, with the balances after it; the bill
// number is six digits and unique.
{UpgradeDate=2026-12-14 17:30:05;DataBaseTypes=1}
create table if not exists Card_WithdrawalRecords (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  intCardID integer,
  decMoney real,
  dtmTime text,
  uGUID text collate nocase,
  vhrCardNO text collate nocase,
  vhrCardType text,
  vhrMemberName text,
  intSaleType integer,
  decFundSurplus real,
  decAccountSurplus real,
  intTimeSurplus integer,
  intCreateManID integer,
  vhrCreateMan text,
  dtmBillDate text,
  intStationID integer,
  intInStati integer default 1
)
go
{UpgradeDate=2026-12-14 17:30:06;DataBaseTypes=1}
create unique index if not exists ux_Card_WithdrawalRecords_Code on Card_WithdrawalRecords (vhrBillCode)
go
// A card's withdrawals are listed by the card.
{UpgradeDate=2026-12-15 08:40:08;DataBaseTypes=1}
create index if not exists ix_Card_WithdrawalRecords_Card on Card_WithdrawalRecords (intCardID)
go
// A period's records without a bill date are found by the time they were
// made, on this index instead of a read of every record.
{UpgradeDate=2026-12-17 00:50:11;DataBaseTypes=1}
create index if not exists ix_Card_WithdrawalRecords_Time on Card_WithdrawalRecords (dtmTime)
go
// One row per withdrawal sent to the server whose record is not written
// yet: the number it holds and the key its run sent it under, written
// before it is sent. The record removes the row in its own write; a row
// that stays is a withdrawal whose outcome on the server is unknown, and
// the next withdrawal of that card and amount asks under its key.
{UpgradeDate=2026-12-18 04:10:01;DataBaseTypes=1}
create table if not exists Card_WithdrawalJournal (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  intCardID integer,
  decMoney real,
  vhrBookingKey text,
  vhrNote text,
  vhrCreateMan text,
  dtmCreateTime text
)
go
{UpgradeDate=2026-12-18 04:10:02;DataBaseTypes=1}
create unique index if not exists ux_Card_WithdrawalJournal_Code on Card_WithdrawalJournal (vhrBillCode)
go
