// The members the last confirmed member filter chose, read back by the
// number collector of the SMS window.
{UpgradeDate=2016-05-01 00:17:01;DataBaseTypes=1}
create table if not exists Sel_Member (
  intMemberID integer
)
go
// Every mass send of the SMS window: when, the text and the numbers as one
// comma text.
{UpgradeDate=2016-05-01 00:17:02;DataBaseTypes=1}
create table if not exists SMS_SendHistory (
  nID integer primary key autoincrement,
  dSendTime text,
  sContent text,
  DestSet blob,
  nToCount integer
)
go
// The shop's SMS drafts.
{UpgradeDate=2016-05-01 00:17:03;DataBaseTypes=1}
create table if not exists SMS_ContentDraft (
  nID integer primary key autoincrement,
  sContent text
)
go
