// The employee editor's 性别 and 学历 lists are the entries under these two
// top rows; a new shop starts with the usual ones instead of empty lists.
{UpgradeDate=2026-12-15 14:10:02;DataBaseTypes=1}
insert into BaseData (intParentID, vhrCode, vhrName, vhrShortCode, intShowNO, bitIsStoped, intType)
  select 7, v.code, v.name, v.short, v.no, 0, 2 from (
    select '007001' as code, '男' as name, 'N' as short, 1 as no union all
    select '007002', '女', 'NV', 2) v
  where not exists (select 1 from BaseData where intParentID = 7)
go
{UpgradeDate=2026-12-15 14:10:03;DataBaseTypes=1}
insert into BaseData (intParentID, vhrCode, vhrName, vhrShortCode, intShowNO, bitIsStoped, intType)
  select 8, v.code, v.name, v.short, v.no, 0, 2 from (
    select '008001' as code, '初中' as name, 'CZ' as short, 1 as no union all
    select '008002', '高中', 'GZ', 2 union all
    select '008003', '中专', 'ZZ', 3 union all
    select '008004', '大专', 'DZ', 4 union all
    select '008005', '本科', 'BK', 5 union all
    select '008006', '硕士及以上', 'SSJYS', 6) v
  where not exists (select 1 from BaseData where intParentID = 8)
go
