// One row per service charge the server took from a card; at most one per
// server account detail (intDetailID).
{UpgradeDate=2026-12-14 12:17:22;DataBaseTypes=1}
create table if not exists Card_ServiceChargeRecord (
  intID integer primary key autoincrement,
  intCardID integer,
  vhrCardNo text collate nocase,
  vhrCardType text,
  vhrMemberName text,
  decMoney real,
  intDetailID integer,
  dtmChargeDate text,
  dtmTime text,
  dtmBillDate text
)
go
{UpgradeDate=2026-12-14 12:17:23;DataBaseTypes=1}
create index if not exists ix_Card_ServiceChargeRecord_Detail on Card_ServiceChargeRecord (intDetailID)
go
// Charges the server refused, worked on in the service-charge dialog;
// intStatus 0 while the failure is still open.
{UpgradeDate=2026-12-14 12:17:24;DataBaseTypes=1}
create table if not exists Card_ServiceChargeFailRecord (
  intID integer primary key autoincrement,
  intCardID integer,
  dtmChargeDate text,
  decMoney real,
  vhrCause text,
  dtmTime text,
  intStatus integer default 0
)
go
// Service charges are listed and summed by bill date.
{UpgradeDate=2026-12-15 08:40:09;DataBaseTypes=1}
create index if not exists ix_Card_ServiceChargeRecord_BillDate on Card_ServiceChargeRecord (dtmBillDate)
go
// The shop's day sheet sums a day's service charges by their bill date read
// as a time, whatever form the date was written in.
{UpgradeDate=2026-12-16 09:07:03;DataBaseTypes=1}
create index if not exists ix_Card_ServiceChargeRecord_BillTime on Card_ServiceChargeRecord (datetime(dtmBillDate))
go
// The service-charge run leaves out the cards with an open failure; each
// card's failures are found by the card.
{UpgradeDate=2026-12-16 14:51:11;DataBaseTypes=1}
create index if not exists ix_Card_ServiceChargeFailRecord_Card on Card_ServiceChargeFailRecord (intCardID)
go
