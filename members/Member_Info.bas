// The local copy of the shop's customers (the member service holds the
// master); intMemberCreditAccountID is the member's credit account in
// Member_Account, intIsDel 1 a deleted customer.
{UpgradeDate=2026-12-14 12:17:08;DataBaseTypes=1}
create table if not exists Member_Info (
  intID integer primary key autoincrement,
  vhrCode text collate nocase,
  vhrName text collate nocase,
  vhrShortCode text collate nocase,
  vhrSex text,
  vhrCardID text,
  vhrAddress text,
  vhrPostCode text,
  dtmBirthday text,
  vhrBirthday text,
  intIsCNBirth integer,
  vhrTel text,
  vhrMobilePhone text,
  vhrIntroducer text,
  txtRemark text,
  vhrSketchImage text,
  vhrMainImage text,
  decCreditLimitMoney real,
  intMemberCreditAccountID integer,
  intIsDel integer default 0,
  intDataType integer,
  vhrCreateMan text,
  dtmCreateTime text,
  vhrEditMan text,
  dtmEditTime text
)
go
