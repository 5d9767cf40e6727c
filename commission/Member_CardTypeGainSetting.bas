// Card issue and deposit commission per card type, of one employee or of
// one job. Card issue keeps its rate in decCreateCardGain2 and its fixed
// amount in decCreateCardGain; deposit the other way round.
{UpgradeDate=2026-12-14 12:18:24;DataBaseTypes=1}
create table if not exists Member_CardTypeGainSetting (
  intID integer primary key autoincrement,
  intCardTypeID integer,
  intEmployeeID integer,
  intJobID integer,
  decCreateCardGain real,
  decCreateCardGain2 real,
  decSufficientGain real,
  decSufficientGain2 real
)
go
{UpgradeDate=2026-12-14 12:18:25;DataBaseTypes=1}
create index if not exists ix_Member_CardTypeGainSetting_Type on Member_CardTypeGainSetting (intCardTypeID)
go
// Key correspondences; intType 100 groups item categories (intKey2) into a
// turnover statistics category (intKey).
{UpgradeDate=2026-12-14 12:18:26;DataBaseTypes=1}
create table if not exists sys_KeyCorrelateSet (
  intID integer primary key autoincrement,
  intType integer,
  intKey integer,
  intKey2 integer
)
go
{UpgradeDate=2026-12-14 12:18:27;DataBaseTypes=1}
create index if not exists ix_sys_KeyCorrelateSet_Key on sys_KeyCorrelateSet (intType, intKey2)
go
