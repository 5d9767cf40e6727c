// Wrong card passwords (and protection codes, holder checks) per card: how
// many in a row, when the last one was and whether the card's password is
// locked, so a restart of the program gives a guesser no fresh start.
{UpgradeDate=2026-12-15 22:40:00;DataBaseTypes=1}
create table if not exists Member_CardPasswordFailure (
  intCardID integer primary key,
  intFailCount integer not null default 0,
  dtmLastFail text,
  bitLocked integer not null default 0
)
go
