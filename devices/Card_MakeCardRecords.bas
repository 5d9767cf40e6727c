// IC cards made on the card writer: the number written to the card and the
// sign read back from it.
{UpgradeDate=2016-01-01 00:09:01;DataBaseTypes=1}
create table if not exists Card_MakeCardRecords (
  vhrCardNo text collate nocase,
  vhrCardSign text collate nocase,
  dtmCreateTime text
)
go
{UpgradeDate=2016-01-01 00:09:02;DataBaseTypes=1}
create index if not exists ix_Card_MakeCardRecords_CardNo on Card_MakeCardRecords (vhrCardNo)
go
// A card taken back is removed by the sign read from it.
{UpgradeDate=2026-12-14 00:09:01;DataBaseTypes=1}
create index if not exists ix_Card_MakeCardRecords_CardSign on Card_MakeCardRecords (vhrCardSign)
go
