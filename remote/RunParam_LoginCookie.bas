// The chain server's session cookies were once kept as run parameters, so
// every backup of the database carried a live session; they are kept for
// the run only now, and the old rows go.
{UpgradeDate=2026-12-16 15:00:00;DataBaseTypes=1}
delete from BasicData_SystemProfile where vhrCategory='RunParam' and vhrKey in ('logincookie', 'loginreducookie')
go
