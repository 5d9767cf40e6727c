// The reminder SMS sent, one row each: today's rows tell which numbers
// already received a category today.
{UpgradeDate=2016-05-01 00:16:01;DataBaseTypes=1}
create table if not exists SMS_SendQueue (
  intID integer primary key autoincrement,
  intCategory integer,
  vhrSMSTel text,
  vhrContent text,
  dtmSendTime text
)
go
{UpgradeDate=2016-05-01 00:16:02;DataBaseTypes=1}
create index if not exists IX_SMS_SendQueue_Time on SMS_SendQueue (dtmSendTime)
go
// The messages of a kind sent on a day are counted against the day's limit.
{UpgradeDate=2026-12-15 08:40:11;DataBaseTypes=1}
create index if not exists ix_SMS_SendQueue_SentDay on SMS_SendQueue (intCategory, date(dtmSendTime))
go
