// The category manager and its field dialog driven through their widgets
// against the stand-in server.
#include "CallFixture.h"
#include "ExtraRemoteCall.h"

#include "tests/testmain/FormDriving.h"

#include "members/extra/ExtraRecordCateStore.h"
#include "members/extra/ui/Tfm_ExtraRecordCateFieldInput.h"
#include "members/extra/ui/Tfm_ExtraRecordCateMgr.h"

#include "core/gui/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace quellix::test {
namespace {

// Names and ids are parallel arrays and the loop bound is written out, so a new type needs a
// change in three places. The ids skip 5, which is why they cannot be derived from the row.
PickList mgrTypes()
{
    PickList types;
    const char *names[] = {"短文字", "数字", "日期", "长文字", "复选项", "图片"};
    const int ids[] = {1, 2, 3, 4, 6, 7};
    for (int i = 0; i < 6; ++i)
        types.append(QString::fromUtf8(names[i]), ids[i]);
    return types;
}

// findChild gives null when no child has both this name and this type. The tests use the result at
// once, so a renamed widget crashes the test instead of failing an expectation.
template <typename T>
T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class ExtraRecordCateMgrTest : public ::testing::Test
{
protected:
    // Must stay declared before remote, which is built from module.svr: members are built in this
    // order and destroyed in reverse.
    CallModule module;
    ExtraRemoteCall remote{*module.svr};
    std::function<QDateTime()> now = [] { return QDateTime(QDate(2026, 12, 1), QTime(9, 30)); };
};

TEST_F(ExtraRecordCateMgrTest, ACategoryWithACheckListFieldIsMadeAndSavedThroughTheWindows)
{
    Tfm_ExtraRecordCateMgr form(remote, 2, now, mgrTypes());
    form.Init(0);
    EXPECT_EQ(child<QComboBox>(form, "ComboBox_CateSet")->count(), 0);
    child<QLineEdit>(form, "Edit_NewCateName")->setText(QStringLiteral("护理记录"));
    child<QPushButton>(form, "Btn_NewCate")->click();
    EXPECT_EQ(child<QComboBox>(form, "ComboBox_CateSet")->currentText(), QStringLiteral("001:护理记录"));
    // The choice of category is locked while the new one is unsaved; the save further down unlocks
    // it.
    EXPECT_FALSE(child<QComboBox>(form, "ComboBox_CateSet")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(form, "Btn_SaveCate")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(form, "Check_IsGlobal")->isEnabled());

    // A check list of "A" and "B"; "B" deleted and "C" added takes key 3.
    MessageService::Script script;
    // Registered before the click on Btn_NewField, because that click does not return until the
    // modal dialog closes. The handler therefore has to end by pressing a button that closes it.
    onNextModal<Tfm_ExtraRecordCateFieldInput>([&](Tfm_ExtraRecordCateFieldInput *dialog) {
        auto *name = child<QLineEdit>(*dialog, "Edit_Name");
        name->setText(QStringLiteral("部位"));
        // setText does not emit textEdited, which Qt keeps for typing, so the signal is sent by
        // hand to make the label follow the name.
        emit name->textEdited(name->text());
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit_Label")->text(), QStringLiteral("部位"));
        auto *type = child<QComboBox>(*dialog, "Combo_Type");
        type->setCurrentIndex(type->findData(6));
        // Likewise, setCurrentIndex does not emit activated; without this line the dialog would
        // not see a choice made by the user.
        emit type->activated(type->currentIndex());
        EXPECT_FALSE(child<QRadioButton>(*dialog, "Radio_Source1")->isVisibleTo(dialog));
        for (const QString &item : {QStringLiteral("A"), QStringLiteral("B")}) {
            child<QLineEdit>(*dialog, "Edit_NewItem")->setText(item);
            child<QPushButton>(*dialog, "Btn_AddItem")->click();
        }
        // A second "A" is refused with the message checked after the dialog closes. The list keeps
        // its two rows, so row 1 below is still "B".
        child<QLineEdit>(*dialog, "Edit_NewItem")->setText(QStringLiteral("A"));
        child<QPushButton>(*dialog, "Btn_AddItem")->click();
        child<QListWidget>(*dialog, "List_Items")->setCurrentRow(1);
        child<QPushButton>(*dialog, "Btn_DeleteItem")->click();
        child<QLineEdit>(*dialog, "Edit_NewItem")->setText(QStringLiteral("C"));
        child<QPushButton>(*dialog, "Btn_AddItem")->click();
        shot(*dialog, "extra_record_field");
        child<QPushButton>(*dialog, "Btn_Save")->click();
    });
    child<QPushButton>(form, "Btn_NewField")->click();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().text, QStringLiteral("相同的项目已经存在"));
    auto *grid = child<QTableWidget>(form, "Grid_Fields");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("部位"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("复选项"));
    // "C" gets key 3 and not the freed 2. Records store the ticked keys, so reusing 2 would turn
    // an old tick on "B" into one on "C".
    EXPECT_EQ(form.Store().Fields().asString(QStringLiteral("vhrItems")), QStringLiteral("1,A&3,C"));

    // Queued ahead of the click, so that a question asked during the save finds its answer
    // waiting.
    script.answer(MessageService::Answer::Yes);
    child<QPushButton>(form, "Btn_SaveCate")->click();
    EXPECT_FALSE(form.Store().Modified());
    EXPECT_GT(form.Store().Fields().asInteger(QStringLiteral("intID")), 0);
    EXPECT_TRUE(child<QComboBox>(form, "ComboBox_CateSet")->isEnabled());
    form.show();
    QApplication::processEvents();
    shot(form, "extra_record_cate_mgr");

    // The field dialog reopens on the stored items.
    onNextModal<Tfm_ExtraRecordCateFieldInput>([&](Tfm_ExtraRecordCateFieldInput *dialog) {
        auto *items = child<QListWidget>(*dialog, "List_Items");
        EXPECT_EQ(items->count(), 2);
        EXPECT_EQ(items->item(1)->text(), QStringLiteral("C"));
        // The type of a field that is already stored can no longer be changed.
        EXPECT_FALSE(child<QComboBox>(*dialog, "Combo_Type")->isEnabled());
        child<QPushButton>(*dialog, "Btn_Cancel")->click();
    });
    child<QPushButton>(form, "Btn_EditField")->click();
    EXPECT_FALSE(form.Store().Modified());
}

TEST_F(ExtraRecordCateMgrTest, OnABranchTheChainWideMarkStaysDisabled)
{
    // Naming a head shop for shop1 makes this shop a branch. It has to be in the server's store
    // before the form loads.
    module.main->store().setValue(QStringLiteral("Shop.shop1.HeadShop"), QStringLiteral("head"));
    Tfm_ExtraRecordCateMgr form(remote, 1, now, mgrTypes());
    form.Init(0);
    child<QLineEdit>(form, "Edit_NewCateName")->setText(QStringLiteral("店务"));
    child<QPushButton>(form, "Btn_NewCate")->click();
    EXPECT_FALSE(form.Store().IsHeadShop());
    // The name can be edited, so a category is open and the disabled mark below comes from the
    // branch, not from an empty form.
    EXPECT_TRUE(child<QLineEdit>(form, "Edit_Name")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(form, "Check_IsGlobal")->isEnabled());
}

} // namespace quellix::test
