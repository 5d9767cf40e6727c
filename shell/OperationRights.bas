// Rights that guard single operations of the member and shop screens rather
// than a menu function: adding, changing and deleting customers, changing an
// issued card, the extra-record categories and records of the shop, the
// members' extra-record categories and the SMS button of the navigation page.
// The built-in administrator holds every right, these included.
{UpgradeDate=2026-12-15 13:50:00;DataBaseTypes=1}
insert or ignore into BasicData_Purview (intID, intParentID, vhrName, vhrCode, bitIsEndLv, bitIsHide) values
  (326, 300, '新增顾客信息', '03031', 1, 0),
  (323, 300, '修改顾客信息', '03032', 1, 0),
  (324, 300, '删除顾客信息', '03033', 1, 0),
  (325, 300, '修改会员卡信息', '03034', 1, 0),
  (329, 300, '会员附属记录种类管理', '03035', 1, 0),
  (614, 600, '店铺附属记录种类管理', '07016', 1, 0),
  (615, 600, '编辑店铺附属记录', '07017', 1, 0),
  (720, 700, '短信', '08021', 1, 0)
go
{UpgradeDate=2026-12-15 13:50:01;DataBaseTypes=1}
insert or ignore into BasicData_UserPurview (intPurviewID, intUserID, bitRead, bitWrite, bitRefuse, bitWorkDesk)
  select intID, 11, 1, 1, 0, 0 from BasicData_Purview where bitIsEndLv<>0
go
