// The reports kept in the database: one row per report with its statement
// and grid layout, its conditions and its columns. The program reads them
// and never edits them (a condition's last value is the one thing written
// back). A statement is one read-only select whose condition tokens ("[Name]")
// the runner binds as values; the quotes an older definition put around a
// token go with it.
{UpgradeDate=2026-12-15 13:30:01;DataBaseTypes=1}
create table if not exists Report_List (
  ID integer primary key autoincrement,
  FiPurviewID integer,
  FvName text,
  FvTitle text,
  FtSQL text,
  FiCreator integer,
  FiModifier integer,
  FdCreateDate text,
  FdModifyDate text,
  FvDescribe text,
  FiTRowHeight integer,
  FiTitleColor integer,
  FiRowHeight integer,
  FiGridColor integer,
  FbAutoFitWidth integer,
  FbMultiTitle integer,
  FvTFontName text, FiTFontSize integer, FiTFontColor integer, FiTFontCharSet integer, FvTFontStyle text,
  FvRFontName text, FiRFontSize integer, FiRFontColor integer, FiRFontCharSet integer, FvRFontStyle text
)
go
{UpgradeDate=2026-12-15 13:30:02;DataBaseTypes=1}
create index if not exists ix_Report_List_Purview on Report_List (FiPurviewID)
go
{UpgradeDate=2026-12-15 13:30:03;DataBaseTypes=1}
create table if not exists Report_InputParam (
  ID integer primary key autoincrement,
  FiReportID integer,
  FvParamName text,
  FvName text,
  FvDataType text,
  FvValue text,
  FtInitSQL text
)
go
{UpgradeDate=2026-12-15 13:30:04;DataBaseTypes=1}
create index if not exists ix_Report_InputParam_Report on Report_InputParam (FiReportID)
go
{UpgradeDate=2026-12-15 13:30:05;DataBaseTypes=1}
create table if not exists Report_ColProp (
  FiReportID integer,
  FiColIndex integer,
  FbIsVisible integer,
  FvFieldName text,
  FiColWidth integer,
  FiAlignment integer,
  FiTitleAlignment integer,
  FvFormat text
)
go
{UpgradeDate=2026-12-15 13:30:06;DataBaseTypes=1}
create index if not exists ix_Report_ColProp_Report on Report_ColProp (FiReportID, FiColIndex)
go
// The attendance reports of the check-work method, listed under 605.
{UpgradeDate=2026-12-15 13:30:07;DataBaseTypes=1}
insert or ignore into Report_List (ID, FiPurviewID, FvName, FvTitle, FtSQL, FiCreator, FiModifier, FdCreateDate,
  FdModifyDate, FvDescribe, FiTRowHeight, FiTitleColor, FiRowHeight, FiGridColor, FbAutoFitWidth, FbMultiTitle,
  FvTFontName, FiTFontSize, FiTFontColor, FiTFontCharSet, FvTFontStyle,
  FvRFontName, FiRFontSize, FiRFontColor, FiRFontCharSet, FvRFontStyle) values
  (1, 605, '考勤明细表', '员工考勤明细表',
   'select vhrEmployeeCode, vhrEmployeeName, vhrWorkClass,
  case intInOut when 0 then ''特殊'' when 1 then ''上班'' when 2 then ''下班'' else '''' end as vhrInOut,
  vhrStatus, dtmFactTime, decCWMoney * ifnull(intProperty, 0) as decMoney,
  case when intAuditing <> 0 then ''已复核'' else ''未复核'' end as vhrAuditing, vhrEditReason
from CheckWorkLog
where dtmFactTime >= [BeginDate] and dtmFactTime < date([EndDate], ''+1 day'')
  and ([Employee] = ''全部'' or vhrEmployeeName = [Employee])
order by dtmFactTime, vhrEmployeeCode',
   11, 11, '2026-12-15 13:30:00', '2026-12-15 13:30:00', '每条考勤记录：班次、上下班、状态、奖罚金额与复核情况',
   24, 15790320, 22, NULL, 0, 0, NULL, 10, NULL, NULL, 'b', NULL, NULL, NULL, NULL, NULL),
  (2, 605, '考勤汇总表', '员工考勤汇总表',
   'select vhrEmployeeCode, vhrEmployeeName,
  sum(case when intInOut = 1 then 1 else 0 end) as intInCount,
  sum(case when intInOut = 2 then 1 else 0 end) as intOutCount,
  sum(case when intProperty = 1 then decCWMoney else 0 end) as decReward,
  sum(case when intProperty = -1 then decCWMoney else 0 end) as decPenalty,
  sum(decCWMoney * ifnull(intProperty, 0)) as decMoney
from CheckWorkLog
where dtmFactTime >= [BeginDate] and dtmFactTime < date([EndDate], ''+1 day'') and intAuditing <> 0
group by intEmployeeID, vhrEmployeeCode, vhrEmployeeName
order by vhrEmployeeCode',
   11, 11, '2026-12-15 13:30:00', '2026-12-15 13:30:00', '已复核考勤记录按员工汇总：上下班次数与奖罚金额',
   24, 15790320, 22, NULL, 1, 1, NULL, 10, NULL, NULL, 'b', NULL, NULL, NULL, NULL, NULL),
  (3, 605, '考勤状态统计表', '考勤状态统计表',
   'select vhrStatus as 考勤状态, count(*) as 次数, sum(decCWMoney * ifnull(intProperty, 0)) as 奖罚金额
from CheckWorkLog
where dtmFactTime between [BeginTime] and [EndTime]
group by vhrStatus
order by vhrStatus',
   11, 11, '2026-12-15 13:30:00', '2026-12-15 13:30:00', '一段时间内各考勤状态的次数与奖罚金额',
   NULL, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)
go
{UpgradeDate=2026-12-15 13:30:08;DataBaseTypes=1}
insert or ignore into Report_InputParam (ID, FiReportID, FvParamName, FvName, FvDataType, FvValue, FtInitSQL) values
  (1, 1, '[BeginDate]', '开始日期', 'date', '', NULL),
  (2, 1, '[EndDate]', '结束日期', 'date', '', NULL),
  (3, 1, '[Employee]', '员工', 'varchar', '全部',
   'select ''全部'' as FvName union all select FvName from (select vhrName as FvName from Employee where bitIsDel = 0 order by vhrCode)'),
  (4, 2, '[BeginDate]', '开始日期', 'date', '', NULL),
  (5, 2, '[EndDate]', '结束日期', 'date', '', NULL),
  (6, 3, '[BeginTime]', '开始时间', 'datetime', '2000-01-01 00:00:00', NULL),
  (7, 3, '[EndTime]', '结束时间', 'datetime', '2000-01-01 23:59:59', NULL)
go
{UpgradeDate=2026-12-15 13:30:09;DataBaseTypes=1}
insert into Report_ColProp (FiReportID, FiColIndex, FbIsVisible, FvFieldName, FiColWidth, FiAlignment, FiTitleAlignment, FvFormat)
select * from (values
  (1, 0, 1, '员工编号', 70, 0, 2, ''),
  (1, 1, 1, '员工姓名', 80, 0, 2, ''),
  (1, 2, 1, '班次', 80, 0, 2, ''),
  (1, 3, 1, '上下班', 60, 2, 2, ''),
  (1, 4, 1, '考勤状态', 80, 0, 2, ''),
  (1, 5, 1, '登记时间', 140, 0, 2, 'yyyy-MM-dd HH:mm:ss'),
  (1, 6, 1, '奖罚金额', 80, 1, 2, '#,##0.00'),
  (1, 7, 1, '复核', 60, 2, 2, ''),
  (1, 8, 0, '修改原因', 120, 0, 2, ''),
  (2, 0, 1, '员工编号', 70, 0, 2, ''),
  (2, 1, 1, '员工姓名', 80, 0, 2, ''),
  (2, 2, 1, '次数|上班', 60, 1, 2, '0'),
  (2, 3, 1, '次数|下班', 60, 1, 2, '0'),
  (2, 4, 1, '金额|奖励', 80, 1, 2, '#,##0.00'),
  (2, 5, 1, '金额|惩罚', 80, 1, 2, '#,##0.00'),
  (2, 6, 1, '金额|奖罚合计', 90, 1, 2, '#,##0.00'))
where not exists (select 1 from Report_ColProp where FiReportID in (1, 2))
go
