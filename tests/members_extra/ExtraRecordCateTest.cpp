// A category travels to the stand-in server and back through the real
// remote module: new fields take the server's ids, a deleted field is sent
// with position 0 and dropped, and the checks refuse what cannot be saved.
#include "CallFixture.h"
#include "ExtraRemoteCall.h"

#include "members/extra/ExtraRecordCateStore.h"

#include "core/tools/Exceptions.h"

namespace quellix::test {
namespace {

// Gives the message of the Exception that work raises, or an empty string if it raises none, so
// comparing with an expected message also fails when a check lets the value through. Other
// exception types pass through and fail the test.
QString raised(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class ExtraRecordCateTest : public ::testing::Test
{
protected:
    // remote is built from module.svr and store from remote, so these three must keep their order.
    CallModule module;
    ExtraRemoteCall remote{*module.svr};
    ExtraRecordCateStore store{remote, 2, [] { return QDateTime(QDate(2026, 12, 1), QTime(9, 30)); }};

    // The checks run in post(), which raises when the field is incomplete. A check list without
    // items would be refused here, so this helper suits types that need no more than a name.
    void addField(const QString &name, int type)
    {
        store.AppendField();
        store.SetFieldType(type);
        store.SetFieldName(name);
        store.Fields().post();
    }
    // Walks the table with its own cursor and leaves it on the last row. Read the current field
    // before calling this, or locate it again afterwards.
    QStringList fieldRows()
    {
        QStringList rows;
        for (int row = 0; row < store.Fields().rowCount(); ++row) {
            store.Fields().moveTo(row);
            rows << QStringLiteral("%1:%2").arg(store.Fields().asInteger(QStringLiteral("intIndex")))
                        .arg(store.Fields().asString(QStringLiteral("vhrName")));
        }
        return rows;
    }
};

TEST_F(ExtraRecordCateTest, ANewCategoryWithTwoFieldsRoundTrips)
{
    store.LoadCateSet(0);
    EXPECT_TRUE(store.Entries().isEmpty());
    // The blanks around the name are trimmed. The entry exists at once but has no id until it is
    // saved.
    store.CheckNewCateName(QStringLiteral("  皮肤档案 "));
    ASSERT_EQ(store.Entries().size(), 1);
    EXPECT_FALSE(store.Entries().first().hasId);
    EXPECT_EQ(store.Entries().first().text, QStringLiteral("001:皮肤档案"));
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(store.CateBase().asInteger(QStringLiteral("intFormWidth")), 400);
    EXPECT_TRUE(store.UpdateButtons().saveCate);
    EXPECT_FALSE(store.UpdateButtons().newCate);

    addField(QStringLiteral("肤质"), 1);
    addField(QStringLiteral("测量值"), 2);
    store.Fields().first();
    // Unsaved fields get ids counting down from -1, which keeps them distinct from each other and
    // from the positive ids the server gives out on saving.
    EXPECT_EQ(store.Fields().asInteger(QStringLiteral("intID")), -1);
    EXPECT_EQ(store.Fields().asString(QStringLiteral("vhrLabelName")), QStringLiteral("肤质"));
    // The width comes from the default for type 1, as nothing here sets it.
    EXPECT_EQ(store.Fields().asInteger(QStringLiteral("intListWidth")), 20);
    store.Fields().next();
    EXPECT_EQ(store.Fields().asInteger(QStringLiteral("intID")), -2);

    store.SaveCate(false);
    EXPECT_FALSE(store.Modified());
    // Saving clears Modified but leaves Changed set, so the two flags cannot stand in for each
    // other.
    EXPECT_TRUE(store.Changed());
    const int cateId = store.CateBase().asInteger(QStringLiteral("intID"));
    EXPECT_GT(cateId, 0);
    EXPECT_EQ(store.Entries().first().id, cateId);
    for (int row = 0; row < store.Fields().rowCount(); ++row) {
        store.Fields().moveTo(row);
        EXPECT_GT(store.Fields().asInteger(QStringLiteral("intID")), 0);
    }

    // A second store shares no memory with the first, so what it shows has come back from the
    // server. LoadCateSet returns the position of the category with the given id, here 0.
    ExtraRecordCateStore again(remote, 2, [] { return QDateTime::currentDateTime(); });
    ASSERT_EQ(again.LoadCateSet(cateId), 0);
    again.SelectCate(0);
    EXPECT_EQ(again.CateBase().asString(QStringLiteral("vhrName")), QStringLiteral("皮肤档案"));
    EXPECT_EQ(again.Fields().rowCount(), 2);
    EXPECT_TRUE(again.IsHeadShop());
    EXPECT_TRUE(again.UpdateButtons().globalCheck);
    // Member categories are not the shop's own.
    ExtraRecordCateStore shopKind(remote, 1, [] { return QDateTime::currentDateTime(); });
    shopKind.LoadCateSet(0);
    EXPECT_TRUE(shopKind.Entries().isEmpty());
}

TEST_F(ExtraRecordCateTest, ADeletedFieldIsSentWithPositionZeroAndDropped)
{
    store.LoadCateSet(0);
    store.CheckNewCateName(QStringLiteral("回访"));
    addField(QStringLiteral("一"), 1);
    addField(QStringLiteral("二"), 3);
    addField(QStringLiteral("三"), 4);
    store.SaveCate(false);
    // Deleting "二" at position 2 closes the gap: "三" moves from 3 to 2 before anything is saved.
    store.Fields().locate(QStringLiteral("intIndex"), 2);
    store.DeleteField();
    EXPECT_EQ(fieldRows(), (QStringList{QStringLiteral("1:一"), QStringLiteral("2:三")}));
    const QString document = store.CateDocument().toString(-1);
    EXPECT_TRUE(document.contains(QStringLiteral("encoding=\"GB2312\"")) || document.contains(QStringLiteral("encoding='GB2312'")));
    EXPECT_TRUE(store.Modified());
    store.SaveCate(false);
    // Reading the category again shows that the server dropped the field too, and not just the
    // local table.
    store.ReloadCate();
    EXPECT_EQ(fieldRows(), (QStringList{QStringLiteral("1:一"), QStringLiteral("2:三")}));

    store.Fields().locate(QStringLiteral("intIndex"), 2);
    // Passing true moves the field up, so "三" goes from 2 to 1 and "一" takes its place. The cursor
    // stays on the moved field, which is checked before fieldRows moves it.
    store.MoveField(true);
    EXPECT_EQ(store.Fields().asString(QStringLiteral("vhrName")), QStringLiteral("三"));
    EXPECT_EQ(fieldRows(), (QStringList{QStringLiteral("1:三"), QStringLiteral("2:一")}));
}

TEST_F(ExtraRecordCateTest, ChecksRefuseWhatCannotBeSaved)
{
    store.LoadCateSet(0);
    EXPECT_EQ(raised([&] { store.CheckNewCateName(QStringLiteral("  ")); }), QStringLiteral("尚未指定新种类的名称"));
    store.CheckNewCateName(QStringLiteral("护理"));
    store.SaveCate(false);
    EXPECT_EQ(raised([&] { store.CheckNewCateName(QStringLiteral("护理")); }), QStringLiteral("已存在同名的种类"));

    // The picture rows each step one pixel outside a single limit while the other side stays
    // valid: 119 and 401 for a width of 120 to 400, 89 and 401 for a height of 90 to 400.
    const struct
    {
        int type;
        QString name;
        QString items;
        int width;
        int height;
        QString message;
    } cases[] = {
        {1, QString(), QString(), 120, 90, QStringLiteral("字段名称不能为空")},
        {6, QStringLiteral("选项"), QString(), 120, 90, QStringLiteral("复选字段必须设置项目")},
        {7, QStringLiteral("照片"), QString(), 119, 90, QStringLiteral("图片宽度不能小于 120 像素")},
        {7, QStringLiteral("照片"), QString(), 401, 90, QStringLiteral("图片宽度不能大于 400 像素")},
        {7, QStringLiteral("照片"), QString(), 120, 89, QStringLiteral("图片高度不能小于 90 像素")},
        {7, QStringLiteral("照片"), QString(), 120, 401, QStringLiteral("图片高度不能大于 400 像素")},
    };
    for (const auto &c : cases) {
        store.AppendField();
        store.SetFieldType(c.type);
        store.SetFieldName(c.name);
        store.Fields().setValue(QStringLiteral("intImageWidth"), c.width);
        store.Fields().setValue(QStringLiteral("intImageHeight"), c.height);
        // Setting a bad value is accepted; the refusal comes at post(). The field is then still
        // being edited, so CancelField has to drop it before the next case appends its own.
        EXPECT_EQ(raised([&] { store.Fields().post(); }), c.message);
        store.CancelField();
    }
    // Cancelled new fields give their positions back.
    addField(QStringLiteral("备注"), 4);
    // Six fields were appended and cancelled above, yet this one gets position 1 and not 7.
    EXPECT_EQ(store.Fields().asInteger(QStringLiteral("intIndex")), 1);

    store.CateBase().edit();
    store.CateBase().setValue(QStringLiteral("intFormHeight"), 199);
    // A form height one below the minimum is refused when the category is saved, not when the
    // value is set.
    EXPECT_EQ(raised([&] { store.SaveCate(false); }), QStringLiteral("编辑窗口的高度不能小于 200"));
}

TEST_F(ExtraRecordCateTest, DeletingACategoryLeavesTheOthers)
{
    store.LoadCateSet(0);
    store.CheckNewCateName(QStringLiteral("甲"));
    // Passing true marks the category as global, which the list shows by the ending "(公)".
    store.SaveCate(true);
    EXPECT_EQ(store.CateBase().asInteger(QStringLiteral("intIsGlobal")), 1);
    store.CheckNewCateName(QStringLiteral("乙"));
    store.SaveCate(false);
    store.LoadCateSet(store.CateBase().asInteger(QStringLiteral("intID")));
    ASSERT_EQ(store.Entries().size(), 2);
    EXPECT_TRUE(store.Entries().at(0).text.endsWith(QStringLiteral("甲(公)")));
    // "乙" is the current category, so it is the one removed, and the selection falls back to "甲".
    store.DeleteCate();
    ASSERT_EQ(store.Entries().size(), 1);
    EXPECT_EQ(store.Selected(), 0);
    EXPECT_EQ(store.CateBase().asString(QStringLiteral("vhrName")), QStringLiteral("甲"));
    // No category has id 0, so the result is -1, but the list is loaded all the same.
    EXPECT_EQ(store.LoadCateSet(0), -1);
    EXPECT_EQ(store.Entries().size(), 1);
}

} // namespace quellix::test
