// The gifts points can be exchanged for. intStatus above 0 is a gift on
// offer; 0 hides a deleted gift whose exchanges still point to it, so a new
// gift is on offer unless said otherwise.
{UpgradeDate=2026-12-14 23:10:01;DataBaseTypes=1}
create table if not exists Gift (
  intID integer primary key autoincrement,
  vhrName text,
  decCentPrice real,
  decTotalAmount real,
  intStatus integer default 1
)
go
// One row per exchange of a card's points for gifts; the price is kept as
// it was at the time.
{UpgradeDate=2026-12-14 23:10:02;DataBaseTypes=1}
create table if not exists CentConvertGift (
  intID integer primary key autoincrement,
  intMemberCardID integer,
  vhrMemberCardNO text collate nocase,
  vhrMemberName text,
  vhrMemberCardType text,
  intGiftID integer,
  decCentPrice real,
  decAmount real,
  decTotalCent real,
  decCentSurplus real,
  dtmCreateTime text,
  intCreateManID integer,
  vhrCreateMan text
)
go
{UpgradeDate=2026-12-14 23:10:03;DataBaseTypes=1}
create index if not exists ix_CentConvertGift_Gift on CentConvertGift (intGiftID)
go
// One row per exchange whose points were sent to the server and whose
// exchange row is not written yet: the card, the gift, the amount and the
// points, with the key its run sent the points under, written before they
// are sent. The exchange removes the row in its own write; a row that stays
// is an exchange whose points the server may have taken, and the same
// exchange tried again sends them again under its key.
{UpgradeDate=2026-12-18 07:40:01;DataBaseTypes=1}
create table if not exists CentConvertGiftJournal (
  intID integer primary key autoincrement,
  intMemberCardID integer,
  intGiftID integer,
  decAmount real,
  decTotalCent real,
  vhrBookingKey text,
  vhrCreateMan text,
  dtmCreateTime text
)
go
