// One row per move of a card's uses between its money account and its time
// items sent to the server whose answer has not come: the card, the move's
// lines (each item with its uses and value, as sent) and the key its run
// sent it under, written before it is sent. The answer removes the row; a
// row that stays is a move whose outcome on the server is unknown: the same
// move again on that card goes under its key, and the next start asks after
// it.
{UpgradeDate=2026-12-18 13:17:43;DataBaseTypes=1}
create table if not exists Card_TimeItemsChangeJournal (
  intID integer primary key autoincrement,
  intCardID integer,
  vhrChangeLines text,
  decMoney real,
  vhrBookingKey text,
  dtmCreateTime text
)
go
