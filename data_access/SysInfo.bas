// Named values of the installation: the date of the last database upgrade
// and the mirror's synchronisation time stamps. Names compare case-blind.
// Dated before every other block so each later date is recorded as it runs.
{UpgradeDate=2010-01-01 00:00:00;DataBaseTypes=1}
CREATE TABLE IF NOT EXISTS SysInfo (
  sName TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  sValue TEXT
)
go
{UpgradeDate=2010-01-01 00:00:00;DataBaseTypes=1}
INSERT OR IGNORE INTO SysInfo (sName, sValue) VALUES ('UpgradeDate', '')
go
