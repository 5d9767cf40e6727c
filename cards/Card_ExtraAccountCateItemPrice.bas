// The price rows of the extra card-account categories carry a store-group id
// written elsewhere (the category editor leaves it alone).
{UpgradeDate=2026-12-15 02:10:03;DataBaseTypes=1}
alter table Card_ExtraAccountCateItemPrice add column intSGID integer;
go
