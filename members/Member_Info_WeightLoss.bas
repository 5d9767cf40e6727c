// The weight-loss sheet of a customer: one row per member with the body
// measurements, the ticked methods as an enumeration text (",2,5,") and the
// three notes.
{UpgradeDate=2026-12-14 20:40:00;DataBaseTypes=1}
create table if not exists Member_Info_WeightLoss (
  intID integer primary key autoincrement,
  intMemberID integer not null default 0,
  WeightLossMode text,
  Height real,
  Weight real,
  OnBustGirth real,
  UnderBustGirth real,
  StomachGirth real,
  NavelGirth real,
  AbdomenGirth real,
  LeftArm real,
  RightArm real,
  LeftThigh real,
  RightThigh real,
  LeftCalf real,
  RightCalf real,
  BB real,
  LeftBP real,
  RightBP real,
  StandardBustHeight real,
  StandardWeight real,
  FatnessCause text,
  MedicalHistory text,
  Constipation text
)
go
create index if not exists ix_Member_Info_WeightLoss_Member on Member_Info_WeightLoss (intMemberID)
go
