/*
 * Drives the two upload forms as a user would, by clicks, keys and input boxes, and checks their
 * labels, messages and effect on the database. The manual form gets its uploader, listing and
 * session through the Services struct, while the table-update form owns the module it sweeps with.
 * Tests of the manual form make the uploader first, then the services and the form. Message texts
 * are collected by a MessageService::Script that is in place before the click.
 */
#include "SaleUploadFixture.h"

#include "core/gui/MessageService.h"
#include "upload/TDM_Model_TableUpdateRecord.h"
#include "upload/ui/TfrmManualUpLoad.h"
#include "upload/ui/TfrmTableUpDateRecord_Upload.h"

#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

class UploadScreens : public SaleUpload
{
protected:
    // Services carries raw pointers to the fixture's objects, so the uploader must exist before
    // this is called and must outlive the form. The admin flag goes into the shared session as
    // mayRelist, which decides whether F12 reveals Button1.
    TfrmManualUpLoad::Services services(bool admin = false)
    {
        TfrmManualUpLoad::Services s;
        s.uploader = uploader.get();
        s.listing = listing.get();
        session.shopId = 12;
        session.mayRelist = admin;
        s.session = &session;
        s.pauseMSec = 0;
        return s;
    }
};

} // namespace

TEST_F(UploadScreens, TheScreenUploadsUntilNothingIsLeftAndCloses)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, s.key);
    for (int i = 0; i < 30; ++i)
        listing->QueueSaleBill(12, addBill(), 1);
    // Each listed bill waits as four rows, so 30 bills give 120. The server's counter for shop 12
    // must reach the same number at the end.
    ASSERT_EQ(uploader->WaitingCount(), 120);
    MessageService::Script script;
    TfrmManualUpLoad form(services());
    EXPECT_TRUE(uploader->ScreenOpen());
    // click() returns only after the form has looped over the upload passes and shown its message,
    // so the results can be checked straight away.
    form.btnUpLoad->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("上传成功")});
    EXPECT_EQ(uploader->WaitingCount(), 0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.btnUpLoad->isEnabled());
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Count.12")), QStringLiteral("120"));
}

TEST_F(UploadScreens, AFailedPassStopsTheLoopAndSaysWhatIsLeft)
{
    FixedReply server("");
    makeUploader(server.url());
    listing->QueueSaleBill(12, addBill(), 1);
    MessageService::Script script;
    TfrmManualUpLoad form(services());
    form.btnUpLoad->click();
    // The one bill made four rows and none of them got through, hence the 4 in the message. The
    // form is not accepted, so the user can try again.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("上传失败\n还剩余4条数据需要上传")});
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(UploadScreens, TheCheckSaysWhatWaits)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, s.key);
    TfrmManualUpLoad form(services());
    form.btnCheck->click();
    EXPECT_EQ(form.lbl_Info->text(), QStringLiteral("没有检测到需要上传的数据！"));
    listing->QueueSaleBill(12, addBill(), 1);
    form.btnCheck->click();
    EXPECT_EQ(form.lbl_Info->text(), QStringLiteral("检测到需要上传的数据共：【4】 条"));
    QString result;
    uploader->UploadBatch(result);
    // The list is empty again, as at the first check, but the text differs: the form tells data
    // that has been uploaded from data that was never there.
    form.btnCheck->click();
    EXPECT_EQ(form.lbl_Info->text(), QStringLiteral("数据已经上传！"));
}

TEST_F(UploadScreens, F12ShowsTheRelistButtonOnlyToTheAdministrator)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, s.key);
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin);
        TfrmManualUpLoad form(services(admin));
        // A child widget of a window that is not shown reports isVisible() as false, so without
        // this the administrator's case could not pass.
        form.show();
        QTest::keyClick(&form, Qt::Key_F12);
        EXPECT_EQ(form.Button1->isVisible(), admin);
        QTest::keyClick(&form, Qt::Key_F12);
        EXPECT_FALSE(form.Button1->isVisible());
    }
}

TEST_F(UploadScreens, TheRelistTakesTwoNumbersFromTheInputBoxes)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, s.key);
    const int first = addBill();
    const int second = addBill();
    addBill();
    db().exec(QStringLiteral("update Sale_Bill set intIsAccount=0 where intID=?"), {second});
    TfrmManualUpLoad form(services(true));
    // The real input boxes, answered as a person would.
    QStringList prompts;
    const QList<int> answers{first, second};
    int asked = 0;
    // The handler arms itself again for the second box, which is why it needs a named
    // std::function. After the first answer asked is 1, below the two answers, so it waits for
    // another box; after the second it is 2 and no handler is left behind.
    std::function<void(QInputDialog *)> answer = [&](QInputDialog *box) {
        prompts << box->labelText();
        box->findChild<QSpinBox *>()->setValue(answers.value(asked++));
        box->accept();
        if (asked < answers.size())
            onNextModal<QInputDialog>(answer);
    };
    // The input boxes block inside click(), so the first handler has to be armed before it.
    onNextModal<QInputDialog>(answer);
    form.Button1->click();
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("开始BillID:"), QStringLiteral("结束BillID:")}));
    // The settled bill in the range is listed; the open one and the one past it are not.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UpLoadData where vhrDataName='Sale_Bill'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select intDataID from UpLoadData where vhrDataName='Sale_Bill'")).toInt(), first);
}

TEST_F(UploadScreens, TheTableUpdateScreenNamesTheDailyFiguresAndSaysWhatItDid)
{
    // The queue must be started before the form sweeps, since it stores nothing enqueued earlier.
    m_queue->Start(false);
    auto module = std::make_unique<TDM_Model_TableUpdateRecord>(settings(), *m_queue, QStringLiteral("Business_Day"), false);
    // Ownership moves into the form on the next line; this pointer stays usable for as long as the
    // form lives.
    TDM_Model_TableUpdateRecord *m = module.get();
    TfrmTableUpDateRecord_Upload form(std::move(module));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("【经营状况】加入到上传队列"));
    EXPECT_EQ(form.lbl_Title->text(), QStringLiteral("将【经营状况】需要上传的数据，加入到上传队列中，系统会自动上传。"));
    EXPECT_FALSE(m->UploadEnabled());
    m->SetBeforeSweepWaitMSec(0);
    MessageService::Script script;
    // With no marks the first click reports that there is nothing to add. Once key 5 is marked,
    // the second click reports success.
    form.Button1->click();
    m->MarkChanged(5);
    form.Button1->click();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("没有数据需要加入上传队列！"), QStringLiteral("加入上传队列成功！")}));
    EXPECT_EQ(TfrmTableUpDateRecord_Upload::Caption(QStringLiteral("Material_InOut_Category_Day")),
              QStringLiteral("【%0:s】加入到上传队列"));
}

// Saves pictures of both forms for a person to look at. It runs only when QUELLIX_SHOT_DIR names a
// folder, because GTEST_SKIP returns from the test.
TEST_F(UploadScreens, Pictures)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    UpLoadServer s;
    makeUploader(s.url(), 12, s.key);
    listing->QueueSaleBill(12, addBill(), 1);
    TfrmManualUpLoad form(services(true));
    form.show();
    form.btnCheck->click();
    form.ToggleRelist();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.grab().save(QDir(dir).filePath(QStringLiteral("ManualUpLoad.png")));
    m_queue->Start(false);
    TfrmTableUpDateRecord_Upload table(
        std::make_unique<TDM_Model_TableUpdateRecord>(settings(), *m_queue, QStringLiteral("Business_Day"), false));
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.grab().save(QDir(dir).filePath(QStringLiteral("TableUpdateUpload.png")));
}
