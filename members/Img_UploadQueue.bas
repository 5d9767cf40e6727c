// Pictures still to be sent to the image server, oldest first; a row whose
// sending keeps failing stays with its count once it reaches the limit.
{UpgradeDate=2026-12-14 19:00:01;DataBaseTypes=1}
create table if not exists Img_UploadQueue (
  intID integer primary key autoincrement,
  vhrImage text,
  vhrPath text,
  intFailCount integer default 0
)
go
