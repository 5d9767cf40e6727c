// One row per recorded loss, activation, change or return of a card; the
// card's operation log reads it by the number the card had at the time.
{UpgradeDate=2026-12-14 23:05:01;DataBaseTypes=1}
create table if not exists Member_CardManage (
  intID integer primary key autoincrement,
  intMemberCardID integer,
  vhrMemberCardNO text collate nocase,
  intDateType integer,
  dtmOPDateTime text,
  vhrReason text,
  vhrNewCardNO text collate nocase,
  vhrOPMan text
)
go
{UpgradeDate=2026-12-14 23:05:02;DataBaseTypes=1}
create index if not exists ix_Member_CardManage_CardNO on Member_CardManage (vhrMemberCardNO)
go
