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
