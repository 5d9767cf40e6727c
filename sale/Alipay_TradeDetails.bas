// Alipay and WeChat Pay trades taken at the cashier (intStatus 1 paid,
// 2 refunded; intPayKind 1 Alipay, 2 WeChat Pay), linked to the payment line
// they paid once the bill is saved.
{UpgradeDate=2026-12-14 12:17:36;DataBaseTypes=1}
create table if not exists Alipay_TradeDetails (
  intID integer primary key autoincrement,
  vhrTradeNo text collate nocase,
  dtmTradeTime text,
  intNHID integer,
  decMoney real,
  decReceiptMoney real,
  vhrBuyerLogonID text,
  intStatus integer,
  intPayKind integer,
  intPayDetailID integer,
  intBillCate integer,
  vhrBillCode text collate nocase,
  dtmRefundTime text,
  intNHID2 integer
)
go
{UpgradeDate=2026-12-14 12:17:37;DataBaseTypes=1}
create index if not exists ix_Alipay_TradeDetails_PayDetail on Alipay_TradeDetails (intPayDetailID)
go
{UpgradeDate=2026-12-17 10:10:01;DataBaseTypes=1}
create index if not exists ix_Alipay_TradeDetails_TradeNo on Alipay_TradeDetails (vhrTradeNo)
go
