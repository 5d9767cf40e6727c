// The last comparison of the local employees with the server's copy: one row
// per local employee and one per server employee without a local
// counterpart. Rebuilt by every comparison, read by nothing else.
{UpgradeDate=2026-12-15 08:20:00;DataBaseTypes=1}
create table if not exists CltSvrCompare_Employee (
  intID integer primary key autoincrement,
  intLocalID integer default 0,
  intGlobalID integer default 0,
  intGlobalID2 integer default 0,
  vhrGlobalCode text collate nocase,
  bitIsStop integer not null default 0,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrJobName text,
  uGUID text collate nocase,
  intHasCorr integer default 0
)
go
