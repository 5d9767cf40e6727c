#pragma once

#include "commission/CommissionStores.h"
#include "tests/staff/StaffFixture.h"

#include <memory>

namespace quellix::test {

// Two active jobs and a stopped one; Ann and Bo of the first job, Cy of the
// second.
class CommissionRulesTest : public StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        m_job = job(QStringLiteral("01"), u("发型师"));
        m_otherJob = job(QStringLiteral("02"), u("助理"));
        job(QStringLiteral("03"), u("停用工种"), true);
        m_ann = employee(QStringLiteral("001"), u("王芳"), 1, false, m_job);
        m_bo = employee(QStringLiteral("002"), u("李波"), 1, false, m_job);
        m_cy = employee(QStringLiteral("003"), u("陈艺"), 1, false, m_otherJob);
    }
    int job(const QString &code, const QString &name, bool stopped = false)
    {
        return insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, bitIsStoped) values "
                                     "(2, ?, ?, ?)"),
                      {code, name, stopped ? 1 : 0});
    }
    // The stores the editors open, over the fixture's database.
    CommissionStores &stores()
    {
        if (!m_stores)
            m_stores = std::make_unique<CommissionStores>(db(), *m_dao);
        return *m_stores;
    }
    int count(const char *table)
    {
        return scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
    }

    std::unique_ptr<CommissionStores> m_stores;
    int m_job = 0, m_otherJob = 0, m_ann = 0, m_bo = 0, m_cy = 0;
};

} // namespace quellix::test
