// The cashier's own rights: using the shared card password in place of a
// card's, and giving every bill a new number. Without a holder only the
// built-in administrator has them.
{UpgradeDate=2026-12-15 02:40:01;DataBaseTypes=1}
insert or ignore into BasicData_Purview (intID, intParentID, vhrName, vhrCode, bitIsEndLv, bitIsHide) values
  (1006, 1000, '使用卡公共密码', '09006', 1, 0),
  (1007, 1000, '重新生成收银单据号', '09007', 1, 0)
go
