// The payment lines of sale bills (intType 1), deposit bills (2) and
// member-credit repayments (3); intBillID points into the bill table of that
// kind. intPayMode is the pay mode (1 cash ... 22 Alipay, 23 WeChat Pay).
{UpgradeDate=2026-12-14 12:17:29;DataBaseTypes=1}
create table if not exists Sale_BillPayDetails (
  intID integer primary key autoincrement,
  intType integer,
  intBillID integer,
  intPayMode integer,
  decPayMoney real,
  dtmPayTime text,
  intCardID integer,
  intExtraID integer,
  intCardDetailID integer,
  intPosOperateID integer,
  vhrGUID text collate nocase
)
go
{UpgradeDate=2026-12-14 12:17:30;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_Bill on Sale_BillPayDetails (intBillID, intType)
go
// How much of each payment line paid each bill line: intSpecifyMode 1 tied
// by the cashier, 2 spread in proportion when the bill is settled.
{UpgradeDate=2026-12-14 12:17:31;DataBaseTypes=1}
create table if not exists Sale_ItemPayDetails (
  intID integer primary key autoincrement,
  intSaleEntryID integer,
  intPayDetailID integer,
  intSpecifyMode integer,
  decMoney real
)
go
{UpgradeDate=2026-12-14 12:17:32;DataBaseTypes=1}
create index if not exists ix_Sale_ItemPayDetails_Entry on Sale_ItemPayDetails (intSaleEntryID)
go
// The bill lines paid inside a counted-item or package payment line, with
// the card-account detail that paid each.
{UpgradeDate=2026-12-14 12:17:33;DataBaseTypes=1}
create table if not exists Sale_PayItemTimeDetails (
  intID integer primary key autoincrement,
  intPayDetailID integer,
  intSaleEntryID integer,
  intAccountDetailID integer
)
go
{UpgradeDate=2026-12-14 12:17:34;DataBaseTypes=1}
create index if not exists ix_Sale_PayItemTimeDetails_PayDetail on Sale_PayItemTimeDetails (intPayDetailID)
go
{UpgradeDate=2026-12-14 12:17:35;DataBaseTypes=1}
create index if not exists ix_Sale_PayItemTimeDetails_Entry on Sale_PayItemTimeDetails (intSaleEntryID)
go
// Replaying a card account's booking finds the pay line of a card detail.
{UpgradeDate=2026-12-15 08:40:06;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_CardDetail on Sale_BillPayDetails (intCardDetailID)
go
// The sale reports sum every payment line of a period by pay mode; the
// index holds what they sum, so no line is read from the table.
{UpgradeDate=2026-12-15 16:30:01;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_BillPays on Sale_BillPayDetails (intBillID, intType, intPayMode,
  decPayMoney, decCashMoney, decCentDesc, intPayTime, decRealMoney, decAddCent)
go
// The replay of card bookings and the back-calculation find a counted
// payment's rows by the account detail the server booked.
{UpgradeDate=2026-12-16 14:51:14;DataBaseTypes=1}
create index if not exists ix_Sale_PayItemTimeDetails_AccountDetail on Sale_PayItemTimeDetails (intAccountDetailID)
go
// Whether a deposit's or a repayment's card detail was booked is asked by
// the detail the server gave; only those pay rows carry one.
{UpgradeDate=2026-12-16 18:30:01;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_Extra on Sale_BillPayDetails (intExtraID, intType) where intExtraID is not null
go
// The shop day sheet sums a day's member credit lent and paid back: those
// few pay rows by their time, not every pay row of the history.
{UpgradeDate=2026-12-16 18:30:02;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_CreditTime on Sale_BillPayDetails (dtmPayTime) where intPayMode=10
go
{UpgradeDate=2026-12-16 18:30:03;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_BackTime on Sale_BillPayDetails (dtmPayTime) where intType=3
go
// The replay of card bookings finds a line by the points its payment earned
// (answered offline, then booked or refused by the server).
{UpgradeDate=2026-12-17 19:30:01;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_AddCentDetail on Sale_BillPayDetails (intAddCentDetailID) where intAddCentDetailID is not null
go
