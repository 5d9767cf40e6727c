// One row per member-credit repayment bill; vhrBillCode is six digits.
{UpgradeDate=2026-12-14 12:17:09;DataBaseTypes=1}
create table if not exists Member_CreditAccountBackMoneyRecords (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  dtmBillDate text,
  uGUID text collate nocase,
  dtmCreateTime text,
  intCreateManID integer,
  intInStati integer default 1,
  intStationID integer
)
go
// A new repayment bill's number follows the greatest.
{UpgradeDate=2026-12-15 08:40:13;DataBaseTypes=1}
create index if not exists ix_Member_CreditAccountBackMoneyRecords_BillCode on Member_CreditAccountBackMoneyRecords (vhrBillCode)
go
// A period's records without a bill date are found by the time they were
// made, on this index instead of a read of every record.
{UpgradeDate=2026-12-17 00:50:12;DataBaseTypes=1}
create index if not exists ix_Member_CreditAccountBackMoneyRecords_CreateTime on Member_CreditAccountBackMoneyRecords (dtmCreateTime)
go
// A repayment of a member's credit sent to the server and not recorded yet:
// the number it holds and the key its run sent it under, written before it
// is sent. The bill removes the row in its own write; a row that stays is a
// repayment whose outcome on the server is unknown: the same repayment again
// asks under its key, and so does the next start.
{UpgradeDate=2026-12-18 10:40:01;DataBaseTypes=1}
create table if not exists Member_CreditRepayJournal (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  intMemberID integer,
  decMoney real,
  intPayMode integer,
  vhrPayModeText text,
  dtmBillDate text,
  vhrBookingKey text,
  vhrNote text,
  dtmCreateTime text
)
go
{UpgradeDate=2026-12-18 10:40:02;DataBaseTypes=1}
create unique index if not exists ux_Member_CreditRepayJournal_Code on Member_CreditRepayJournal (vhrBillCode)
go
