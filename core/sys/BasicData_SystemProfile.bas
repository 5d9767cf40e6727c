// The shop's settings: one row per setting id; code rules are the rows of
// category USERSET.
{UpgradeDate=2015-01-01 00:00:00;DataBaseTypes=1}
create table if not exists BasicData_SystemProfile (
  intID integer primary key,
  vhrCategory text collate nocase,
  vhrKey text collate nocase,
  vhrValue text,
  vhrValue1 text,
  vhrExplanation text,
  bitReadOnly integer not null default 0,
  bitIsSystem integer not null default 0
)
go
// Code rules of every code kind: no date prefix, one level. Row 10 numbers
// the cashier's bills.
{UpgradeDate=2015-01-01 00:00:01;DataBaseTypes=1}
insert or ignore into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue, vhrValue1, vhrExplanation, bitReadOnly, bitIsSystem) values
  (10, 'USERSET', '前台收银单据号', '无', '1', '6', 0, 1),
  (11, 'USERSET', '库房单据号', '无', '1', '6', 0, 1),
  (12, 'USERSET', '店内开支单据号', '无', '1', '6', 0, 1),
  (13, 'USERSET', '顾客编码', '无', '1', '6', 0, 1),
  (14, 'USERSET', '员工编码', '无', '1', '4', 0, 1),
  (15, 'USERSET', '工资项目编码', '无', '1', '3', 0, 1),
  (16, 'USERSET', '用户编码', '无', '1', '3', 0, 1),
  (17, 'USERSET', '进货商编码', '无', '1', '4', 0, 1),
  (18, 'USERSET', '产品项目编码', '无', '1', '6', 0, 1),
  (19, 'USERSET', '服务项目编码', '无', '1', '6', 0, 1)
go
// Code rules and named settings are read by category and key.
{UpgradeDate=2026-12-14 00:00:01;DataBaseTypes=1}
create index if not exists ix_BasicData_SystemProfile_Key on BasicData_SystemProfile (vhrCategory, vhrKey)
go
