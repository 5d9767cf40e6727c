// The comparisons the find dialog offers: Query_SymbolDefine holds each one
// as shown and as written between a column and its value; Query_SymbolCor
// says which apply to which kind of column (1 text, 2 date, 3 number) and
// which one is proposed. The dialog takes a comparison only from these rows,
// so SymbolValue must stay an SQLite operator that takes one value.
{UpgradeDate=2026-12-14 15:00:00;DataBaseTypes=1}
create table if not exists Query_SymbolDefine (
  ID integer primary key,
  SymbolName text,
  SymbolValue text
)
go
{UpgradeDate=2026-12-14 15:00:00;DataBaseTypes=1}
create table if not exists Query_SymbolCor (
  SymbolID integer not null,
  DataTypeID integer not null,
  DefaultSym integer not null default 0,
  primary key (SymbolID, DataTypeID)
)
go
{UpgradeDate=2026-12-14 15:00:00;DataBaseTypes=1}
insert or ignore into Query_SymbolDefine (ID, SymbolName, SymbolValue) values
  (1, '等于', '='),
  (2, '不等于', '<>'),
  (3, '大于', '>'),
  (4, '大于等于', '>='),
  (5, '小于', '<'),
  (6, '小于等于', '<='),
  (7, '包含', 'Like'),
  (8, '不包含', 'Not Like')
go
{UpgradeDate=2026-12-14 15:00:00;DataBaseTypes=1}
insert or ignore into Query_SymbolCor (SymbolID, DataTypeID, DefaultSym) values
  (7, 1, 1), (8, 1, 0), (1, 1, 0), (2, 1, 0),
  (1, 2, 1), (2, 2, 0), (3, 2, 0), (4, 2, 0), (5, 2, 0), (6, 2, 0),
  (1, 3, 1), (2, 3, 0), (3, 3, 0), (4, 3, 0), (5, 3, 0), (6, 3, 0)
go
