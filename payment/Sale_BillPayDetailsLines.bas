// What a sale pay line keeps beside its money: the amount typed, times,
// card and holder shown on the line, balances after payment, points and the
// frame line it came from (intTempID); and for every bill item paid inside a
// package card, its money, times and balances after payment.
{UpgradeDate=2026-12-14 22:00:01;DataBaseTypes=1}
alter table Sale_BillPayDetails add column decCashMoney real;
alter table Sale_BillPayDetails add column decPayTime real;
alter table Sale_BillPayDetails add column intCorrItemID integer;
alter table Sale_BillPayDetails add column vhrCardNo text;
alter table Sale_BillPayDetails add column vhrMemberName text;
alter table Sale_BillPayDetails add column decMoneyCardSurplus real;
alter table Sale_BillPayDetails add column intTimeCardSurplus integer;
alter table Sale_BillPayDetails add column vhrTimeCardPayItemName text;
alter table Sale_BillPayDetails add column decCardCentSurplus real;
alter table Sale_BillPayDetails add column decAddCent real;
alter table Sale_BillPayDetails add column decCentExchangeRate real;
alter table Sale_BillPayDetails add column decCentDesc real;
alter table Sale_BillPayDetails add column intTempID integer;
alter table Sale_BillPayDetails add column decAccountMoney real;
alter table Sale_BillPayDetails add column decBandCardSurplus real;
alter table Sale_BillPayDetails add column decExchangeRate real;
alter table Sale_PayItemTimeDetails add column decPayMoney real;
alter table Sale_PayItemTimeDetails add column decTime real;
alter table Sale_PayItemTimeDetails add column decTimeSurplus real;
alter table Sale_PayItemTimeDetails add column decMoneySurplus real;
alter table Sale_PayItemTimeDetails add column intAccountCate integer;
go
// The key the settling run gave each card booking it made on the chain's
// server (the card's payment and the points the line earned, and each paid
// item's account detail): a void names it with the detail it takes back.
// Rows of bills settled before keys existed keep none.
{UpgradeDate=2026-12-17 18:44:17;DataBaseTypes=1}
alter table Sale_BillPayDetails add column vhrBookingKey text;
alter table Sale_BillPayDetails add column vhrAddCentBookingKey text;
alter table Sale_PayItemTimeDetails add column vhrBookingKey text;
go
// The key of the member credit a deposit's pay line was changed to
// afterwards (in the deposit list), written before the credit is sent: a
// line that holds one without being paid by credit is a change whose
// answer never came, asked after at the next start; once paid by credit,
// its cancel names it. The member, amount and number it was sent with are
// kept beside it for that question.
{UpgradeDate=2026-12-18 11:47:14;DataBaseTypes=1}
alter table Sale_BillPayDetails add column vhrCreditBookingKey text;
alter table Sale_BillPayDetails add column intCreditChangeMemberID integer;
alter table Sale_BillPayDetails add column decCreditChangeMoney real;
alter table Sale_BillPayDetails add column vhrCreditChangeBillCode text;
go
{UpgradeDate=2026-12-18 11:47:15;DataBaseTypes=1}
create index if not exists ix_Sale_BillPayDetails_CreditChange on Sale_BillPayDetails (intBillID) where ifnull(vhrCreditBookingKey,'')<>''
go
