// The local copy of the members' cards. intStatus 0 in use; intSaleType the
// card's sale kind (1 money, 2 counted items, 3 package); intTime the counts
// left on a counted-item card; dtmNextServiceChargeDate empty when no
// service charge is scheduled.
{UpgradeDate=2026-12-14 12:17:12;DataBaseTypes=1}
create table if not exists Member_CardInfo (
  intID integer primary key autoincrement,
  vhrCardNo text collate nocase,
  intMemberID integer,
  intCardTypeID integer,
  intSaleType integer,
  intStatus integer default 0,
  intTime integer,
  decMoney real,
  dtmCreateTime text,
  dtmLiftTerminateTime text,
  dtmNextServiceChargeDate text,
  dtmPriorServiceChargeDate text,
  uGUID text collate nocase
)
go
{UpgradeDate=2026-12-14 12:17:13;DataBaseTypes=1}
create index if not exists ix_Member_CardInfo_ServiceCharge on Member_CardInfo (intStatus, dtmNextServiceChargeDate)
go
// Card packages bought on sale bills and the accounts of each package
// (intStatus 0 valid, 1 invalid; an invalid package never turns valid).
{UpgradeDate=2026-12-14 12:17:14;DataBaseTypes=1}
create table if not exists Card_Package (
  intID integer primary key autoincrement,
  intCardID integer,
  intItemID integer,
  dtmLifeLimitDate text,
  intStatus integer default 0
)
go
{UpgradeDate=2026-12-14 12:17:15;DataBaseTypes=1}
create table if not exists Card_AccountSet (
  intID integer primary key autoincrement,
  intPackageID integer,
  intCardID integer,
  intAccountID integer,
  intAccountCate integer,
  intItemID integer,
  dtmLifeLimitDate text,
  intStatus integer default 0
)
go
{UpgradeDate=2026-12-14 12:17:16;DataBaseTypes=1}
create index if not exists ix_Card_AccountSet_Package on Card_AccountSet (intPackageID)
go
// The card-account details a card operation of a bill created (intType 1 a
// deposit bill, 2 a sale bill), so a revoke knows what to cancel.
{UpgradeDate=2026-12-14 12:17:17;DataBaseTypes=1}
create table if not exists Card_AccountOperateResultDetails (
  intID integer primary key autoincrement,
  intBillID integer,
  intType integer,
  intDetailID integer
)
go
{UpgradeDate=2026-12-14 12:17:18;DataBaseTypes=1}
create index if not exists ix_Card_AccountOperateResultDetails_Bill on Card_AccountOperateResultDetails (intBillID, intType)
go
// The server's extra card-account categories as the mirror keeps them, and
// the price and discount of an item paid from such an account.
{UpgradeDate=2026-12-14 12:17:19;DataBaseTypes=1}
create table if not exists su_Card_ExtraAccountCate (
  intID integer primary key,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  decDiscount real,
  intIsStop integer default 0,
  vhrRemark text
)
go
{UpgradeDate=2026-12-14 12:17:20;DataBaseTypes=1}
create table if not exists Card_ExtraAccountCateItemPrice (
  intID integer primary key autoincrement,
  intCEACID integer,
  intItemID integer,
  intPriceCate integer,
  decPrice real,
  decDiscount real
)
go
{UpgradeDate=2026-12-14 12:17:21;DataBaseTypes=1}
create index if not exists ix_Card_ExtraAccountCateItemPrice_Key on Card_ExtraAccountCateItemPrice (intCEACID, intItemID, intPriceCate)
go
// The mirrored categories carry what the package lines and the cashier read
// of them: validity, fund-once-only, sharing and status.
{UpgradeDate=2026-12-15 02:10:04;DataBaseTypes=1}
alter table su_Card_ExtraAccountCate add column intLifeLimitDays integer;
alter table su_Card_ExtraAccountCate add column dtmLifeLimitDate text;
alter table su_Card_ExtraAccountCate add column intFundOnceOnly integer default 0;
alter table su_Card_ExtraAccountCate add column intIsGlobal integer default 0;
alter table su_Card_ExtraAccountCate add column intStatus integer default 0;
go
// The card-result check of the back-calculation asks, for every server
// account detail, whether a result row already names it.
{UpgradeDate=2026-12-16 09:07:02;DataBaseTypes=1}
create index if not exists ix_Card_AccountOperateResultDetails_Detail on Card_AccountOperateResultDetails (intDetailID, intType)
go
