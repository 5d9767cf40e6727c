// The local member-account ledger: one row per account with its opening
// values and the balances the refresh operations store. intType 2 is a
// member's credit account; 3, 4, 5, 7 money and 6 count accounts of the
// card-account sets.
{UpgradeDate=2026-12-14 12:17:01;DataBaseTypes=1}
create table if not exists Member_Account (
  intID integer primary key autoincrement,
  intType integer,
  intMemberID integer,
  intMemberCardID integer,
  vhrMemberCardNO text collate nocase,
  decStartMoney real,
  intStartTime integer,
  decStartTime real,
  decStartFundMoney real,
  decMoneySurplus real,
  intTimeSurplus integer,
  decTimeSurplus real,
  decFundSurplus real
)
go
{UpgradeDate=2026-12-14 12:17:02;DataBaseTypes=1}
create index if not exists ix_Member_Account_Member on Member_Account (intMemberID, intType)
go
// One row per movement of an account: intDataType 1 deposit, 2 and 3
// outgoing (3 consumption), 4 cancellation (intRefID the cancelled row),
// 5 service charge. A deposit's decSurplus / intTimeSurplus / decTimeSurplus
// is what its later consumptions have not used yet.
{UpgradeDate=2026-12-14 12:17:03;DataBaseTypes=1}
create table if not exists Member_AccountDetail (
  intID integer primary key autoincrement,
  intAccountID integer,
  intDataType integer,
  vhrOPType text,
  vhrOPKey text collate nocase,
  intProperty integer,
  decAccountMoney real,
  intAccountTime integer,
  decAccountTime real,
  decFundMoney real,
  decSurplus real,
  intTimeSurplus integer,
  decTimeSurplus real,
  dtmOPDateTime text,
  vhrOPMan text,
  intRefID integer
)
go
{UpgradeDate=2026-12-14 12:17:04;DataBaseTypes=1}
create index if not exists ix_Member_AccountDetail_Account on Member_AccountDetail (intAccountID, intDataType)
go
{UpgradeDate=2026-12-14 12:17:05;DataBaseTypes=1}
create index if not exists ix_Member_AccountDetail_Ref on Member_AccountDetail (intRefID)
go
// Which deposit (intPayADID; empty = not paid yet) pays which part of an
// outgoing movement (intADID), with the paid money the part carries.
{UpgradeDate=2026-12-14 12:17:06;DataBaseTypes=1}
create table if not exists Member_AccountPayMoneyDetails (
  intID integer primary key autoincrement,
  intADID integer,
  intPayADID integer,
  decMoney real,
  intTime integer,
  decTime real,
  decFundMoney real
)
go
{UpgradeDate=2026-12-14 12:17:07;DataBaseTypes=1}
create index if not exists ix_Member_AccountPayMoneyDetails_AD on Member_AccountPayMoneyDetails (intADID)
go
