// The coupons the shop offers with face-to-face wallet payment (intCate 1
// whole-order discount, 2 single-item voucher) and the goods of each voucher,
// replaced as a whole by each refresh from the server.
{UpgradeDate=2026-12-14 23:40:00;DataBaseTypes=1}
create table if not exists Alipay_CouponSet (
  intID integer primary key autoincrement,
  intOCouponID integer,
  vhrName text,
  vhrDescription text,
  intCate integer,
  decDiscountRate real,
  decLimitMinMoney real,
  decMoney real
)
go
{UpgradeDate=2026-12-14 23:40:01;DataBaseTypes=1}
create table if not exists Alipay_CouponDetails (
  intCouponID integer,
  intItemID integer,
  decAmount real
)
go
// A coupon's items are read by the coupon.
{UpgradeDate=2026-12-16 14:51:13;DataBaseTypes=1}
create index if not exists ix_Alipay_CouponDetails_Coupon on Alipay_CouponDetails (intCouponID)
go
