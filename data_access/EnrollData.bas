// The local copy of the fingerprint templates; the server keeps the master.
// intType is the owner kind (1 system user, 2 employee, 3 member) and an
// enrolment id names one template within its kind only, so a member's id can
// never stand for a user's. Ids the server gave are above 0; a template saved
// without one gets the negative of its own row key, so the two never meet.
// intCheckWord is the signed XOR of the template's words, compared with the
// server's during synchronisation.
{UpgradeDate=2026-12-14 13:00:00;DataBaseTypes=1}
create table if not exists EnrollData (
  intID integer primary key autoincrement,
  intEnrollID integer,
  intType integer not null,
  intEnrollType integer not null default 0,
  intIdentityID integer not null default 0,
  intOrder integer not null default 0,
  datEnroll blob,
  datEnrollImage blob,
  intCheckWord integer,
  intAccessCount integer not null default 0
)
go
{UpgradeDate=2026-12-14 13:00:01;DataBaseTypes=1}
create unique index if not exists ux_EnrollData_TypeEnrollID on EnrollData (intType, intEnrollID)
go
{UpgradeDate=2026-12-14 13:00:02;DataBaseTypes=1}
create index if not exists ix_EnrollData_Owner on EnrollData (intType, intIdentityID)
go
