// The nine kinds of stock bill with their sign (+1 in, -1 out), the order
// type lists sort by, the bill form's caption and the printed title.
{UpgradeDate=2026-12-14 20:30:01;DataBaseTypes=1}
create table if not exists Material_ManageType (
  intID integer primary key,
  vhrCode text collate nocase,
  vhrName text,
  vhrDisplay text,
  intProperty integer
)
go
{UpgradeDate=2026-12-14 20:30:02;DataBaseTypes=1}
insert or ignore into Material_ManageType (intID, vhrCode, vhrName, vhrDisplay, intProperty) values
  (1, '01', '采购入库', '(采购入库单)', 1),
  (2, '02', '销售出库', '(销售出库单)', -1),
  (3, '03', '盘点入库', '(盘点入库单)', 1),
  (4, '04', '盘点出库', '(盘点出库单)', -1),
  (5, '05', '顾客退货入库', '(顾客退货入库单)', 1),
  (6, '06', '退货供应商出库', '(退货供应商出库单)', -1),
  (7, '07', '领用出库', '(领用出库单)', -1),
  (8, '08', '调拨入库', '(调拨入库单)', 1),
  (9, '09', '调拨出库', '(调拨出库单)', -1)
go
// One stock bill. It moves stock only once audited (intIsAudit 1);
// intBackOut 1 voided. vhrOPKey is the code of the document it was made for
// (a sale bill, a transfer), uSaleBillGUID the sale bill of a sale-out bill,
// intTakeStockID the stock-taking bill it was generated from.
{UpgradeDate=2026-12-14 20:30:03;DataBaseTypes=1}
create table if not exists Material_Bill (
  intID integer primary key autoincrement,
  intBillType integer,
  vhrBillCode text collate nocase,
  dtmBillDate text,
  intAccountYear integer,
  intAccountPeriod integer,
  intCustomOwnerID integer,
  vhrCustomOwnerCode text collate nocase,
  vhrCustomOwnerName text,
  intCustomEmployeeID integer,
  vhrCustomEmployeeCode text collate nocase,
  vhrCustomEmployeeName text,
  intCreateManID integer,
  vhrCreateMan text,
  intEditManID integer,
  vhrEditMan text,
  dtmEditDT text,
  intIsAudit integer default 0,
  intAuditManID integer,
  vhrAuditMan text,
  intBackOut integer default 0,
  vhrBackOutMan text,
  vhrOPType text,
  vhrOPKey text collate nocase,
  uSaleBillGUID text collate nocase,
  intTakeStockID integer,
  intDepotID integer,
  vhrRemark text
)
go
{UpgradeDate=2026-12-14 20:30:04;DataBaseTypes=1}
create index if not exists ix_Material_Bill_Date on Material_Bill (dtmBillDate)
go
{UpgradeDate=2026-12-14 20:30:05;DataBaseTypes=1}
create index if not exists ix_Material_Bill_OPKey on Material_Bill (vhrOPKey)
go
{UpgradeDate=2026-12-14 20:30:06;DataBaseTypes=1}
create index if not exists ix_Material_Bill_SaleGUID on Material_Bill (uSaleBillGUID)
go
{UpgradeDate=2026-12-14 20:30:07;DataBaseTypes=1}
create index if not exists ix_Material_Bill_TakeStock on Material_Bill (intTakeStockID)
go
// The lines of a stock bill. decStock is the first-in first-out state: on
// an in-line the batch's quantity not yet taken (base units), on an
// out-line minus the quantity no batch covered yet. decUnitChangeRate is
// base units per line unit.
{UpgradeDate=2026-12-14 20:30:08;DataBaseTypes=1}
create table if not exists Material_BillEntry (
  intID integer primary key autoincrement,
  intBillID integer,
  intMaterialID integer,
  vhrMaterialCode text collate nocase,
  vhrMaterialName text collate nocase,
  vhrMaterialType text,
  vhrSpec text,
  vhrModel text,
  intUnit integer,
  vhrUnitName text,
  decAccountAmt real,
  decTrueAmt integer,
  decAmount real,
  intProperty integer,
  decPrice real,
  decTotal real,
  decStock real,
  decUnitChangeRate real
)
go
{UpgradeDate=2026-12-14 20:30:09;DataBaseTypes=1}
create index if not exists ix_Material_BillEntry_Bill on Material_BillEntry (intBillID)
go
// The open batches of a product are looked for on every out-line.
{UpgradeDate=2026-12-14 20:30:10;DataBaseTypes=1}
create index if not exists ix_Material_BillEntry_OpenStock on Material_BillEntry (intMaterialID, decStock)
go
// One first-in first-out link: quantity (base units) an out-line took from
// a batch (intOutBillEntryID, the in-line) or, while 0, still owes.
{UpgradeDate=2026-12-14 20:30:11;DataBaseTypes=1}
create table if not exists Material_ProductOutEntry (
  intID integer primary key autoincrement,
  intProductID integer,
  intBillEntryID integer,
  intOutBillEntryID integer,
  decOutAmount real,
  dtmOutTime text
)
go
{UpgradeDate=2026-12-14 20:30:12;DataBaseTypes=1}
create index if not exists ix_Material_ProductOutEntry_Out on Material_ProductOutEntry (intBillEntryID)
go
{UpgradeDate=2026-12-14 20:30:13;DataBaseTypes=1}
create index if not exists ix_Material_ProductOutEntry_Batch on Material_ProductOutEntry (intOutBillEntryID)
go
{UpgradeDate=2026-12-14 20:30:14;DataBaseTypes=1}
create index if not exists ix_Material_ProductOutEntry_Product on Material_ProductOutEntry (intProductID, intOutBillEntryID)
go
// A product's opening balance left by a data clearing, and its stock as
// the bills alone gave it at the last recalculation.
{UpgradeDate=2026-12-14 20:30:15;DataBaseTypes=1}
create table if not exists ProductAccount (
  intID integer primary key autoincrement,
  intProductID integer,
  decBeginAmount real,
  decBeginMoney real,
  decBeginCostPrice real,
  dtmBeginTime text,
  decAmount real,
  decMoney real,
  decCostPrice real
)
go
{UpgradeDate=2026-12-14 20:30:16;DataBaseTypes=1}
create index if not exists ix_ProductAccount_Product on ProductAccount (intProductID)
go
// The stock accounting months (intIsThis 1 on the current one; intIsPost
// other than 0 refuses bills dated in it) and the bill number a clearing
// left to go on from.
{UpgradeDate=2026-12-14 20:30:17;DataBaseTypes=1}
create table if not exists Material_AccountMonth (
  intID integer primary key autoincrement,
  intAccountYear integer,
  intAccountPeriod integer,
  dtmBeginDate text,
  intIsPost integer default 0,
  intIsThis integer default 0
)
go
{UpgradeDate=2026-12-14 20:30:18;DataBaseTypes=1}
create table if not exists Material_BillAccount (
  intID integer primary key autoincrement,
  vhrBeginBillCode text,
  dtmBeginTime text
)
go
// Stock-taking bills: the counted difference per product (decAmountDiff,
// below 0 a loss, above 0 a gain) from which the stock bills are made.
{UpgradeDate=2026-12-14 20:30:19;DataBaseTypes=1}
create table if not exists Material_TakeStock_Bill (
  intID integer primary key autoincrement,
  vhrBillCode text collate nocase,
  dtmBillDate text,
  intAccountYear integer,
  intAccountPeriod integer,
  intDepotID integer,
  intInventorycheckerID integer,
  vhrInventorycheckerCode text collate nocase,
  vhrInventorycheckerName text,
  intOperatorID integer,
  vhrOperatorCode text collate nocase,
  vhrOperatorName text,
  intCreateManID integer,
  vhrCreateMan text,
  intEditManID integer,
  vhrEditMan text,
  dtmEditDT text,
  intIsAudit integer default 0,
  intAuditManID integer,
  vhrAuditMan text,
  intBackOut integer default 0,
  vhrRemark text
)
go
{UpgradeDate=2026-12-14 20:30:20;DataBaseTypes=1}
create table if not exists Material_TakeStock_BillEntry (
  intID integer primary key autoincrement,
  intBillID integer,
  intMaterialID integer,
  vhrMaterialCode text collate nocase,
  vhrMaterialName text collate nocase,
  vhrMaterialType text,
  vhrSpec text,
  vhrModel text,
  intUnit integer,
  vhrUnitName text,
  decAccountAmt real,
  decTrueAmt real,
  decAmountDiff real
)
go
{UpgradeDate=2026-12-14 20:30:21;DataBaseTypes=1}
create index if not exists ix_Material_TakeStock_BillEntry_Bill on Material_TakeStock_BillEntry (intBillID)
go
// A new stock bill's number follows the greatest.
{UpgradeDate=2026-12-15 08:40:12;DataBaseTypes=1}
create index if not exists ix_Material_Bill_BillCode on Material_Bill (vhrBillCode)
go
// A product's stock value reads only its lines that still hold stock, not
// every line it was ever sold on.
{UpgradeDate=2026-12-15 11:40:01;DataBaseTypes=1}
create index if not exists ix_Material_BillEntry_InStock on Material_BillEntry (intMaterialID) where decStock<>0
go
// The stock lists read one type's bills of a period: by the type alone they
// would read every bill of the type the shop ever made.
{UpgradeDate=2026-12-17 08:45:04;DataBaseTypes=1}
create index if not exists ix_Material_Bill_TypeDate on Material_Bill (intBillType, dtmBillDate)
go
// Each product's stock as its audited, not voided bills of a valid date
// move it (base units, signed by the bill type), with the number of lines
// that moved it: the month's stock statistics take the balance before and
// at the end of a month from it less the lines dated since, so they read the
// month and what followed, not every line the product ever had. Triggers
// keep it in step with every line and bill written, changed or removed.
{UpgradeDate=2026-12-17 16:20:01;DataBaseTypes=1}
create table if not exists Material_StockBalance (
  intMaterialID integer primary key,
  decAmount real not null default 0,
  intLines integer not null default 0
)
go
{UpgradeDate=2026-12-17 16:20:02;DataBaseTypes=1}
delete from Material_StockBalance
go
{UpgradeDate=2026-12-17 16:20:03;DataBaseTypes=1}
insert into Material_StockBalance (intMaterialID, decAmount, intLines)
  select b.intMaterialID, total(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty),
    count(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty)
  from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID
    join Material_ManageType t on t.intID=a.intBillType
  where a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0 and date(a.dtmBillDate) is not null
    and b.intMaterialID is not null
  group by b.intMaterialID
