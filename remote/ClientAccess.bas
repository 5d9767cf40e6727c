// The time stamp of the newest message the client-access service sent, so
// each run asks only for messages published after it. One row.
{UpgradeDate=2015-01-02 00:00:00;DataBaseTypes=1}
create table if not exists ClientAccess (
  intID integer primary key autoincrement,
  ToClientMsgTimeStamp text
)
go
