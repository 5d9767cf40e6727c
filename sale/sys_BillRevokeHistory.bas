// One row per revoked bill (intCate 1 sale bill, 2 deposit bill).
{UpgradeDate=2026-12-14 12:17:38;DataBaseTypes=1}
create table if not exists sys_BillRevokeHistory (
  intID integer primary key autoincrement,
  intCate integer,
  intBillID integer,
  dtmRevokeTime text,
  intSYSUserID integer
)
go
