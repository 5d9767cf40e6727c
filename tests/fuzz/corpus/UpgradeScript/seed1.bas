// c
{UpgradeDate=2012-01-01 00:00:00;DataBaseTypes=1}
create table A (x);
insert into A values ('a;b');
go
{UpgradeDate=2012-02-01}
<->
select 1