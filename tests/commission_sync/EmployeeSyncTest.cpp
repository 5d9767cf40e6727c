// The employees and jobs of a shop on the stand-in server: uploaded, taken
// back into the key map, compared, deleted and downloaded again.
#include "tests/items/ChainFixture.h"
#include "tests/testmain/FormDriving.h"

#include "commission/CommissionStores.h"
#include "commission/EmployeeServerSync.h"
#include "commission/sheets/Tfm_ClientSvrEmployeeCompare.h"
#include "commission/sheets/Tfm_EmployeeDataSync.h"
#include "core/common/IWaitingCall.h"
#include "core/gui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace quellix::test {

// The fixture itself plays two of the services the forms are given: remote calls go straight to
// m_headSvr and are noted in m_calls and m_waitTexts, and uploads are passed on to m_queue. Every
// test starts from one job and two employees that have already been uploaded once.
class EmployeeSyncTest : public ChainShopsTest, public IWaitingCall, public IEmployeeUploads
{
protected:
    void SetUp() override
    {
        ChainShopsTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for here. Without this the inserts below would run on a half-built shop.
        if (HasFatalFailure())
            return;
        // The job goes in first because both employees store its new intID as their intJobID.
        m_stylists = job(QStringLiteral("01"), text("发型师"), QStringLiteral("JOB0000000000001"));
        m_ann = employee(QStringLiteral("001"), text("王芳"), m_stylists, QStringLiteral("EMP0000000000001"));
        m_bo = employee(QStringLiteral("002"), text("李波"), m_stylists, QStringLiteral("EMP0000000000002"));
        m_queue->UploadAllEmployees(true, false);
        // The upload was asked for as asynchronous, so the queue is worked off here; the tests
        // count on the key map being filled when they begin.
        drain(*m_queue);
    }
    // Jobs are the BaseData rows under intParentID 2, the same condition by which the download
    // test deletes them and finds them again. The caller picks the GUID so that a row can be
    // recognised after it came back under another intID.
    int job(const QString &code, const QString &name, const QString &guid)
    {
        db().exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, bitIsStoped, uGUID) values (2, ?, ?, 0, ?)"),
                  {code, name, guid});
        return int(db().lastInsertId());
    }
    int employee(const QString &code, const QString &name, int jobId, const QString &guid)
    {
        db().exec(QStringLiteral("insert into Employee (vhrCode, vhrName, intJobID, bitIsDel, uGUID) values (?, ?, ?, 0, ?)"),
                  {code, name, jobId, guid});
        return int(db().lastInsertId());
    }
    // The head office's generic call, noted with its wait text.
    int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                    QString &errorText) override
    {
        // Noted before the call is made, so that a call that throws appears in both lists as well.
        m_calls << verb + QLatin1Char('|') + params;
        m_waitTexts << waitText;
        // Answers 1 with the reply filled, or 2 with the exception's message in errorText. In the
        // second case reply keeps its old content, since the exception leaves before the
        // assignment.
        try {
            reply = m_headSvr->CommonRemoteCallSync(verb, params);
            return 1;
        } catch (const Exception &e) {
            errorText = e.message();
            return 2;
        }
    }
    void UploadAllEmployees(bool asynchronous, bool skipDeleted) override
    {
        m_queue->UploadAllEmployees(asynchronous, skipDeleted);
    }
    CommissionSheetServices services()
    {
        CommissionSheetServices s;
        // Created on first use and then shared by later calls in the same test. The returned
        // struct holds plain pointers into the fixture, so a form built from it must not outlive
        // the test body.
        if (!m_stores)
            m_stores = std::make_unique<CommissionStores>(db(), *m_dao);
        s.stores = m_stores.get();
        s.dao = m_dao.get();
        s.remote = this;
        s.uploads = this;
        return s;
    }
    // Counts the rows of one table that have a positive server key; a row whose intGlobalKey is 0
    // is not counted. Table 63 holds the employees and 64 the jobs.
    int keys(int tableId)
    {
        return db().scalar(QStringLiteral("select count(*) from Sys_GlobalKeyCorrRecords where intTableID=? and "
                                          "intGlobalKey>0"),
                           {tableId})
            .toInt();
    }

    int m_stylists = 0, m_ann = 0, m_bo = 0;
    QStringList m_calls, m_waitTexts;
    std::unique_ptr<CommissionStores> m_stores;
};

TEST_F(EmployeeSyncTest, TheKeySetGivesEmployeesAndJobsBackToARebuiltKeyMap)
{
    EXPECT_EQ(keys(63), 2);
    EXPECT_EQ(keys(64), 1);
    db().exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
    // With the key map emptied, the rebuild takes its keys from this callback, which answers with
    // the server's own set. The counts must return to 2 and 1 without another upload.
    m_headUpload.keySet = [this] { return m_headSvr->GetClientSvrDataCorrSet(); };
    m_queue->RebuildKeyCorr();
    EXPECT_EQ(keys(63), 2);
    EXPECT_EQ(keys(64), 1);
}

