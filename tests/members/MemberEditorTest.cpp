#include "MemberFormsFixture.h"
#include "tests/remote/RaisedText.h"
#include "tests/testmain/FormDriving.h"

#include "members/ui/TFram_MemberEnroll.h"
#include "members/ui/TFram_MemberInfo.h"
#include "members/ui/TfrmMemberInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace quellix;

namespace {

class MemberEditor : public test::MemberForms
{
protected:
    std::unique_ptr<TFram_MemberInfo> frame;

    void SetUp() override
    {
        MemberForms::SetUp();
        frame = std::make_unique<TFram_MemberInfo>(s);
    }
    void TearDown() override
    {
        // The frame was built on the services in s, and the base tears down the objects behind
        // them, so the frame has to go first.
        frame.reset();
        MemberForms::TearDown();
    }
    QLineEdit *edit(const char *field) const { return frame->Edit(QLatin1String(field)); }
    // Folds the three ways Validate can end into one string: true gives "ok", false gives
    // "stopped", and an exception gives its message. That lets a table of cases compare passes and
    // refusals alike.
    QString validation()
    {
        try {
            return frame->Validate() ? QStringLiteral("ok") : QStringLiteral("stopped");
        } catch (const Exception &e) {
            return e.message();
        }
    }
    QString saveRaised()
    {
        return test::raisedText([this] { frame->Save(); });
    }
    QString deleteRaised(int id)
    {
        return test::raisedText([this, id] { TFram_MemberInfo::DeleteMember(s, id); });
    }
};

TEST_F(MemberEditor, CodesAndBirthdaysAreChecked)
{
    // Takes code 0001, which makes 0002 the next code proposed below and gives the duplicate case
    // something to collide with.
    addMember(QStringLiteral("0001"), QStringLiteral("李四"));
    frame->LoadMember(0);
    frame->AppendNew();
    EXPECT_EQ(QStringLiteral("0002"), edit("Code")->text());
    EXPECT_EQ(QStringLiteral("女"), frame->SexCombo()->currentText());
    edit("Name")->setText(QStringLiteral("王五"));
    // Five digits pass although the proposed code has four. "12 " with a trailing blank counts as
    // not numeric, while blanks alone count as empty. A birthday whose year is four blanks passes
    // even with 02-30; with a year given, month 13 is refused.
    const struct { const char *code, *birth, *expected; } cases[] = {
        {"00012", "", "ok"},
        {"A12", "", "编码只能为数字"},
        {"12 ", "", "编码只能为数字"},
        {"  ", "", "编码不能为空"},
        {"0001", "", "顾客编码已被使用,请重新输入新编码"},
        {"0003", "    -02-30", "ok"},
        {"0003", "1980-13-01", "生日格式不正确"},
        {"0003", "1980-01-01", "ok"},
    };
    for (const auto &c : cases) {
        edit("Code")->setText(QString::fromUtf8(c.code));
        edit("Birth")->setText(QString::fromUtf8(c.birth));
        EXPECT_EQ(QString::fromUtf8(c.expected), validation()) << c.code << " / " << c.birth;
    }
    // Code and birthday now hold values that passed in the last case, so the cleared name is the
    // only thing left to refuse.
    edit("Code")->setText(QStringLiteral("0003"));
    edit("Name")->clear();
    EXPECT_EQ(QStringLiteral("姓名不能为空"), validation());
}

TEST_F(MemberEditor, AMobileFieldHoldsOneNumber)
{
    frame->LoadMember(0);
    frame->AppendNew();
    edit("Name")->setText(QStringLiteral("王五"));
    // Blanks inside the number are allowed and so is an empty field. Each of the four separators,
    // the ASCII comma and semicolon, the full-width comma and the enumeration comma, is refused
    // with the same text.
    const struct { const char *mobile, *expected; } cases[] = {
        {"13800000001", "ok"},
        {"138 0000 0001", "ok"},
        {"", "ok"},
        {"13800000001,13900000002", "移动电话只能填写一个号码，不能含有逗号或分号"},
        {"13800000001，13900000002", "移动电话只能填写一个号码，不能含有逗号或分号"},
        {"13800000001;13900000002", "移动电话只能填写一个号码，不能含有逗号或分号"},
        {"13800000001、13900000002", "移动电话只能填写一个号码，不能含有逗号或分号"},
    };
    for (const auto &c : cases) {
        edit("MobilePhone")->setText(QString::fromUtf8(c.mobile));
        EXPECT_EQ(QString::fromUtf8(c.expected), validation()) << c.mobile;
    }
}

TEST_F(MemberEditor, ANameInUseIsAskedAbout)
{
    addMember(QStringLiteral("0001"), QStringLiteral("李四"));
    frame->LoadMember(0);
    frame->AppendNew();
    edit("Name")->setText(QStringLiteral("李四"));
    MessageService::Script script;
    // The answers are used in order: No makes the first Validate return false without raising, Yes
    // lets the second one through.
    script.answer(MessageService::Answer::No).answer(MessageService::Answer::Yes);
    EXPECT_EQ(QStringLiteral("stopped"), validation());
    EXPECT_EQ(QStringLiteral("ok"), validation());
    // The list holds the question twice, so the first No isn't remembered and the second check
    // asks again.
    EXPECT_EQ(QStringList(2, QStringLiteral("发现姓名已经存在,是否继续?")), script.texts());
}

TEST_F(MemberEditor, SavingANewCustomerStampsItsCreationAndAnOldOneItsEdit)
{
    frame->LoadMember(0);
    frame->AppendNew();
    edit("Name")->setText(QStringLiteral("张三"));
    // Four blanks stand for a year left out. The server gets "-03-05" without them, and the second
    // frame shows them again.
    edit("Birth")->setText(QStringLiteral("    -03-05"));
    frame->CNBirthBox()->setChecked(true);
    const int id = frame->Save();
    ASSERT_GT(id, 0);
    EXPECT_EQ(1, frame->dxMD_Member().rowCount());
    EXPECT_EQ(12, server(QStringLiteral("select ShopID from SvrMembers where ID=?"), {id}).toInt());
    EXPECT_EQ(QStringLiteral("店长"), server(QStringLiteral("select CreateMan from SvrMembers where ID=?"), {id}).toString());
    EXPECT_EQ(QStringLiteral("-03-05"), server(QStringLiteral("select Birth from SvrMembers where ID=?"), {id}).toString());
    EXPECT_EQ(1, server(QStringLiteral("select IsCNBirth from SvrMembers where ID=?"), {id}).toInt());
    EXPECT_TRUE(server(QStringLiteral("select EditMan from SvrMembers where ID=?"), {id}).toString().isEmpty());

    // Moves the business clock on by a day, from the 14th to the 15th, so the edit stamp can be
    // told from the creation stamp.
    m->clock = m->clock.addDays(1);
    TFram_MemberInfo again(s);
    again.LoadMember(id);
    EXPECT_FALSE(again.ReadOnly());
    EXPECT_EQ(QStringLiteral("    -03-05"), again.Edit(QStringLiteral("Birth"))->displayText());
    EXPECT_TRUE(again.CNBirthBox()->isChecked());
    again.Edit(QStringLiteral("Tel"))->setText(QStringLiteral("0571-1234"));
    EXPECT_EQ(id, again.Save());
    EXPECT_EQ(QStringLiteral("0571-1234"), server(QStringLiteral("select Tel from SvrMembers where ID=?"), {id}).toString());
    EXPECT_EQ(QStringLiteral("店长"), server(QStringLiteral("select EditMan from SvrMembers where ID=?"), {id}).toString());
    EXPECT_TRUE(server(QStringLiteral("select EditTime from SvrMembers where ID=?"), {id}).toString().startsWith(QStringLiteral("2026-12-15")));
    EXPECT_TRUE(server(QStringLiteral("select CreateTime from SvrMembers where ID=?"), {id}).toString().startsWith(QStringLiteral("2026-12-14")));
}

TEST_F(MemberEditor, TheShortCodeFollowsTheName)
{
    frame->LoadMember(0);
    frame->AppendNew();
    edit("Name")->setText(QStringLiteral("张三a"));
    // End leaves the text as it is; the key press stands in for typing, since setText puts the
    // name in without a key event. 张 and 三 give z and s, and the Latin letter is kept.
    QTest::keyClick(edit("Name"), Qt::Key_End);
    EXPECT_EQ(QStringLiteral("zsa"), edit("ShortCode")->text());
    // Name characters the code page lacks give no letter, not "?".
    edit("Name")->setText(QStringLiteral("王") + QString::fromUcs4(U"\U00020000\U0002A6A5"));
    QTest::keyClick(edit("Name"), Qt::Key_End);
    EXPECT_EQ(QStringLiteral("w"), edit("ShortCode")->text());
}

// A refused save raises the service's text, keeps the record in edit and the
// old pictures in the store; the next good save deletes them.
TEST_F(MemberEditor, ARefusedSaveKeepsTheOldPictures)
{
    const auto [oldThumb, oldMain] = images->SaveImageWithThumb(portrait());
    addMember(QStringLiteral("0001"), QStringLiteral("李四"));
    const int id = addMember(QStringLiteral("0002"), QStringLiteral("王五"), QString(),
                             {{"SketchImage", oldThumb}, {"MainImage", oldMain}});
    frame->LoadMember(id);
    EXPECT_EQ(oldThumb, frame->PictureFrame()->GetImageName());
    frame->PictureFrame()->SetPng(portrait(Qt::green));
    frame->PictureFrame()->Modified = true;
    edit("Code")->setText(QStringLiteral("0001"));

    // This text differs from the one Validate gives for a used code, so the refusal was met while
    // saving.
    EXPECT_TRUE(saveRaised().contains(QStringLiteral("会员编号已经存在")));
    // Still in edit, the record can be corrected and saved again without loading it anew, as the
    // lines below do.
    EXPECT_TRUE(frame->dxMD_Member().isEditing());
    EXPECT_TRUE(localPicture(oldThumb));
    EXPECT_TRUE(localPicture(oldMain));
    EXPECT_EQ(oldThumb, server(QStringLiteral("select SketchImage from SvrMembers where ID=?"), {id}).toString());

    edit("Code")->setText(QStringLiteral("0002"));
    EXPECT_EQ(id, frame->Save());
    const QString newThumb = server(QStringLiteral("select SketchImage from SvrMembers where ID=?"), {id}).toString();
    const QString newMain = server(QStringLiteral("select MainImage from SvrMembers where ID=?"), {id}).toString();
    EXPECT_NE(oldThumb, newThumb);
    EXPECT_TRUE(localPicture(newThumb));
    EXPECT_TRUE(localPicture(newMain));
    // The old files go only once the row names the new ones.
    EXPECT_FALSE(localPicture(oldThumb));
    EXPECT_FALSE(localPicture(oldMain));
}

TEST_F(MemberEditor, ACustomerOfAnotherShopIsNeitherSavedNorDeleted)
{
    const int id = addMember(QStringLiteral("0001"), QStringLiteral("李四"));
    frame->LoadMember(id);
    // The record the frame holds claims another shop, as a service might send it.
    frame->dxMD_Member().edit();
    // The frame works for shop 12. The server's row still says 12 at this point, so the refusal
    // rests on the frame's own record.
    frame->dxMD_Member().setValue(QStringLiteral("ShopID"), 13);
    frame->dxMD_Member().post();
    EXPECT_EQ(QStringLiteral("该顾客属于其他店铺,不能修改或删除"), saveRaised());

    // DeleteMember is given only the services and the id, so here the stored row itself has to
    // belong to the other shop.
    server(QStringLiteral("update SvrMembers set ShopID=13 where ID=?"), {id});
    EXPECT_EQ(QStringLiteral("该顾客属于其他店铺,不能修改或删除"), deleteRaised(id));
    EXPECT_EQ(1, server(QStringLiteral("select count(*) from SvrMembers where ID=?"), {id}).toInt());
    EXPECT_TRUE(enroll.calls.isEmpty());
}

TEST_F(MemberEditor, ACustomerWithACardIsNotDeletedAndKeepsItsFingers)
{
    const int id = addMember(QStringLiteral("0001"), QStringLiteral("李四"));
    // With a finger on record, a template deletion made before the card check would show up in
    // enroll.calls.
    server(QStringLiteral("insert into SvrMemberEnrolls (MemberID, EnrollID, EnrollNO) values (?, 7, 2)"), {id});
    server(QStringLiteral("insert into SvrCards (CardNO, MemberID) values ('A1', ?)"), {id});
    EXPECT_EQ(QStringLiteral("已办理会员卡,不能删除"), deleteRaised(id));
    EXPECT_EQ(1, server(QStringLiteral("select count(*) from SvrMembers where ID=?"), {id}).toInt());
    EXPECT_TRUE(enroll.calls.isEmpty());
}

TEST_F(MemberEditor, FingersGoOnlyAfterTheCustomer)
{
    const int plain = addMember(QStringLiteral("0001"), QStringLiteral("李四"));
    EXPECT_TRUE(TFram_MemberInfo::DeleteMember(s, plain));
    EXPECT_TRUE(enroll.calls.isEmpty());   // no fingers, nothing to delete

    const int fingered = addMember(QStringLiteral("0002"), QStringLiteral("王五"));
    server(QStringLiteral("insert into SvrMemberEnrolls (MemberID, EnrollID, EnrollNO) values (?, 7, 2)"), {fingered});
    // The finger deletion fails after the customer row has gone: the error is raised, yet the
    // count below is 0, so the customer isn't brought back.
    enroll.failDelete = true;
    EXPECT_EQ(QStringLiteral("删除指纹失败"), deleteRaised(fingered));
    EXPECT_EQ(0, server(QStringLiteral("select count(*) from SvrMembers where ID=?"), {fingered}).toInt());
    EXPECT_EQ(QStringList{QStringLiteral("delete owner 3 %1").arg(fingered)}, enroll.calls);
}

// The dialog through its real widgets: a refused check keeps it open, the
// cancel button returns 0, and a good save returns the new customer's id
// and copies the row to the caller.
TEST_F(MemberEditor, TheDialogSavesOnlyThroughOK)
{
    MessageService::Script script;
    MemTable out;
    out.setFields(TDM_Member::MemberFields());
    out.open();
    // Registered before Execute, because Execute returns only after the dialog has closed.
    test::onNextModal<TfrmMemberInfo>([&](TfrmMemberInfo *dialog) {
        test::shot(*dialog, "member-info");
        dialog->OKButton()->click();   // no name yet
        EXPECT_TRUE(dialog->isVisible());
        dialog->Frame()->Edit(QStringLiteral("Name"))->setText(QStringLiteral("赵六"));
        dialog->OKButton()->click();
    });
    const int id = TfrmMemberInfo::Execute(s, 0, false, &out);
    EXPECT_GT(id, 0);
    EXPECT_EQ(QStringList{QStringLiteral("姓名不能为空")}, script.texts());
    ASSERT_EQ(1, out.rowCount());
    EXPECT_EQ(QStringLiteral("赵六"), out.asString(QStringLiteral("Name")));
    EXPECT_EQ(id, out.asInteger(QStringLiteral("ID")));

    test::onNextModal<TfrmMemberInfo>([&](TfrmMemberInfo *dialog) {
        dialog->Frame()->Edit(QStringLiteral("Name"))->setText(QStringLiteral("改名"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    // The id opens the stored customer, and no table is passed as nothing is to be handed back.
    // The typed name is lost with the cancel.
    EXPECT_EQ(0, TfrmMemberInfo::Execute(s, id, false, nullptr));
    EXPECT_EQ(QStringLiteral("赵六"), server(QStringLiteral("select Name from SvrMembers where ID=?"), {id}).toString());
}

} // namespace
