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
// Code rules of every code kind: no date prefix (the value is the character
// for "none"), one level. Row 10 numbers the cashier's bills. The script is
// read in the system's code page, so the Chinese names are written as UTF-8
// bytes and cast to text, which reads the same whatever the file's encoding.
//   10 前台收银单据号, 6 digits
//   11 库房单据号, 6 digits
//   12 店内开支单据号, 6 digits
//   13 顾客编码, 6 digits
//   14 员工编码, 4 digits
//   15 工资项目编码, 3 digits
//   16 用户编码, 3 digits
//   17 进货商编码, 4 digits
//   18 产品项目编码, 6 digits
//   19 服务项目编码, 6 digits
{UpgradeDate=2015-01-01 00:00:01;DataBaseTypes=1}
insert or ignore into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue, vhrValue1, vhrExplanation, bitReadOnly, bitIsSystem) values
  (10, 'USERSET', cast(x'E5898DE58FB0E694B6E993B6E58D95E68DAEE58FB7' as text), cast(x'E697A0' as text), '1', '6', 0, 1),
  (11, 'USERSET', cast(x'E5BA93E688BFE58D95E68DAEE58FB7' as text), cast(x'E697A0' as text), '1', '6', 0, 1),
  (12, 'USERSET', cast(x'E5BA97E58685E5BC80E694AFE58D95E68DAEE58FB7' as text), cast(x'E697A0' as text), '1', '6', 0, 1),
  (13, 'USERSET', cast(x'E9A1BEE5AEA2E7BC96E7A081' as text), cast(x'E697A0' as text), '1', '6', 0, 1),
  (14, 'USERSET', cast(x'E59198E5B7A5E7BC96E7A081' as text), cast(x'E697A0' as text), '1', '4', 0, 1),
  (15, 'USERSET', cast(x'E5B7A5E8B584E9A1B9E79BAEE7BC96E7A081' as text), cast(x'E697A0' as text), '1', '3', 0, 1),
  (16, 'USERSET', cast(x'E794A8E688B7E7BC96E7A081' as text), cast(x'E697A0' as text), '1', '3', 0, 1),
  (17, 'USERSET', cast(x'E8BF9BE8B4A7E59586E7BC96E7A081' as text), cast(x'E697A0' as text), '1', '4', 0, 1),
  (18, 'USERSET', cast(x'E4BAA7E59381E9A1B9E79BAEE7BC96E7A081' as text), cast(x'E697A0' as text), '1', '6', 0, 1),
  (19, 'USERSET', cast(x'E69C8DE58AA1E9A1B9E79BAEE7BC96E7A081' as text), cast(x'E697A0' as text), '1', '6', 0, 1)
go
