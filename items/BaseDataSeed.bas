// The top rows of the code tree's lists in a new database. Code elsewhere
// addresses departments, jobs, the two item category lists and units by these
// ids, and an entry's code begins with its top row's three-character code.
{UpgradeDate=2026-12-14 13:05:00;DataBaseTypes=1}
insert or ignore into BaseData (intID, intParentID, vhrCode, vhrName, vhrShortCode, intShowNO, bitIsStoped, intType) values
  (1, 0, '001', '部门信息', 'BMXX', 1, 0, 1),
  (2, 0, '002', '职务信息', 'ZWXX', 2, 0, 1),
  (3, 0, '003', '服务项目分类', 'FWXMFL', 3, 0, 1),
  (4, 0, '004', '产品项目分类', 'CPXMFL', 4, 0, 1),
  (5, 0, '005', '提成方式', 'TCFS', 5, 0, 1),
  (6, 0, '006', '单位', 'DW', 6, 0, 1),
  (7, 0, '007', '性别', 'XB', 7, 0, 1),
  (8, 0, '008', '学历', 'XL', 8, 0, 1)
go
