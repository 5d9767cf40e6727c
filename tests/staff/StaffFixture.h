#pragma once

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "data_access/Tdm_DAO.h"
#include "staff/IAttendanceSettings.h"
#include "staff/IEmployeeLookup.h"
#include "staff/IStaffSystem.h"
#include "tests/data_access/DaoFixture.h"
#include "tests/data_access/RecordingUploadQueue.h"
#include "tests/testmain/TestText.h"
#include "tests/testmain/UpgradedDatabase.h"
#include "tests/remote/RaisedText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quellix::test {

// A fresh home per test over the database of the joined upgrade script (the
// code rules and the code tree's top rows are there), with the system module
// for the code rules and the data access object. The fixture is the staff
// screens' system module too: the clock of the fake common module, the
// administrator logged in, fingerprints and the punching method on, a punch
// window of 15 and 30 minutes, and employee uploads noted.
class StaffTest : public TemplateDatabaseTest, public IStaffSystem, public IAttendanceSettings, public IEmployeeLookup
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(openProgramHome(m_dir.path()));
        TDMSysOptions options;
        options.localNow = [] { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); };
        m_sys = std::make_unique<TDMSys>(options);
        m_dao = std::make_unique<Tdm_DAO>(db(), m_common, m_daoUploads);
    }
    void TearDown() override
    {
        m_dao.reset();
        m_sys.reset();
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    DbConnection &db() { return m_sys->ADOConnSQL(); }
    QString makeNewCode(const QString &sql, const QString &kind) { return m_sys->MakeNewCode(sql, kind); }
    int insert(const QString &sql, const QVariantList &values)
    {
        db().exec(sql, values);
        return int(db().lastInsertId());
    }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    // An employee: status 0 probation, 1 regular, 2 left.
    int employee(const QString &code, const QString &name, int status = 1, bool deleted = false, int jobId = 0,
                 const QString &cardCode = QString())
    {
        return insert(QStringLiteral("insert into Employee (vhrCode, vhrName, intStatus, bitIsDel, intJobID, "
                                     "vhrEmpCardCode) values (?, ?, ?, ?, ?, ?)"),
                      {code, name, status, deleted ? 1 : 0, jobId, cardCode.isNull() ? QVariant() : QVariant(cardCode)});
    }
    int wageItem(const QString &code, const QString &name, int isAdd, double money, const QString &key,
                 bool stopped = false)
    {
        return insert(QStringLiteral("insert into WageItem (vhrCode, vhrName, intIsAdd, decMoney, vhrKey, bitIsStop) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      {code, name, isAdd, money, key, stopped ? 1 : 0});
    }
    // The employee look-ups by card code and by id, as the attendance
    // screens are handed them.
    int findEmployeeByCard(const QString &card, QString &name)
    {
        QSqlQuery q = db().query(QStringLiteral("select intID, vhrName from Employee where vhrEmpCardCode=? and "
                                                "ifnull(bitIsDel, 0)=0"),
                                 {card});
        if (!q.next())
            return 0;
        name = q.value(1).toString();
        return q.value(0).toInt();
    }
    void employeeCardAndName(int id, QString &card, QString &name)
    {
        QSqlQuery q = db().query(QStringLiteral("select vhrEmpCardCode, vhrName from Employee where intID=?"), {id});
        if (q.next()) {
            card = q.value(0).toString();
            name = q.value(1).toString();
        }
    }
    QDateTime Now() override { return m_common.now; }
    QString UserName() override { return QStringLiteral("管理员"); }
    bool IsSystemAdmin() override { return m_admin; }
    QString MakeNewCode(const QString &sql, const QString &kind) override { return makeNewCode(sql, kind); }
    void QueueEmployee(int employeeId) override { m_queued << employeeId; }
    bool EnrollEnabled() override { return m_enrollOn; }
    bool CanUseEnroll() override { return m_enrollOn; }
    bool NewAttendance() override { return true; }
    int BeforeMinutes() override { return 15; }
    int AfterMinutes() override { return 30; }
    int FindByCardCode(const QString &cardCode, QString &name) override { return findEmployeeByCard(cardCode, name); }
    void GetCardCodeAndName(int employeeId, QString &cardCode, QString &name) override
    {
        employeeCardAndName(employeeId, cardCode, name);
    }

    static void expectRaises(const std::function<void()> &work, const QString &message)
    {
        EXPECT_EQ(raisedText(work), message);
    }

    QTemporaryDir m_dir;
    FakeCommon m_common;
    std::unique_ptr<TDMSys> m_sys;
    test::RecordingUploadQueue m_daoUploads;
    std::unique_ptr<Tdm_DAO> m_dao;
    bool m_admin = true;
    bool m_enrollOn = true;
    QList<int> m_queued;
};

} // namespace quellix::test
