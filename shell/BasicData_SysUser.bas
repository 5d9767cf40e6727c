// System users: ids 1 and 11 are the two default users, 11 the administrator.
// vhrPassword holds an Argon2id hash ("$argon2id$...") or, for rows written
// before hashing, the plain text until its first good log-in.
{UpgradeDate=2015-01-01 00:00:00;DataBaseTypes=1}
create table if not exists BasicData_SysUser (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrFullName text,
  vhrDescribe text,
  vhrPassword text not null default '',
  vhrQuestion text,
  vhrPrompt text,
  intUserRoleID integer not null default 0,
  bitIsStoped integer default 0,
  bitShowCost integer default 0,
  vhrUserState text
)
go
{UpgradeDate=2015-01-01 00:00:00;DataBaseTypes=1}
create table if not exists BasicData_Purview (
  intID integer primary key,
  intParentID integer not null default 0,
  vhrName text collate nocase,
  vhrCode text,
  bitIsEndLv integer not null default 0,
  bitIsHide integer not null default 0
)
go
{UpgradeDate=2015-01-01 00:00:00;DataBaseTypes=1}
create table if not exists BasicData_UserPurview (
  intPurviewID integer not null,
  intUserID integer not null,
  bitRead integer default 0,
  bitWrite integer default 0,
  bitRefuse integer default 0,
  bitWorkDesk integer default 0,
  primary key (intPurviewID, intUserID)
)
go
{UpgradeDate=2015-01-01 00:00:00;DataBaseTypes=1}
create table if not exists BasicData_UserRole (
  intID integer primary key,
  vhrName text,
  bitIsShow integer not null default 1
)
go
// Log-in and the user forms find a user by name or code; the lists of users
// who may log in come by id or by code.
{UpgradeDate=2026-12-14 00:00:01;DataBaseTypes=1}
create index if not exists ix_BasicData_SysUser_Name on BasicData_SysUser (vhrName, bitIsStoped)
go
{UpgradeDate=2026-12-14 00:00:02;DataBaseTypes=1}
create index if not exists ix_BasicData_SysUser_Code on BasicData_SysUser (vhrCode)
go
{UpgradeDate=2026-12-14 00:00:03;DataBaseTypes=1}
create index if not exists ix_BasicData_SysUser_ActiveID on BasicData_SysUser (intID) where bitIsStoped=0
go
{UpgradeDate=2026-12-14 00:00:04;DataBaseTypes=1}
create index if not exists ix_BasicData_SysUser_ActiveCode on BasicData_SysUser (vhrCode) where bitIsStoped=0
go
