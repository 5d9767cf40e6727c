/*
 * Drives the member log windows over rows planted straight into SvrMemberLogs, then checks both
 * sides: what the grid, table and dialogs show, and what the server table holds afterwards.
 * MemberLogs plants plain entries for one member and counts the load requests; MemberImageLogs
 * builds on it with rows whose picture files lie in the image store, so that files and names can
 * be followed through replacing, clearing and adding. The tests that need rows plant them before
 * Prepare, since that call loads them. Some then change the server behind the window's back, which
 * is how a refused update is produced.
 */
#include "MemberFormsFixture.h"
#include "tests/testmain/FormDriving.h"

#include "members/ui/MemberLogPager.h"
#include "members/ui/TfrmMemberImageLog.h"
#include "members/ui/TfrmMemberLog.h"
#include "members/ui/TfrmMemberLogList.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace quellix;

namespace {

class MemberLogs : public test::MemberForms
{
protected:
    // Id of the one member that the planted rows belong to; 0 until SetUp has added it.
    int member = 0;
    void SetUp() override
    {
        // The base fixture comes up first, because addMember belongs to it.
        MemberForms::SetUp();
        member = addMember(QStringLiteral("0001"), QStringLiteral("李四"));
    }
    // Items are numbered from 0, so the first row is 项目0, the text the refused edit must fall back
    // to. The rows share one RegDate, so a test can't tell them apart by date.
    void addLogs(const QString &kind, int count)
    {
        for (int i = 0; i < count; ++i)
            server(QStringLiteral("insert into SvrMemberLogs (Kind, ShopID, MemberID, MemberName, Item, RegDate)"
                                  " values (?, 12, ?, '李四', ?, '2026-12-01 10:00:00')"),
                   {kind, member, QStringLiteral("项目%1").arg(i)});
    }
    // Counts the requests for one operation since the fixture came up. The figure is a running
    // total, so a test that cares about one click has to compare it with an earlier reading.
    int loads(const QString &operation) const { return int(m->main->received(operation).size()); }
};

TEST_F(MemberLogs, PagesOfThirtyRowsAndTheirLabels)
{
    // 31 is the smallest count that needs a second page: 30 rows fill the first and 1 is left for
    // the next.
    addLogs(QStringLiteral("Log"), 31);
    TfrmMemberLogList list(s, member, QStringLiteral("李四"));
    list.Prepare();
    MemberLogPager *pager = list.Pager();
    EXPECT_EQ(2, pager->PageCount());
    EXPECT_EQ(QStringLiteral("共2页  第"), pager->PageLabel()->text());
    EXPECT_EQ(QStringLiteral("页　每页最多记录数为30条 合计31条记录"), pager->SizeLabel()->text());
    EXPECT_EQ(30, list.Grid()->rowCount());
    // The reading is taken after Prepare, so the test doesn't depend on how many loads opening the
    // window costs.
    const int afterFirst = loads(QStringLiteral("GetMemberLogByMember"));
    pager->Click(MemberLogPager::Prior);   // on page 1: nothing reloads
    EXPECT_EQ(afterFirst, loads(QStringLiteral("GetMemberLogByMember")));
    pager->Click(MemberLogPager::Next);
    EXPECT_EQ(2, pager->CurrentPage());
    EXPECT_EQ(1, list.Grid()->rowCount());
    pager->Click(MemberLogPager::Next);   // on the last page: nothing reloads
    // Two clicks on Next add one load in total: the first went from page 1 to page 2, the second
    // had nowhere to go.
    EXPECT_EQ(afterFirst + 1, loads(QStringLiteral("GetMemberLogByMember")));
    test::shot(list, "member-log-list");
}

TEST_F(MemberLogs, WithoutRowsThePagingIsDisabled)
{
    TfrmMemberLogList list(s, member, QStringLiteral("李四"));
    list.Prepare();
    // The pager's buttons are looked up by tag, and the tags run from 1 to 4.
    for (int tag = 1; tag <= 4; ++tag)
        EXPECT_FALSE(list.Pager()->Button(tag)->isEnabled());
    EXPECT_EQ(0, list.Grid()->rowCount());
    // With nothing to page through, the window doesn't even ask the server for a first page.
    EXPECT_EQ(0, loads(QStringLiteral("GetMemberLogByMember")));
}

// The entry through its real dialog: a missing item keeps it open; the row
// it adds carries the server's id, so deleting it at once deletes that row.
TEST_F(MemberLogs, AnAddedEntryIsDeletedByItsServerId)
{
    // Two other rows stay in the table, so the counts at the end show that the deletion took just
    // the added one.
    addLogs(QStringLiteral("Log"), 2);
    // Three employees are planted but the dialog offers two: the one with intStatus 2 is left out.
    db->exec(QStringLiteral("insert into Employee (vhrCode, vhrName, bitIsDel, intStatus) values ('01', '小美', 0, 0),"
                            " ('02', '阿芳', 0, 0), ('03', '离职', 0, 2)"));
    TfrmMemberLogList list(s, member, QStringLiteral("李四"));
    list.Prepare();
    MessageService::Script script;
    // The handler has to be in place before btnAddClick, which opens the dialog and comes back
    // only when it is closed.
    test::onNextModal<TfrmMemberLog>([&](TfrmMemberLog *entry) {
        EXPECT_EQ(2, entry->EmployeeList()->count());
        EXPECT_EQ(m->clock, entry->DateEdit()->dateTime());
        // The first OK comes while the item is still empty, so it must give the message and leave
        // the dialog open.
        entry->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        EXPECT_TRUE(entry->isVisible());
        entry->Edit(QStringLiteral("Item"))->setText(QStringLiteral("面部护理"));
        // Blanks in the employee field count as empty. The two picks that follow must give the
        // names joined by one semicolon, with neither blanks nor a separator in front.
        entry->Edit(QStringLiteral("Employee"))->setText(QStringLiteral("   "));
        entry->EmployeePicked(QStringLiteral("小美"));
        entry->EmployeePicked(QStringLiteral("阿芳"));
        test::shot(*entry, "member-log");
        entry->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    list.btnAddClick();
    // A single message in the script also proves that the second OK went through without
    // complaint.
    EXPECT_EQ(QStringList{QStringLiteral("消费项目不能为空")}, script.texts());
    MemTable &log = m->dm->dxMD_MemberLog;
    // The id is read from the table's current row, so the new entry must be the current one after
    // the dialog closes. DeleteRow below relies on the same position.
    const int id = log.asInteger(QStringLiteral("ID"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(QStringLiteral("小美;阿芳"), server(QStringLiteral("select Employee from SvrMemberLogs where ID=?"), {id}).toString());
    EXPECT_EQ(QStringLiteral("店长"), log.asString(QStringLiteral("CreateMan")));
    EXPECT_EQ(3, list.Grid()->rowCount());

    // The answer is queued beforehand, because DeleteRow asks for confirmation before it deletes.
    script.answer(MessageService::Answer::Yes);
    list.DeleteRow();
    EXPECT_EQ(0, server(QStringLiteral("select count(*) from SvrMemberLogs where ID=?"), {id}).toInt());
    EXPECT_EQ(2, server(QStringLiteral("select count(*) from SvrMemberLogs")).toInt());
    EXPECT_EQ(QStringLiteral("删除成功！"), script.texts().last());
}

TEST_F(MemberLogs, ARefusedEditIsCancelled)
{
    addLogs(QStringLiteral("Log"), 1);
    TfrmMemberLogList list(s, member, QStringLiteral("李四"));
    list.Prepare();
    // The row disappears on the server after the list has loaded it. The local table still has
    // something to edit, but the update finds no record.
    server(QStringLiteral("delete from SvrMemberLogs"));
    TfrmMemberLog entry(s, TfrmMemberLog::ModeEdit, member, QStringLiteral("李四"));
    ASSERT_TRUE(entry.Prepare());
    entry.Edit(QStringLiteral("Item"))->setText(QStringLiteral("改过"));
    entry.btnOKClick();
    MemTable &log = m->dm->dxMD_MemberLog;
    // After the refusal the table must have left edit mode and hold the old item again, otherwise
    // the window would show a change that the server never took.
    EXPECT_FALSE(log.isEditing());
    EXPECT_EQ(QStringLiteral("项目0"), log.asString(QStringLiteral("Item")));
    EXPECT_TRUE(m->messages.last().endsWith(QStringLiteral("记录不存在")));
}

class MemberImageLogs : public MemberLogs
{
protected:
    // Plants a row that names an existing thumbnail and main picture, and returns its id. The id
    // is read as max(ID), which holds only while nothing else inserts between the two statements.
    int addImageLog(const QString &thumb, const QString &main)
    {
        server(QStringLiteral("insert into SvrMemberLogs (Kind, ShopID, MemberID, MemberName, RegDate, SketchImage, MainImage,"
                              " CreateMan) values ('ImageLog', 12, ?, '李四', '2026-12-01 10:00:00', ?, ?, '前台')"),
               {member, thumb, main});
        return server(QStringLiteral("select max(ID) from SvrMemberLogs")).toInt();
    }
};

// A new picture replaces the old one: the old files go only once the
// server took the row, and a refused row keeps them.
TEST_F(MemberImageLogs, OldPicturesGoOnlyAfterTheServerTookTheRow)
{
    // The files are made by the store itself, so they exist locally and their removal can be
    // observed.
    const auto [oldThumb, oldMain] = images->SaveImageWithThumb(portrait());
    const int id = addImageLog(oldThumb, oldMain);
    TfrmMemberImageLog log(s, member, QStringLiteral("李四"));
    log.Prepare();
    ASSERT_EQ(1, log.dxMD_MemberImageLog().rowCount());
    EXPECT_EQ(oldThumb, log.PictureFrame()->GetImageName());
    test::shot(log, "member-image-log");

    // Refused: the row is gone on the server, so the update is refused.
    server(QStringLiteral("update SvrMemberLogs set Kind='Gone' where ID=?"), {id});
    // The picture is put in without the frame's buttons, so the test raises Modified itself to
    // make Save treat it as a new one.
    log.PictureFrame()->SetPng(portrait(Qt::green));
    log.PictureFrame()->Modified = true;
    log.Save();
    EXPECT_TRUE(localPicture(oldThumb));
    EXPECT_TRUE(localPicture(oldMain));
    // The table must fall back to the old name as well, or the row would point to a picture the
    // server doesn't know.
    EXPECT_EQ(oldThumb, log.dxMD_MemberImageLog().asString(QStringLiteral("SketchImage")));

    // With its old Kind back, the row can be found again and the same kind of save now succeeds.
    server(QStringLiteral("update SvrMemberLogs set Kind='ImageLog' where ID=?"), {id});
    log.PictureFrame()->SetPng(portrait(Qt::blue));
    log.PictureFrame()->Modified = true;
    log.Save();
    // The new name is read from the server, so the checks on the files follow what was really
    // stored.
    const QString newThumb = server(QStringLiteral("select SketchImage from SvrMemberLogs where ID=?"), {id}).toString();
    EXPECT_NE(oldThumb, newThumb);
    EXPECT_TRUE(localPicture(newThumb));
    EXPECT_FALSE(localPicture(oldThumb));
    EXPECT_FALSE(localPicture(oldMain));
    EXPECT_EQ(QStringLiteral("店长"), server(QStringLiteral("select EditMan from SvrMemberLogs where ID=?"), {id}).toString());
}

TEST_F(MemberImageLogs, ClearingEmptiesTheNamesAndUntouchedPicturesStay)
{
    const auto [thumb, main] = images->SaveImageWithThumb(portrait());
    const int id = addImageLog(thumb, main);
    TfrmMemberImageLog log(s, member, QStringLiteral("李四"));
    log.Prepare();
    // Only the remark changes here and Modified stays down, so the save must leave the picture
    // names and files alone.
    log.RemarkEdit()->setPlainText(QStringLiteral("第二次"));
    log.Save();
    EXPECT_EQ(thumb, server(QStringLiteral("select SketchImage from SvrMemberLogs where ID=?"), {id}).toString());
    EXPECT_EQ(QStringLiteral("第二次"), server(QStringLiteral("select ImageRemark from SvrMemberLogs where ID=?"), {id}).toString());
    EXPECT_TRUE(localPicture(thumb));

    // Clearing takes effect with the save: both names become empty on the server, and then both
    // files are gone.
    log.PictureFrame()->btnClearClick();
    log.Save();
    EXPECT_TRUE(server(QStringLiteral("select SketchImage from SvrMemberLogs where ID=?"), {id}).toString().isEmpty());
    EXPECT_TRUE(server(QStringLiteral("select MainImage from SvrMemberLogs where ID=?"), {id}).toString().isEmpty());
    EXPECT_FALSE(localPicture(thumb));
    EXPECT_FALSE(localPicture(main));
}

TEST_F(MemberImageLogs, ANewRowIsStoredWithItsPicture)
{
    TfrmMemberImageLog log(s, member, QStringLiteral("李四"));
    log.Prepare();
    log.NewRow();
    log.PictureFrame()->SetPng(portrait());
    log.PictureFrame()->Modified = true;
    log.Save();
    ASSERT_EQ(1, log.dxMD_MemberImageLog().rowCount());
    // The id comes from the local table, which shows that Save wrote the server's id back into the
    // new row.
    const int id = log.dxMD_MemberImageLog().asInteger(QStringLiteral("ID"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(member, server(QStringLiteral("select MemberID from SvrMemberLogs where ID=?"), {id}).toInt());
    EXPECT_TRUE(localPicture(server(QStringLiteral("select MainImage from SvrMemberLogs where ID=?"), {id}).toString()));
    EXPECT_EQ(QStringLiteral("店长 2026年12月14日 10:15:00"), log.findChild<QLineEdit *>(QStringLiteral("edtCreated"))->text());
    // A row that was only created has no editor yet, so this field stays empty rather than
    // repeating the creator.
    EXPECT_EQ(QString(), log.findChild<QLineEdit *>(QStringLiteral("edtEdited"))->text());
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    log.DeleteRow();
    EXPECT_EQ(0, server(QStringLiteral("select count(*) from SvrMemberLogs where ID=?"), {id}).toInt());
    EXPECT_EQ(0, log.dxMD_MemberImageLog().rowCount());
}

} // namespace
