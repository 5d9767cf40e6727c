// The day tables every turnover sheet reads instead of the raw bills: one
// employee's figures per item and day, one employee's day totals, one item's
// day totals and one card's day money movements. Only the back-calculation
// writes them, whole days at a time. intUploadMark: null never uploaded,
// 0 waiting, 1 handed to the upload queue; intUploadID is the server's key.
{UpgradeDate=2026-12-15 11:00:01;DataBaseTypes=1}
create table if not exists Empl_DayItemTurnover (
  intID integer primary key autoincrement,
  intEmployeeID integer, intItemID integer, dtmDate text,
  intGCount_M integer, decAmount_M real, intGCount_MS integer, decAmount_MS real,
  intGCount_F integer, decAmount_F real, intGCount_FS integer, decAmount_FS real,
  decTurnover_M real, decTurnover_MS real, decTurnover_F real, decTurnover_FS real,
  decServeTurnover real, decServeTurnover_S real, decProductTurnover real, decProductTurnover_S real,
  decServeGainMoney real, decServeGainMoney_S real, decProductGainMoney real, decProductGainMoney_S real,
  intUploadMark integer, intUploadID integer default 0, intEmployeeID_S integer default 0, intItemID_S integer default 0
)
go
{UpgradeDate=2026-12-15 11:00:02;DataBaseTypes=1}
create index if not exists ix_Empl_DayItemTurnover_Date on Empl_DayItemTurnover (dtmDate)
go
{UpgradeDate=2026-12-15 11:00:03;DataBaseTypes=1}
create table if not exists Empl_DayTurnoverTotal (
  intID integer primary key autoincrement,
  intEmployeeID integer, dtmDate text,
  intSpecifyCount_F integer, intSpecifyCount_F_2 integer, intSpecifyCount_M integer, intSpecifyCount_M_2 integer,
  intNSpecifyCount_F integer, intNSpecifyCount_F_2 integer, intNSpecifyCount_M integer, intNSpecifyCount_M_2 integer,
  decSItemTurnover real, decSItemTurnover_2 real, decPItemTurnover real, decPItemTurnover_2 real,
  decCardGainMoney real, decFundTurnover_NC real, decFundTurnover_OC real,
  decSpecifyTurnover_F real, decSpecifyTurnover_F_2 real, decSpecifyTurnover_M real, decSpecifyTurnover_M_2 real,
  decNSpecifyTurnover_F real, decNSpecifyTurnover_F_2 real, decNSpecifyTurnover_M real, decNSpecifyTurnover_M_2 real,
  decItemGainMoney_SItem real, decItemGainMoney_SItem_2 real, decItemGainMoney_PItem real, decItemGainMoney_PItem_2 real,
  intSaleBillCount_F integer, intSaleBillCount_F_2 integer, intSaleBillCount_M integer, intSaleBillCount_M_2 integer,
  intSaveMoneyBillCount integer, intCreateCardCount integer,
  intUploadMark integer, intUploadID integer default 0, intEmployeeID_S integer default 0
)
go
{UpgradeDate=2026-12-15 11:00:04;DataBaseTypes=1}
create index if not exists ix_Empl_DayTurnoverTotal_Date on Empl_DayTurnoverTotal (dtmDate)
go
{UpgradeDate=2026-12-15 11:00:05;DataBaseTypes=1}
create table if not exists Item_DayTurnover (
  intID integer primary key autoincrement,
  dtmDate text, intItemID integer,
  decAmount real, decAmount_Time real, decAmount_Specify real, decTotalMoney real, decRealMoney real,
  decAmount_M real, decAmount_MS real, decAmount_F real, decAmount_FS real,
  decTurnover_M real, decTurnover_MS real, decTurnover_F real, decTurnover_FS real,
  intUploadMark integer, intUploadID integer default 0, intItemID_S integer default 0
)
go
{UpgradeDate=2026-12-15 11:00:06;DataBaseTypes=1}
create index if not exists ix_Item_DayTurnover_Date on Item_DayTurnover (dtmDate)
go
{UpgradeDate=2026-12-15 11:00:07;DataBaseTypes=1}
create table if not exists Card_DayOperateHistory (
  intID integer primary key autoincrement,
  dtmDate text, intCardID integer,
  decFundMoney real, decFundMoney_2 real, decConsumeMoney real, decConsumeMoney_2 real,
  decWithdrawalMoney real, decWithdrawalMoney_2 real, decPresentMoney real, decPresentCent real,
  decFundExtraMoney real, decConsumeAddCent real, decConsumePresentMoney real, decConsumeCent real,
  decConsumeExtraMoney real, intUploadMark integer
)
go
{UpgradeDate=2026-12-15 11:00:08;DataBaseTypes=1}
create index if not exists ix_Card_DayOperateHistory_Date on Card_DayOperateHistory (dtmDate, intCardID)
go
// Rows of one rebuild's range that the server already holds, so the ones the
// rebuild no longer produces can be deleted there. intCate 1 employee item,
// 2 employee total, 3 item.
{UpgradeDate=2026-12-15 11:00:09;DataBaseTypes=1}
create table if not exists Sys_SvrRecordReadyRemoveSet (
  intID integer primary key autoincrement,
  intCate integer, dtmDate text, intKey integer, intKey2 integer, intUploadID integer
)
go
// The shop's business of each day as numbered figures (cash, cards, guests,
// deposits, income and expense, extra pay modes...), one row per figure.
{UpgradeDate=2026-12-15 11:00:10;DataBaseTypes=1}
create table if not exists Business_Day (
  intID integer primary key autoincrement,
  dtmDate text, intItemID integer, decValue real
)
go
{UpgradeDate=2026-12-15 11:00:11;DataBaseTypes=1}
create index if not exists ix_Business_Day_Date on Business_Day (dtmDate, intItemID)
go
// The recalculations queued and not yet run, so a day whose rebuild was cut
// short (the program killed, the machine off) is rebuilt after the next start.
{UpgradeDate=2026-12-15 11:00:12;DataBaseTypes=1}
create table if not exists Sys_BackCalcQueue (
  intID integer primary key autoincrement,
  intType integer, dtmSDate text, dtmEDate text, intData integer, dtmCreateTime text
)
go
// What the rebuilds and the pay-mode figures look deposits, withdrawals,
// repayments and card operations up by.
{UpgradeDate=2026-12-15 11:00:13;DataBaseTypes=1}
create index if not exists ix_SaveMoneyBill_BillDate on SaveMoneyBill (dtmBillDate)
go
{UpgradeDate=2026-12-15 11:00:14;DataBaseTypes=1}
create index if not exists ix_Card_OperateRecords_Bill on Card_OperateRecords (intBillID)
go
{UpgradeDate=2026-12-15 11:00:15;DataBaseTypes=1}
create index if not exists ix_Card_WithdrawalRecords_BillDate on Card_WithdrawalRecords (dtmBillDate)
go
{UpgradeDate=2026-12-15 11:00:16;DataBaseTypes=1}
create index if not exists ix_Member_CreditAccountBackMoneyRecords_BillDate on Member_CreditAccountBackMoneyRecords (dtmBillDate)
go
// Card operations without a bill date are found by their time when a day's
// employee figures are rebuilt.
{UpgradeDate=2026-12-15 12:47:00;DataBaseTypes=1}
create index if not exists ix_Card_OperateRecords_Time on Card_OperateRecords (dtmTime)
go
