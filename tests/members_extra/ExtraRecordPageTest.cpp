// Records of one member in one category, 25 to a page, stored on the
// stand-in server as the editor posts them; the record document groups the
// values by kind in position order.
#include "CallFixture.h"
#include "ExtraRemoteCall.h"

#include "members/extra/ExtraRecordCateStore.h"
#include "members/extra/ExtraRecordPageStore.h"

#include "core/tools/Exceptions.h"

namespace quellix::test {
namespace {

// Passed to the stores as their clock, so what they take from the time does not depend on the day
// the test runs.
QDateTime pinned()
{
    return QDateTime(QDate(2026, 12, 1), QTime(9, 30));
}

} // namespace

class ExtraRecordPageTest : public ::testing::Test
{
protected:
    CallModule module;
    ExtraRemoteCall remote{*module.svr};

    // A member category "回访" of a short text, a number, a picture and a date.
    int cate(bool withFields = true)
    {
        ExtraRecordCateStore store(remote, 2, pinned);
        store.LoadCateSet(0);
        store.CheckNewCateName(withFields ? QStringLiteral("回访") : QStringLiteral("空"));
        // The tests index Fields() in this order: f[0] text, f[1] number, f[2] picture, f[3] date.
        const struct
        {
            const char *name;
            int type;
        } fields[] = {{"结果", 1}, {"金额", 2}, {"照片", 7}, {"日期", 3}};
        for (const auto &f : fields) {
            if (!withFields)
                break;
            store.AppendField();
            store.SetFieldType(f.type);
            store.SetFieldName(QString::fromUtf8(f.name));
            store.Fields().post();
        }
        store.SaveCate(false);
        // Read after SaveCate. LoadCateSet takes this ID to find the category again.
        return store.CateBase().asInteger(QStringLiteral("intID"));
    }
    // Follows the editor's order for each record: append, set the value, post the row, then report
    // it with RecordAppended. The texts count from first + 1, so addRecords(page, 1, 25) adds
    // "r26".
    void addRecords(ExtraRecordPageStore &page, int count, int first = 0)
    {
        for (int i = first; i < first + count; ++i) {
            page.AppendRecord();
            page.Record().setValue(page.Fields().first().valueField(), QStringLiteral("r%1").arg(i + 1));
            page.Record().post();
            page.RecordAppended();
        }
    }
};

TEST_F(ExtraRecordPageTest, TheTwentySixthRecordOpensTheSecondPage)
{
    const int cateId = cate();
    ExtraRecordPageStore page(remote, 2, 77, pinned);
    page.LoadCateSet(cateId);
    // LoadCateSet only settles which category is selected; SelectCate is what opens its fields and
    // records.
    page.SelectCate(page.Selected());
    ASSERT_EQ(page.Fields().size(), 4);
    addRecords(page, 25);
    // Exactly 25 records still fill a single page, so the page text must not yet count a second
    // one.
    page.LoadPage();
    EXPECT_EQ(page.UpdateControls().pageText, QStringLiteral("1/1"));
    EXPECT_EQ(page.Record().rowCount(), 25);
    // No LoadPage follows here. RecordAppended itself has to move to the page of the new record,
    // which then holds one row.
    addRecords(page, 1, 25);
    EXPECT_EQ(page.UpdateControls().pageText, QStringLiteral("2/2"));
    EXPECT_EQ(page.Record().rowCount(), 1);
    EXPECT_EQ(page.Record().asString(page.Fields().first().valueField()), QStringLiteral("r26"));
    EXPECT_TRUE(page.UpdateControls().firstPrior);
    EXPECT_FALSE(page.UpdateControls().nextLast);

    // Deleting the only record of the last page moves back a page.
    page.DeleteRecord();
    // Page() counts from 0 while the page text counts from 1, so page 0 reads "1/1".
    EXPECT_EQ(page.Page(), 0);
    EXPECT_EQ(page.UpdateControls().pageText, QStringLiteral("1/1"));
    EXPECT_EQ(page.UpdateControls().countText, QStringLiteral("25"));
    // Another owner has none.
    ExtraRecordPageStore other(remote, 2, 78, pinned);
    other.LoadCateSet(cateId);
    other.SelectCate(other.Selected());
    EXPECT_EQ(other.RecordCount(), 0);
}

TEST_F(ExtraRecordPageTest, ValuesAndPicturesComeBackAndDeletingNamesThePictures)
{
    const int cateId = cate();
    ExtraRecordPageStore page(remote, 2, 77, pinned);
    page.LoadCateSet(cateId);
    page.SelectCate(page.Selected());
    page.AppendRecord();
    const auto &f = page.Fields();
    // The comma, the blank and the ampersand check that the value survives the XML document and
    // the way back from the server.
    page.Record().setValue(f[0].valueField(), QStringLiteral("满意, & 好"));
    page.Record().setValue(f[1].valueField(), 12.5);
    page.Record().setValue(f[2].valueField(), QStringLiteral("pic01.jpg"));
    page.Record().setValue(f[3].valueField(), QDateTime(QDate(2026, 11, 30), QTime(0, 0)));
    // The document is taken before the row is posted, so it has to be built from the values still
    // being edited.
    const QDomElement root = page.RecordDocument().documentElement();
    QStringList groups;
    for (QDomElement g = root.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
        groups << QStringLiteral("%1:%2").arg(g.tagName()).arg(g.elementsByTagName(QStringLiteral("Record")).size());
    // The picture name travels as a short string beside the text, hence 2 in that group. A kind
    // without values keeps its empty group.
    EXPECT_EQ(groups, (QStringList{QStringLiteral("FShortString:2"), QStringLiteral("FNumber:1"), QStringLiteral("FDateTime:1"),
                                   QStringLiteral("FLongString:0")}));
    // A date at midnight is written without its time part.
    EXPECT_EQ(root.firstChildElement(QStringLiteral("FDateTime")).firstChildElement().attribute(QStringLiteral("Value")),
              QStringLiteral("2026-11-30"));
    page.Record().post();
    page.RecordAppended();
    // RecordAppended puts the stored record's ID into the row, so it can be deleted without a
    // reload.
    EXPECT_GT(page.Record().asInteger(QStringLiteral("intID")), 0);

    page.LoadPage();
    ASSERT_EQ(page.Record().rowCount(), 1);
    EXPECT_EQ(page.Record().asString(f[0].valueField()), QStringLiteral("满意, & 好"));
    EXPECT_DOUBLE_EQ(page.Record().asFloat(f[1].valueField()), 12.5);
    EXPECT_EQ(page.Record().asDateTime(f[3].valueField()).date(), QDate(2026, 11, 30));
    // Deleting hands back the picture names the record held, so the caller knows which pictures
    // belonged to it.
    EXPECT_EQ(page.DeleteRecord(), QStringList{QStringLiteral("pic01.jpg")});
    EXPECT_EQ(page.RecordCount(), 0);
}

// An unset number gives an empty text and not "0". A date shows its time only when that is not
// midnight: 08:05:01 is kept, 00:00 is dropped. The value of type 6 passes through with its outer
// commas.
TEST_F(ExtraRecordPageTest, ValueTexts)
{
    const struct
    {
        int type;
        QVariant value;
        QString text;
    } cases[] = {
        {2, 1234.5, QStringLiteral("1234.5")},
        {2, QVariant(), QString()},
        {3, QDateTime(QDate(2026, 1, 2), QTime(0, 0)), QStringLiteral("2026-01-02")},
        {3, QDateTime(QDate(2026, 1, 2), QTime(8, 5, 1)), QStringLiteral("2026-01-02 08:05:01")},
        {6, QStringLiteral(",1,3,"), QStringLiteral(",1,3,")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtraRecordPageStore::ValueText(c.type, c.value), c.text) << c.type;
}

TEST_F(ExtraRecordPageTest, AStartCategoryThatIsGoneSelectsNoneAndACategoryWithoutFieldsTakesNoRecord)
{
    cate(false);
    ExtraRecordPageStore page(remote, 2, 77, pinned);
    // No category has this ID, so the selection is -1. SelectCate must accept that and leave an
    // empty record set.
    page.LoadCateSet(9999);
    EXPECT_EQ(page.Selected(), -1);
    page.SelectCate(page.Selected());
    EXPECT_EQ(page.Record().rowCount(), 0);
    try {
        // Must throw. The message is compared as well, so another Exception raised on the way does
        // not pass for this refusal.
        page.AppendRecord();
        ADD_FAILURE() << "a category without fields took a record";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("该附属记录种类尚未定义有效的字段"));
    }
    // 0 asks for no particular category and selects the first one, unlike an ID that is not found.
    page.LoadCateSet(0);
    EXPECT_EQ(page.Selected(), 0);
}

} // namespace quellix::test
