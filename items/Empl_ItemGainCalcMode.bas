// Commission calculation modes and the mode chosen for an item category and
// for an item (0 on an item: explicitly no mode).
{UpgradeDate=2016-01-01 00:03:01;DataBaseTypes=1}
create table if not exists Empl_ItemGainCalcMode (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  intCalcGainCate integer,
  intUseItemOperateRate integer,
  intFixGainBeforeCost integer,
  intBeforeCostGainInCost integer,
  intCalcTurnoverHasItemCost integer,
  intGainCalcBaseMode integer,
  intCostCalcBaseMode integer,
  intTurnoverCalcBaseMode integer,
  intGainFactorMode integer,
  intFixGainNotMultiAmount integer
)
go
{UpgradeDate=2016-01-01 00:03:02;DataBaseTypes=1}
create table if not exists ItemCate_GainCalcMode (
  intItemCateID integer,
  intItemGainCalcModeID integer
)
go
{UpgradeDate=2016-01-01 00:03:03;DataBaseTypes=1}
create index if not exists ix_ItemCate_GainCalcMode_Cate on ItemCate_GainCalcMode (intItemCateID)
go
{UpgradeDate=2016-01-01 00:03:04;DataBaseTypes=1}
create table if not exists Item_GainCalcMode (
  intItemID integer,
  intItemGainCalcModeID integer
)
go
{UpgradeDate=2016-01-01 00:03:05;DataBaseTypes=1}
create index if not exists ix_Item_GainCalcMode_Item on Item_GainCalcMode (intItemID)
go
// Modes are listed and numbered by code.
{UpgradeDate=2026-12-14 00:03:01;DataBaseTypes=1}
create index if not exists ix_Empl_ItemGainCalcMode_Code on Empl_ItemGainCalcMode (vhrCode)
go
