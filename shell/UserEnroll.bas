// Which enrolled finger of a system user is which: the enrolment id of the
// fingerprint module (EnrollData, kind 1) per finger (2 right index, 5 right
// little, 7 left index).
{UpgradeDate=2026-12-14 15:00:00;DataBaseTypes=1}
create table if not exists UserEnroll (
  intID integer primary key autoincrement,
  intUserID integer not null,
  intEnrollID integer not null,
  intEnrollNO integer not null
)
go