TEST_F(EmployeeSyncTest, TheComparisonSetsBothSidesBesideEachOtherAndDeletesTheServerOnlyOnes)
{
    // Bo leaves the shop's database; Cy is new and was never uploaded.
    db().exec(QStringLiteral("delete from Employee where intID=?"), {m_bo});
    employee(QStringLiteral("003"), text("陈艺"), m_stylists, QStringLiteral("EMP0000000000003"));
    Tfm_ClientSvrEmployeeCompare form(services());
    ASSERT_TRUE(form.StartDownload());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shot(form, "Tfm_ClientSvrEmployeeCompare");
    // The shop has 王芳 and 陈艺, the server 王芳 and 李波. Matched rows share one line, so the grid shows
    // 3 rows and not 4.
    EXPECT_EQ(form.Grid()->rowCount(), 3);
    struct Case
    {
        int filter;
        int rows;
    };
    for (const Case &c : std::vector<Case>{{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 0}}) {
        SCOPED_TRACE(c.filter);
        form.FilterBox()->setCurrentIndex(c.filter);
        EXPECT_EQ(form.Grid()->rowCount(), c.rows);
    }
    // The loop ended on filter 6, which shows no rows, so a filter with a row must be chosen again
    // before item(0, 2) is read.
    form.FilterBox()->setCurrentIndex(5);
    EXPECT_EQ(form.Grid()->item(0, 2)->text(), text("李波"));

    MessageService::Script script;
    ASSERT_TRUE(form.DeleteServerOnlyEmployees());
    // Comparing the whole list, not just its last text, also proves that no other message was
    // shown on the way.
    EXPECT_EQ(script.texts(), QStringList{text("员工信息删除完成")});
    // A second download asks the server for its present state. Filter 3 showed 2 rows before the
    // deletion and now shows 1, as 李波 is gone.
    ASSERT_TRUE(form.StartDownload());
    form.FilterBox()->setCurrentIndex(3);
    EXPECT_EQ(form.Grid()->rowCount(), 1);
}

TEST_F(EmployeeSyncTest, AKeyMapNamingAnotherServerKeyIsAProblemOfCorrespondence)
{
    // Only the server key in the map is moved; the employee's row and GUID stay as uploaded. A key
    // of 5, for example, becomes 1005, which no longer agrees with what the server reports for the
    // same person.
    db().exec(QStringLiteral("update Sys_GlobalKeyCorrRecords set intGlobalKey=intGlobalKey+1000 where intTableID=63 and "
                             "intLocalKey=?"),
              {m_ann});
    EmployeeServerSync sync(db(), *m_dao);
    sync.BuildComparison(m_headSvr->CommonRemoteCallSync(EmployeeServerSync::DownloadVerb(), QString()));
    const auto rows = sync.Rows(EmployeeServerSync::exBrokenCorr);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().name, text("王芳"));
}

TEST_F(EmployeeSyncTest, ADownloadBringsTheEmployeesBackWithTheirJob)
{
    MessageService::Script script;
    Tfm_EmployeeDataSync form(services());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shot(form, "Tfm_EmployeeDataSync");
    // After a new installation: no employee, no job, no key.
    db().exec(QStringLiteral("delete from Employee"));
    db().exec(QStringLiteral("delete from BaseData where intParentID=2"));
    db().exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
    // The answer is queued before the call because the download asks for confirmation, and each
    // later download needs its own answer.
    script.answer(MessageService::Answer::Yes);
    form.DownloadEmployees();
    EXPECT_EQ(script.texts().last(), text("从服务端下载员工数据完成"));
    EXPECT_EQ(m_waitTexts.last(), text("从服务端下载本店员工数据"));
    EXPECT_EQ(count(QStringLiteral("Employee")), 2);
    // The job is looked up by GUID since its intID may differ after the insert. Both employees
    // must point to this new local key, not to the one they had before.
    const int job = db().scalar(QStringLiteral("select intID from BaseData where intParentID=2 and uGUID='JOB0000000000001'")).toInt();
    EXPECT_GT(job, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Employee where intJobID=?"), {job}).toInt(), 2);
    EXPECT_EQ(keys(63), 2);
    EXPECT_EQ(keys(64), 1);

    // Only new rows: an existing employee is left as it is.
    db().exec(QStringLiteral("update Employee set vhrName='X' where uGUID='EMP0000000000001'"));
    form.OnlyNew->setChecked(true);
    script.answer(MessageService::Answer::Yes);
    form.DownloadEmployees();
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrName from Employee where uGUID='EMP0000000000001'")).toString(),
              QStringLiteral("X"));
    form.OnlyNew->setChecked(false);
    script.answer(MessageService::Answer::Yes);
    form.DownloadEmployees();
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrName from Employee where uGUID='EMP0000000000001'")).toString(),
              text("王芳"));
}

TEST_F(EmployeeSyncTest, TheServerDropsTheEmployeesTheShopMarkedDeleted)
{
    db().exec(QStringLiteral("update Employee set bitIsDel=1 where intID=?"), {m_bo});
    m_queue->UploadAllEmployees(true, false);
    drain(*m_queue);
    MessageService::Script script;
    Tfm_EmployeeDataSync form(services());
    script.answer(MessageService::Answer::Yes);
    form.DeleteAllNonRefEmployees();
    EXPECT_EQ(script.texts().last(), text("从服务端删除员工完成"));
    EmployeeServerSync sync(db(), *m_dao);
    sync.BuildComparison(m_headSvr->CommonRemoteCallSync(EmployeeServerSync::DownloadVerb(), QString()));
    // The shop keeps the row of 李波 with bitIsDel set while the server no longer has it, so the
    // comparison finds exactly one employee on the local side alone.
    EXPECT_EQ(sync.Rows(EmployeeServerSync::exLocalOnly).size(), 1);
}

} // namespace quellix::test
