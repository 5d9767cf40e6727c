// The record list driven through its widgets: the empty page without
// categories, adding a record through the editor, deleting it, and the
// rights that stop both.
#include "CallFixture.h"
#include "ExtraRemoteCall.h"

#include "tests/testmain/FormDriving.h"

#include "members/extra/ExtraRecordCateStore.h"
#include "members/extra/ExtraRecordPageStore.h"
#include "members/extra/ui/ExtraRecordForms.h"
#include "members/extra/ui/Tfm_ExtraRecordList.h"

#include "core/gui/MessageService.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace quellix::test {
// The remote call is built on the module's server, so module has to stay declared before remote:
// members are constructed in that order. The clock stands at 2026-12-01 09:30 for the category
// store and the window alike.
class ExtraRecordListTest : public ::testing::Test
{
protected:
    CallModule module;
    ExtraRemoteCall remote{*module.svr};
    std::function<QDateTime()> now = [] { return QDateTime(QDate(2026, 12, 1), QTime(9, 30)); };

    Tfm_ExtraRecordList::Context context()
    {
        Tfm_ExtraRecordList::Context c;
        c.remote = &remote;
        c.now = now;
        return c;
    }
    // Stores one category under owner kind 2, the kind the windows below open. The name is checked
    // before the fields are appended, each field is posted before the next one starts, and
    // SaveCate ends the sequence.
    void cate()
    {
        ExtraRecordCateStore store(remote, 2, now);
        store.LoadCateSet(0);
        store.CheckNewCateName(QStringLiteral("回访"));
        // The order counts, because the tests reach fields by position: at(0) is the short text
        // the editor fills, at(2) the long text hidden from the grid.
        for (const auto &[name, type] : {std::pair{"结果", 1}, {"金额", 2}, {"备注", 4}}) {
            store.AppendField();
            store.SetFieldType(type);
            store.SetFieldName(QString::fromUtf8(name));
            store.Fields().post();
        }
        store.SaveCate(false);
    }
    template <typename T>
    static T *at(QWidget &w, const char *name)
    {
        // findChild gives null when no such child exists and the callers dereference the result at
        // once, so these tests depend on the widgets' object names.
        return w.findChild<T *>(QString::fromLatin1(name));
    }
};

TEST_F(ExtraRecordListTest, WithoutCategoriesTheEmptyPageShows)
{
    // Both rights are granted here, so the disabled append button below comes from the missing
    // category.
    Tfm_ExtraRecordList list(context(), 2, QStringLiteral("会员"), 77, true, true);
    list.Init(0);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("[会员] 附属记录表"));
    EXPECT_EQ(at<QStackedWidget>(list, "")->currentWidget()->objectName(), QStringLiteral("Empty"));
    EXPECT_EQ(at<QLabel>(list, "Label_Page")->text(), QStringLiteral("0/0"));
    EXPECT_FALSE(at<QPushButton>(list, "Btn_AppendRecord")->isEnabled());
}

TEST_F(ExtraRecordListTest, ARecordIsAddedThroughTheEditorAndDeleted)
{
    cate();
    Tfm_ExtraRecordList list(context(), 2, QStringLiteral("会员"), 77, true, true);
    list.Init(0);
    auto *grid = at<QTableView>(list, "HasCate");
    EXPECT_EQ(at<QStackedWidget>(list, "")->currentWidget(), grid);
    // The long text is not a list column.
    EXPECT_TRUE(grid->isColumnHidden(list.Store().Record().fieldIndex(list.Store().Fields().at(2).valueField())));
    EXPECT_FALSE(grid->isColumnHidden(list.Store().Record().fieldIndex(QStringLiteral("dtmCreateTime"))));
    ASSERT_NE(list.Editor(), nullptr);

    // Registered before the click below, because the click opens the editor modally and the
    // handler has to fill and save it while it is open.
    onNextModal<Tfm_ExtraRecordInput>([&](Tfm_ExtraRecordInput *editor) {
        auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("Editor_") + list.Store().Fields().at(0).valueField());
        edit->setText(QStringLiteral("满意"));
        // QLineEdit sends textEdited for typing but not for setText, so the signal is emitted by
        // hand to pass the text on as user input.
        emit edit->textEdited(edit->text());
        editor->findChild<QPushButton *>(QStringLiteral("Btn_Save"))->click();
    });
    at<QPushButton>(list, "Btn_AppendRecord")->click();
    EXPECT_EQ(at<QLabel>(list, "Label_RecordCount")->text(), QStringLiteral("1"));
    EXPECT_EQ(at<QLabel>(list, "Label_Page")->text(), QStringLiteral("1/1"));
    EXPECT_TRUE(at<QPushButton>(list, "Btn_DeleteRecord")->isEnabled());
    list.show();
    QApplication::processEvents();
    shot(list, "extra_record_list");

    // The script has to exist before the click, since deleting asks a question that needs its Yes.
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    at<QPushButton>(list, "Btn_DeleteRecord")->click();
    EXPECT_EQ(at<QLabel>(list, "Label_RecordCount")->text(), QStringLiteral("0"));
    // Reading the page again shows that the record is gone from the server and not merely from the
    // grid.
    list.Store().LoadPage();
    EXPECT_EQ(list.Store().RecordCount(), 0);
}

