// The lines printed on a visual card's face after a sale is settled, in
// print order.
{UpgradeDate=2026-12-14 00:09:11;DataBaseTypes=1}
create table if not exists VisualCard_PrintFmt (
  intID integer primary key autoincrement,
  intCategory integer,
  vhrFieldName text collate nocase,
  vhrDisplayLabel text,
  vhrValue text,
  intIndex integer
)
go
