// Attendance by hand (the check-work method): shifts, evaluations with their
// reward or penalty, and the records a clerk enters and a reviewer audits.
// Records copy the shift's, employee's and evaluation's texts and amounts, so
// later changes there leave them as they were. Times of a shift are
// "HH:mm:ss" texts.
{UpgradeDate=2026-12-14 23:20:00;DataBaseTypes=1}
create table if not exists CheckWorkClass (
  intID integer primary key autoincrement,
  intShowNO integer,
  vhrName text collate nocase,
  dtmBegin text,
  dtmEnd text
)
go
{UpgradeDate=2026-12-14 23:20:00;DataBaseTypes=1}
create table if not exists CheckWorkStatus (
  intID integer primary key,
  intShowNO integer,
  vhrName text collate nocase,
  intInOut integer,
  intProperty integer,
  decCWMoney real
)
go
{UpgradeDate=2026-12-14 23:20:00;DataBaseTypes=1}
create table if not exists CheckWorkLog (
  intID integer primary key autoincrement,
  intWorkClassID integer,
  vhrWorkClass text,
  dtmBeginTime text,
  dtmEndTime text,
  intEmployeeID integer,
  vhrEmployeeCode text,
  vhrEmployeeName text,
  intInOut integer,
  intStatusID integer,
  vhrStatus text,
  intProperty integer,
  decCWMoney real,
  vhrEditReason text,
  dtmFactTime text,
  intCheckType integer not null default 0,
  intAuditing integer not null default 0,
  vhrEditMan text
)
go
{UpgradeDate=2026-12-14 23:20:00;DataBaseTypes=1}
create index if not exists ix_CheckWorkLog_FactTime on CheckWorkLog (dtmFactTime)
go
// What the wage sheet reads: sign times amount of the audited records.
{UpgradeDate=2026-12-14 23:20:00;DataBaseTypes=1}
create view if not exists V_CheckWorkLog as
select intID, intEmployeeID, vhrEmployeeCode, vhrEmployeeName, intAuditing, intProperty,
  decCWMoney as "考勤金额", dtmFactTime as "登记时间"
from CheckWorkLog
go
// Auditing every clock-in left open touches the open ones only.
{UpgradeDate=2026-12-15 08:40:10;DataBaseTypes=1}
create index if not exists ix_CheckWorkLog_Auditing on CheckWorkLog (intAuditing)
go
