// Where bill numbering stands after old bills were cleared: the largest bill
// number, the latest additional number and the time of the cut. One row.
{UpgradeDate=2026-12-14 17:40:01;DataBaseTypes=1}
create table if not exists Sale_BillAccount (
  intID integer primary key autoincrement,
  vhrBeginBillCode text collate nocase,
  vhrBeginAddCode text collate nocase,
  dtmBeginTime text
)
go
// Two workstations saving at once must never give two bills one number: the
// number is taken inside the saving transaction and this index refuses a
// second bill with the same one.
{UpgradeDate=2026-12-14 17:40:02;DataBaseTypes=1}
create unique index if not exists ux_Sale_Bill_BillCode on Sale_Bill (vhrBillCode) where vhrBillCode is not null and vhrBillCode <> ''
go
// Merged children are found by their parent on every settle, void and delete.
{UpgradeDate=2026-12-14 17:40:03;DataBaseTypes=1}
create index if not exists ix_Sale_Bill_Parent on Sale_Bill (intParentBillID)
go
// The void history joins its rows to the bills by kind and id.
{UpgradeDate=2026-12-14 17:40:04;DataBaseTypes=1}
create index if not exists ix_sys_BillRevokeHistory_Bill on sys_BillRevokeHistory (intCate, intBillID)
go
