#pragma once

#include "tests/data_access/RecordingUploadQueue.h"
#include "DaoFixture.h"
#include "tests/reports/BackCalcFixture.h"
#include "tests/testmain/FakeLineGainSettings.h"

#include "commission/CommissionCalc.h"

namespace quellix::test {

// Item kinds 301 剪发类 and 302 烫染类 (services) and 401 洗护类 (products);
// items 1 洗剪吹 (301), 2 洗发水 (401), 3 烫发 (302). The bills, kDay =
// 2026-03-02 (a Monday), employees 1 and 2 (job 9007, employee 1 with a
// mobile number):
//   B1 kDay   woman, walk-in: 洗剪吹 x1 100: employee 1 designated 100/10 and
//             again not designated 20/2 (two shares of one line)
//   B2 kDay   man, card:      洗发水 x2 60: employee 1 not designated 60/6
//                             烫发 x1 200: employee 2 designated 200/20
//   B3 kDay+1 member 女 (no sex on the bill), card: 烫发 x1 150: employee 1 not designated 150/15
//   B4 kDay   voided: 洗剪吹 500: employee 1 designated 500/50 (counts nowhere)
//   B5 kDay   out of statistics: 洗剪吹 x1 30: employee 1 not designated 30/3
// Card commission rows of employee 1 on kDay: an issue of 300 (turnover
// 300, commission 30), a deposit of 500 (no turnover, commission 25) and
// an invalid row of 999.
// Statistics categories: 产品 (401 alone) and 美发 (301, 302).
class TurnoverTest : public BackCalcTest
{
protected:
    void SetUp() override
    {
        BackCalcTest::SetUp();
        db().exec(QStringLiteral("insert into BaseData(intID,intParentID,intType,vhrCode,vhrName,bitIsStoped) values"
                                 "(9007,2,0,'J7','发型师',0),(9008,2,0,'J8','助理',0),"
                                 "(301,3,0,'01','剪发类',0),(302,3,0,'02','烫染类',0),(401,4,1,'01','洗护类',0)"));
        db().exec(QStringLiteral("update ProductItem set intProItemType=301 where intID=1"));
        db().exec(QStringLiteral("update ProductItem set intProItemType=401 where intID=2"));
        db().exec(QStringLiteral("insert into ProductItem(intID,intDataType,vhrCode,vhrName,intProItemType) values(3,0,'S2','烫发',302)"));
        db().exec(QStringLiteral("update Employee set intJobID=9007"));
        db().exec(QStringLiteral("update Employee set vhrMobile='13800000001' where intID=1"));
        db().exec(QStringLiteral("insert into Member_Info(intID,vhrCode,vhrName,vhrSex) values(77,'M77','王女士','女')"));
        int b = bill(kDay, 1, 1);
        int l = line(b, 1, 1, 100, 100);
        share(b, l, 1, true, 100, 10);
        share(b, l, 1, false, 20, 2);
        b = bill(kDay, 2, 3, 5);
        share(b, line(b, 2, 2, 60, 60), 1, false, 60, 6);
        l = line(b, 3, 1, 200, 200);
        share(b, l, 2, true, 200, 20);
        b = bill(kDay.addDays(1), 0, 3, 6);
        db().exec(QStringLiteral("update Sale_Bill set intBuyerSex=null, intBuyerID=77 where intID=?"), {b});
        share(b, line(b, 3, 1, 150, 150), 1, false, 150, 15);
        b = bill(kDay, 1, 1, 0, 1);
        share(b, line(b, 1, 5, 500, 500), 1, true, 500, 50);
        b = bill(kDay, 1, 1);
        db().exec(QStringLiteral("update Sale_Bill set intInStati=0 where intID=?"), {b});
        share(b, line(b, 1, 1, 30, 30), 1, false, 30, 3);
        db().exec(QStringLiteral("update Sale_BillEntry set vhrItemName=(select vhrName from ProductItem p where p.intID=intItemID)"));
        // A commission row keeps its operation's business day as the writer
        // copies it (a date), or the moment it was made when it has none.
        const QString at = kDay.toString(Qt::ISODate) + QStringLiteral(" 11:00:00");
        db().exec(QStringLiteral("insert into Member_CardOperateGainDetails(intGainType,intEmployeeID,decAmount,decGainMoney,"
                                 "decTurnoverMoney,dtmTime,bitValid) values(1,1,300,30,300,?,1),(2,1,500,25,null,?,1),"
                                 "(2,1,999,99,999,?,0)"),
                  {kDay, at, kDay});
        m_dao = std::make_unique<Tdm_DAO>(db(), m_common, m_uploads);
        m_commission = std::make_unique<CommissionCalc>(*m_dao, m_shop);
    }
    void TearDown() override
    {
        m_commission.reset();
        m_dao.reset();
        BackCalcTest::TearDown();
    }

    // The two statistics categories of the fixture.
    void groupCategories()
    {
        db().exec(QStringLiteral("insert into BaseData(intID,intParentID,intType,vhrCode,vhrName,bitIsStoped) values"
                                 "(1001,10,2,'000','美发',0),(1002,10,2,'000','产品',0)"));
        db().exec(QStringLiteral("insert into sys_KeyCorrelateSet(intType,intKey,intKey2) values(1,1001,301),(1,1001,302),"
                                 "(1,1002,401),(100,1001,401)"));
    }

    FakeCommon m_common;
    test::RecordingUploadQueue m_uploads;
    std::unique_ptr<Tdm_DAO> m_dao;
    FakeLineGainSettings m_shop;
    std::unique_ptr<CommissionCalc> m_commission;
};

} // namespace quellix::test