TEST_F(ExtraRecordListTest, WithoutTheRightsNothingIsAddedDeletedOrManaged)
{
    cate();
    Tfm_ExtraRecordList list(context(), 2, QStringLiteral("会员"), 77, false, false);
    list.Init(0);
    MessageService::Script script;
    // click() does nothing on a disabled button, so the two refusals collected below also show
    // that both buttons stay enabled and refuse when pressed.
    at<QPushButton>(list, "Btn_AppendRecord")->click();
    at<QPushButton>(list, "Btn_CateMgr")->click();
    QStringList texts;
    for (const auto &s : script.shown())
        texts << s.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("当前操作者没有该操作权限"), QStringLiteral("当前操作者没有该操作权限")}));
    EXPECT_EQ(list.Store().RecordCount(), 0);
}

TEST_F(ExtraRecordListTest, AMembersRecordsOpenUnderTheMemberRightsAndKeepTheirCategory)
{
    cate();
    // The program as the windows see it: the rights asked are kept.
    struct Host : IExtraRecordHost
    {
        ICommonRemoteCall &remote;
        std::function<QDateTime()> now;
        QList<int> asked;
        Host(ICommonRemoteCall &r, std::function<QDateTime()> n) : remote(r), now(std::move(n)) {}
        ICommonRemoteCall &Remote() override { return remote; }
        Tdm_ImageOperate *Images() override { return nullptr; }
        QDateTime Now() override { return now(); }
        int Purview(int functionId) override
        {
            asked << functionId;
            // Right 329 is answered with 1, which MayChange accepts, and the other one with 2,
            // which it does not. The window opens all the same.
            return functionId == 329 ? 1 : 2;
        }
        int GetShopDefaultCate() override { return 0; }
        void SetShopDefaultCate(int) override {}
        void FieldTypes(PickList &) override {}
        QStringList ListItems(const QString &) override { return {}; }
    } host(remote, now);
    const QList<int> &asked = host.asked;
    ExtraRecordServices services;
    services.host = &host;
    QString title;
    // The title is copied while the window is open; reject() then closes it, so that
    // ShowMemberExtraRecords can return.
    onNextModal<Tfm_ExtraRecordList>([&](Tfm_ExtraRecordList *list) {
        title = list->windowTitle();
        list->reject();
    });
    // Starts at a value the last check refuses. The start category is given as 0, so a stored
    // value above 0 is the ID of the category the window settled on.
    int stored = -1;
    ExtraRecordForms::ShowMemberExtraRecords(
        services, 77, [] { return 0; }, [&stored](int cate) { stored = cate; }, nullptr);
    EXPECT_EQ(title, QStringLiteral("[会员] 附属记录表"));
    EXPECT_EQ(asked, (QList<int>{329, 330}));
    EXPECT_GT(stored, 0);
}

// The level is no scale on which more means more: 1 permits changes, while 0 and 2 both refuse
// them.
TEST(ExtraRecordRights, OnlyAFullRightChangesCategoriesOrRecords)
{
    const struct
    {
        int level;
        bool mayChange;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto &c : cases)
        EXPECT_EQ(ExtraRecordForms::MayChange(c.level), c.mayChange) << c.level;
}

} // namespace quellix::test