go
{UpgradeDate=2026-12-17 16:20:04;DataBaseTypes=1}
create trigger if not exists Material_StockBalance_LineInsert after insert on Material_BillEntry begin
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select new.intMaterialID, v, 1 from (
      select new.decAmount * iif(new.decUnitChangeRate>0, new.decUnitChangeRate, 1) * t.intProperty as v
      from Material_Bill a join Material_ManageType t on t.intID=a.intBillType
      where a.intID=new.intBillID and a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0 and date(a.dtmBillDate) is not null)
    where v is not null and new.intMaterialID is not null
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
end
go
{UpgradeDate=2026-12-17 16:20:05;DataBaseTypes=1}
create trigger if not exists Material_StockBalance_LineDelete after delete on Material_BillEntry begin
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select old.intMaterialID, -v, -1 from (
      select old.decAmount * iif(old.decUnitChangeRate>0, old.decUnitChangeRate, 1) * t.intProperty as v
      from Material_Bill a join Material_ManageType t on t.intID=a.intBillType
      where a.intID=old.intBillID and a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0 and date(a.dtmBillDate) is not null)
    where v is not null and old.intMaterialID is not null
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
end
go
{UpgradeDate=2026-12-17 16:20:06;DataBaseTypes=1}
create trigger if not exists Material_StockBalance_LineUpdate
  after update of intBillID, intMaterialID, decAmount, decUnitChangeRate on Material_BillEntry begin
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select old.intMaterialID, -v, -1 from (
      select old.decAmount * iif(old.decUnitChangeRate>0, old.decUnitChangeRate, 1) * t.intProperty as v
      from Material_Bill a join Material_ManageType t on t.intID=a.intBillType
      where a.intID=old.intBillID and a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0 and date(a.dtmBillDate) is not null)
    where v is not null and old.intMaterialID is not null
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select new.intMaterialID, v, 1 from (
      select new.decAmount * iif(new.decUnitChangeRate>0, new.decUnitChangeRate, 1) * t.intProperty as v
      from Material_Bill a join Material_ManageType t on t.intID=a.intBillType
      where a.intID=new.intBillID and a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0 and date(a.dtmBillDate) is not null)
    where v is not null and new.intMaterialID is not null
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
end
go
{UpgradeDate=2026-12-17 16:20:07;DataBaseTypes=1}
create trigger if not exists Material_StockBalance_BillInsert after insert on Material_Bill
  when new.intIsAudit=1 and ifnull(new.intBackOut, 0)=0 and date(new.dtmBillDate) is not null begin
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select b.intMaterialID, total(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty),
      count(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty)
    from Material_BillEntry b join Material_ManageType t on t.intID=new.intBillType
    where b.intBillID=new.intID and b.intMaterialID is not null
    group by b.intMaterialID
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
end
go
{UpgradeDate=2026-12-17 16:20:08;DataBaseTypes=1}
create trigger if not exists Material_StockBalance_BillDelete after delete on Material_Bill
  when old.intIsAudit=1 and ifnull(old.intBackOut, 0)=0 and date(old.dtmBillDate) is not null begin
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select b.intMaterialID, -total(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty),
      -count(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty)
    from Material_BillEntry b join Material_ManageType t on t.intID=old.intBillType
    where b.intBillID=old.intID and b.intMaterialID is not null
    group by b.intMaterialID
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
end
go
{UpgradeDate=2026-12-17 16:20:09;DataBaseTypes=1}
create trigger if not exists Material_StockBalance_BillUpdate
  after update of intID, intBillType, dtmBillDate, intIsAudit, intBackOut on Material_Bill begin
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select b.intMaterialID, -total(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty),
      -count(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty)
    from Material_BillEntry b join Material_ManageType t on t.intID=old.intBillType
    where b.intBillID=old.intID and b.intMaterialID is not null
      and old.intIsAudit=1 and ifnull(old.intBackOut, 0)=0 and date(old.dtmBillDate) is not null
    group by b.intMaterialID
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select b.intMaterialID, total(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty),
      count(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty)
    from Material_BillEntry b join Material_ManageType t on t.intID=new.intBillType
    where b.intBillID=new.intID and b.intMaterialID is not null
      and new.intIsAudit=1 and ifnull(new.intBackOut, 0)=0 and date(new.dtmBillDate) is not null
    group by b.intMaterialID
  on conflict(intMaterialID) do update set decAmount=decAmount+excluded.decAmount, intLines=intLines+excluded.intLines;
end
go
// A bill type's sign changed moves every line of its bills: the balances
// are made again (the nine types are fixed rows, so this is rare).
{UpgradeDate=2026-12-17 16:20:10;DataBaseTypes=1}
create trigger if not exists Material_StockBalance_TypesChange after update of intID, intProperty on Material_ManageType begin
  delete from Material_StockBalance;
  insert into Material_StockBalance (intMaterialID, decAmount, intLines)
    select b.intMaterialID, total(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty),
      count(b.decAmount * iif(b.decUnitChangeRate>0, b.decUnitChangeRate, 1) * t.intProperty)
    from Material_Bill a join Material_BillEntry b on a.intID=b.intBillID
      join Material_ManageType t on t.intID=a.intBillType
    where a.intIsAudit=1 and ifnull(a.intBackOut, 0)=0 and date(a.dtmBillDate) is not null
      and b.intMaterialID is not null
    group by b.intMaterialID;
end
go
