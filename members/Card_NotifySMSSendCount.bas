// One row per notice SMS send for a card: the units the SMS service charged.
{UpgradeDate=2016-01-01 00:10:01;DataBaseTypes=1}
create table if not exists Card_NotifySMSSendCount (
  intCardID integer,
  intAmount integer,
  dtmTime text,
  intStatus integer
)
go
