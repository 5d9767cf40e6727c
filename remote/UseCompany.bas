// The shop's own record, one row. The online account's user name and
// password live in secrets.ini; their columns stay empty.
{UpgradeDate=2015-01-01 00:00:00;DataBaseTypes=1}
create table if not exists UseCompany (
  intID integer primary key autoincrement,
  vhrCode text,
  vhrName text,
  vhrAddress text,
  vhrLinkMan text,
  vhrLinkTel text,
  vhrFax text,
  vhrEMail text,
  intShopID integer not null default 0,
  vhrWebUserName text,
  vhrWebPassword text
)
go
