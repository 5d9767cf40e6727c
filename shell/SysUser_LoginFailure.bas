// Failed log-ins per user: how many in a row and when the last one was, so
// that the wait after each wrong password survives a restart of the program.
{UpgradeDate=2026-12-14 12:30:00;DataBaseTypes=1}
create table if not exists SysUser_LoginFailure (
  intUserID integer primary key,
  intFailCount integer not null default 0,
  dtmLastFail text
)
go
