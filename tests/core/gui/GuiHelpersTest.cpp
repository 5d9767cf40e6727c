/*
 * Checks the desktop helpers: the wait panel, combo and grid filling, check lists, tree node data,
 * error display, message boxes, font texts and image scaling. Widget tests need a running
 * QApplication. The wait panel and its WaitText are static and shared by the whole process, so
 * those tests close the panel first and clear the text at the end. Tests that raise messages keep
 * a MessageService::Script in scope, which supplies the answers and records what would have been
 * shown. The image tests work on tiny pictures whose expected pixels can be worked out by hand.
 */
#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/gui/SilentAbort.h"
#include "core/gui/TDMSysGui.h"
#include "core/gui/TfrmWaiting.h"
#include "core/gui/Tvx_CtlTools.h"
#include "core/gui/Tvx_FontTools.h"
#include "core/common/Tvx_ImageTools.h"
#include "core/gui/UPublicKWGui.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

using namespace quellix;

namespace {

// An in-memory SQLite database that lasts as long as the object. The name goes into Qt's global
// connection registry, so two that live at the same time need different names.
struct Db
{
    explicit Db(const char *name) : m_name(name)
    {
        db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(":memory:");
        db.open();
        QSqlQuery q(db);
        q.exec("create table t (intID integer, vhrName text, bitDefault integer)");
        // Rows 5 and 9 share a text to force a distinguishing key, row 4 holds only blanks, and
        // the ids are out of order so that queries must sort for themselves.
        q.exec("insert into t values (5, '剪发', 0), (9, '剪发', 1), (3, '洗发', 0), (4, '  ', 1)");
    }
    ~Db()
    {
        db.close();
        // The handle is dropped first, because removeDatabase warns about a connection that is
        // still in use. Queries on it must be gone before this object is.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QString m_name;
    QSqlDatabase db;
};

// Counts only visible panels, so one that is closed but not yet deleted does not disturb the
// result.
int waitForms()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmWaiting *>(w) && w->isVisible())
            ++n;
    return n;
}

} // namespace

TEST(WaitForm, ShowingTwiceLeavesOneAndCloseIsSafe)
{
    // Closes a panel that another test may have left up; closing when there is none does nothing.
    TDMSysGui::CloseWaitForm();
    TDMSysGui::ShowWaitFormText(QString());
    // A null text falls back to the standard wait message.
    EXPECT_EQ(TDMSysGui::WaitForm()->infoText(), QStringLiteral("正在处理,请稍等... ..."));
    TDMSysGui::ShowWaitFormText(QStringLiteral("正在上传数据"));
    EXPECT_EQ(waitForms(), 1);
    EXPECT_EQ(TDMSysGui::WaitForm()->infoText(), QStringLiteral("正在上传数据"));
    TDMSysGui::ShowWaitForm(); // keeps the last text
    EXPECT_EQ(TDMSysGui::WaitForm()->infoText(), QStringLiteral("正在上传数据"));
    TDMSysGui::CloseWaitForm();
    EXPECT_EQ(waitForms(), 0);
    TDMSysGui::CloseWaitForm();
    // WaitText outlives the panel and would otherwise turn up in the next test that shows one.
    TDMSysGui::WaitText.clear();
}

TEST(WaitForm, ProgressShowsTheStepAndHowFarItIsOnTheShownPanel)
{
    TDMSysGui::CloseWaitForm();
    // Without a panel up, one is shown with the wait text.
    TDMSysGui::ShowWaitProgress(QStringLiteral("正在重置库存批次..."), 0, 0);
    ASSERT_NE(TDMSysGui::WaitForm(), nullptr);
    TfrmWaiting *form = TDMSysGui::WaitForm();
    EXPECT_EQ(form->stepText(), QStringLiteral("正在重置库存批次..."));
    // A total of 0 stands for a step whose length is not known; the step text is shown all the
    // same.
    EXPECT_EQ(form->progressTotal(), 0);
    TDMSysGui::ShowWaitFormText(QStringLiteral("正在转换库存数据"));
    TDMSysGui::ShowWaitProgress(QStringLiteral("正在汇总商品库存..."), 40, 250);
    // More done than the total is cut to it: 300 of 250 is kept as 250 of 250.
    TDMSysGui::ShowWaitProgress(QStringLiteral("正在汇总商品库存..."), 300, 250);
    EXPECT_EQ(waitForms(), 1);
    // Fetched again because showing a new wait text may have put up another form, which would
    // leave the old pointer dangling.
    form = TDMSysGui::WaitForm();
    // Progress calls change the step line and leave the main text alone.
    EXPECT_EQ(form->infoText(), QStringLiteral("正在转换库存数据"));
    EXPECT_EQ(form->stepText(), QStringLiteral("正在汇总商品库存..."));
    EXPECT_EQ(form->progressDone(), 250);
    EXPECT_EQ(form->progressTotal(), 250);
    // The label is found by its object name, so renaming it in the form breaks this lookup.
    const QLabel *step = form->findChild<QLabel *>(QStringLiteral("LblStep"));
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->isVisible());
    TDMSysGui::CloseWaitForm();
    EXPECT_EQ(waitForms(), 0);
    TDMSysGui::WaitText.clear();
}

// A picture of the panel as the shop sees it during a long conversion,
// written when QUELLIX_SHOT_DIR names a folder (run under Xvfb to look at it).
TEST(WaitForm, ProgressPicture)
{
    if (qEnvironmentVariableIsEmpty("QUELLIX_SHOT_DIR"))
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    // A plain window behind the panel, so that a grab of the screen shows it over something.
    QWidget back;
    back.resize(1024, 768);
    back.show();
    TDMSysGui::ShowWaitFormText(QStringLiteral("正在转换库存数据，请稍候..."));
    TDMSysGui::ShowWaitProgress(QStringLiteral("正在按先进先出重新出库..."), 412345, 1000000);
    TfrmWaiting *form = TDMSysGui::WaitForm();
    ASSERT_NE(form, nullptr);
    // Without waiting for the window to be exposed, the picture could be taken before anything is
    // painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QScreen *screen = QGuiApplication::primaryScreen();
    QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    // Some platforms cannot grab the screen and give a null or tiny picture; the panel is then
    // rendered by itself.
    if (shot.isNull() || shot.width() < 10)
        shot = form->grab();
    shot.save(QDir(qEnvironmentVariable("QUELLIX_SHOT_DIR")).filePath(QStringLiteral("WaitProgress.png")));
    TDMSysGui::CloseWaitForm();
    TDMSysGui::WaitText.clear();
}

TEST(FillComboFromSQL, DuplicateTextsGetTheirKeyAndDefaultRowIsAnswered)
{
    Db d("fillcombo");
    QComboBox box;
    // The return value is the index of the row whose default field is set. Sorted by id, row 9
    // comes second, so it is 1.
    const int def = TDMSysGui::FillComboFromSQL(d.db, &box, "select * from t where intID in (5, 9) order by intID",
                                                "vhrName", "intID", "bitDefault");
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), QStringLiteral("剪发"));
    // Only the repeat gets its key added; the first row with a text keeps it bare.
    EXPECT_EQ(box.itemText(1), QStringLiteral("剪发(9)"));
    EXPECT_EQ(box.itemData(1).toString(), "9");
    EXPECT_EQ(def, 1);
    EXPECT_EQ(TDMSysGui::FillComboFromSQL(d.db, &box, "select * from t where intID = 0", "vhrName"), -1);
    // A query without rows answers -1 and leaves the items of the previous fill in place.
    EXPECT_EQ(box.count(), 2);
    // Without a default field the first row is the answer. The last argument fills the "?" in the
    // query.
    EXPECT_EQ(TDMSysGui::FillComboFromSQL(d.db, &box, "select * from t where intID = ?", "vhrName", {}, {}, {3}), 0);
    EXPECT_THROW(TDMSysGui::FillComboFromSQL(d.db, &box, "select nope", "x"), Exception);
}

TEST(FillComboBoxFromSQL, BlankTextsSkippedDuplicatesKeyed)
{
    Db d("fillcombo2");
    QComboBox box;
    box.addItem("old");
    // Descending ids give 9, 5, 4, 3: 9 takes the bare text, 5 gets its key, 4 is blank and
    // dropped, 3 follows. The item "old" from before the fill is gone.
    UPublicKWGui::FillComboBoxFromSQL(d.db, &box, "select * from t order by intID desc", "vhrName", false, "intID");
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("剪发"), QStringLiteral("剪发(5)"), QStringLiteral("洗发")}));
}

TEST(CtlTools, ColumnsByFieldAndWidths)
{
    // Table, model and view are declared in this order so that they are destroyed in reverse, the
    // view before the model it shows and the model before its table.
    MemTable t;
    t.addField("intID", FieldType::Integer);
    t.addField("vhrName", FieldType::WideString);
    t.addField("vhrNote", FieldType::Memo);
    t.open();
    t.appendRecord({2, "b", "x"});
    t.appendRecord({1, "a", "y"});
    MemTableModel model(&t);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    EXPECT_EQ(Tvx_CtlTools::GetColumnIndexByField(&view, "vhrName"), 1);
    // Field names are matched with their case; no match gives -1.
    EXPECT_EQ(Tvx_CtlTools::GetColumnIndexByField(&view, "VHRNAME"), -1);
    view.setColumnWidth(0, 50);
    view.setColumnWidth(1, 60);
    view.setColumnWidth(2, 70);
    view.setColumnHidden(2, true);
    // 50 + 60 for the visible columns plus 2 more pixels; the hidden column's 70 do not count.
    EXPECT_EQ(Tvx_CtlTools::GetVisibleColumnsWidth(&view), 112);
    // The row header would take part of the width, while the expected value below gives all 400
    // pixels to the columns.
    view.verticalHeader()->hide();
    Tvx_CtlTools::StretchColumn(&view, 1, 21);
    // The column takes up what is left over: 60 + (400 - 112) = 348.
    EXPECT_EQ(view.columnWidth(1), 60 + 400 - 112);
    // The field already has a hidden column, so that one is shown and moved to the front. Its
    // logical index stays 2, which is why the sort calls below still use 0 for intID and 2 for the
    // memo.
    EXPECT_EQ(Tvx_CtlTools::AddGridColumn(&view, "vhrNote", 0), 2);
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_EQ(view.horizontalHeader()->visualIndex(2), 0);

    // Title clicks: ascending, descending, ascending again; memo never.
    UPublicKWGui::SortMemGridByTitle(&view, 0);
    EXPECT_EQ(t.valueAt(0, 0).toInt(), 1);
    UPublicKWGui::SortMemGridByTitle(&view, 0);
    EXPECT_EQ(t.valueAt(0, 0).toInt(), 2);
    UPublicKWGui::SortMemGridByTitle(&view, 0);
    EXPECT_EQ(t.valueAt(0, 0).toInt(), 1);
    UPublicKWGui::SortMemGridByTitle(&view, 2);
    // Clicking the memo title leaves the earlier ascending sort as it was.
    EXPECT_EQ(t.sort(), "intID");

    UPublicKWGui::AutoFitGridColumns(&view, 0, 0);
    EXPECT_GE(view.columnWidth(0), 40);

    const int f = Tvx_CtlTools::CreateField(t, 3, "decJob1");
    EXPECT_EQ(t.field(f).type, FieldType::Float);
}

TEST(CtlTools, CheckListsAsEnumStrings)
{
    QListWidget list;
    for (int id = 1; id <= 5; ++id) {
        auto *item = new QListWidgetItem(QString::number(id), &list);
        item->setData(Qt::UserRole, id);
        // All items start checked, so the next call must clear the ones not named as well as set
        // the one that is.
        item->setCheckState(Qt::Checked);
    }
    // Id 9 has no item and is ignored, so only 3 comes back, written with a comma on both sides.
    Tvx_CtlTools::CheckListFromEnumStr(",3,9,", &list);
    QString s;
    Tvx_CtlTools::CheckListToEnumStr(s, &list);
    EXPECT_EQ(s, ",3,");
    Tvx_CtlTools::CheckListFromEnumStr("", &list); // the empty set
    Tvx_CtlTools::CheckListToEnumStr(s, &list);
    EXPECT_EQ(s, "");
    QListWidget empty;
    Tvx_CtlTools::CheckListFromEnumStr("3,", &empty); // nothing for an empty list
    // A set without its leading comma is refused, but only when the list has items; the empty list
    // above accepts the same text.
    EXPECT_THROW(Tvx_CtlTools::CheckListFromEnumStr("3,", &list), Exception);
}

TEST(TreeNodes, DataBehindNodes)
{
    QTreeWidgetItem node;
    // A node without data and a null node both give neutral values, so callers need not test
    // first.
    EXPECT_EQ(UPublicKWGui::GetTreeNodeID(&node), 0);
    EXPECT_EQ(UPublicKWGui::GetTreeNodeStr1(nullptr), "");
    UPublicKWGui::SetTreeNodeData(&node, {7, "a", "b", 1});
    EXPECT_EQ(UPublicKWGui::GetTreeNodeID(&node), 7);
    EXPECT_EQ(UPublicKWGui::GetTreeNodeStr2(&node), "b");
    EXPECT_EQ(UPublicKWGui::GetTreeNodeKind(&node), 1);
    EXPECT_TRUE(UPublicKWGui::IsNumberKey('7'));
    EXPECT_FALSE(UPublicKWGui::IsNumberKey('a'));
}

TEST(SilentAbort, AbortIsQuietOtherFailuresAreShown)
{
    MessageService::Script script;
    // False means that the action did not finish, whatever the reason; only the message tells an
    // abort from a real failure.
    EXPECT_FALSE(SilentAbort::run([] { throw EAbort(); }));
    EXPECT_TRUE(script.shown().isEmpty());
    EXPECT_FALSE(SilentAbort::run([] { throw Exception(QStringLiteral("会员卡不存在")); }));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("会员卡不存在")});
    EXPECT_TRUE(SilentAbort::run([] {}));
    QString message;
    // Shows the error, hands its text back through the second argument and then throws EAbort.
    // SilentAbort::run passes over that quietly, so the user sees the failure only once.
    EXPECT_THROW(UPublicKWGui::ShowDatabaseError(Exception(QStringLiteral("数据库错误")), message), EAbort);
    EXPECT_EQ(message, QStringLiteral("数据库错误"));
    EXPECT_EQ(script.shown().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(script.shown().last().kind, MessageService::Kind::Information);
}

TEST(MessageService, ScriptedAnswersInOrderThenDefaults)
{
    MessageService::Script script;
    // Answers are used up in the order given. When none is left, as for "d", a question is
    // answered Yes.
    script.answer(MessageService::Answer::No).answer(MessageService::Answer::Cancel);
    EXPECT_EQ(MessageService::question("a"), MessageService::Answer::No);
    EXPECT_EQ(MessageService::question("b", "c", MessageService::Buttons::YesNoCancel), MessageService::Answer::Cancel);
    EXPECT_EQ(MessageService::question("d"), MessageService::Answer::Yes);
    EXPECT_EQ(script.shown()[1].caption, "c");
}

// A question the rule knows takes the rule's answer and leaves the scripted
// ones for the others, which are still recorded in order.
TEST(MessageService, ARuleAnswersTheQuestionsItKnowsByTheirText)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Cancel).answerBy([](const MessageService::Shown &s) -> std::optional<MessageService::Answer> {
        if (s.text.contains(QStringLiteral("启用月份")))
            return MessageService::Answer::Ok;
        // No value means that the rule does not know the question, and the scripted answers are
        // asked next.
        return std::nullopt;
    });
    EXPECT_EQ(MessageService::question(QStringLiteral("请设置启用月份"), QString(), MessageService::Buttons::OkCancel),
              MessageService::Answer::Ok);
    // The first question was settled by the rule and used up nothing, so Cancel is still waiting
    // here. By the fourth question the list is empty and Yes is the default.
    EXPECT_EQ(MessageService::question(QStringLiteral("是否保存？")), MessageService::Answer::Cancel);
    EXPECT_EQ(MessageService::question(QStringLiteral("再设置启用月份"), QString(), MessageService::Buttons::OkCancel),
              MessageService::Answer::Ok);
    EXPECT_EQ(MessageService::question(QStringLiteral("是否删除？")), MessageService::Answer::Yes);
    EXPECT_EQ(script.texts(), QStringList({QStringLiteral("请设置启用月份"), QStringLiteral("是否保存？"),
                                           QStringLiteral("再设置启用月份"), QStringLiteral("是否删除？")}));
}

TEST(FontTools, TextFormAndRoundTrip)
{
    TFontText f;
    f.name = "SimSun";
    f.bold = true;
    // The text holds charset, colour, height, name, style number, size and four style digits, of
    // which the first is bold.
    EXPECT_EQ(Tvx_FontTools::FontToStr(f), "134,-16777208,-12,SimSun,0,9,[1000]");
    TFontText g;
    g.italic = true;
    // The height -20 in the text gives way to one worked out from size 12: 12 * 96 / 72 = 16,
    // stored negative.
    Tvx_FontTools::StrToFont("1,255,-20,Arial,2,12,[1001]", g);
    EXPECT_EQ(g.charset, 1);
    EXPECT_EQ(g.color, 255);
    EXPECT_EQ(g.height, -16); // the size decides
    EXPECT_EQ(g.name, "Arial");
    // Bold and strikeout come from the two 1 digits. Italic was set beforehand and survives, so a
    // 0 digit does not take a style away.
    EXPECT_TRUE(g.bold && g.italic && g.strikeOut && !g.underline);
    TFontText plain;
    plain.name = "Sans";
    TFontText back;
    Tvx_FontTools::StrToFont(Tvx_FontTools::FontToStr(plain), back);
    // Compares the written forms, so only what the text can carry has to survive the round trip.
    EXPECT_EQ(Tvx_FontTools::FontToStr(back), Tvx_FontTools::FontToStr(plain));
    EXPECT_THROW(Tvx_FontTools::StrToFont("x,1,1,a,0,9,[0000]", back), EConvertError);
}

TEST(ImageTools, BilinearFixedPoint)
{
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(0, 0, 0));
    src.setPixel(1, 0, qRgb(200, 100, 40));
    // The target's own size decides the scale, so it must be allocated before the call.
    QImage dst(4, 1, QImage::Format_RGB32);
    Tvx_ImageTools::ScalePng(src, dst);
    // step X = (1 * 32768) / 4 = 8192: weights 0, 1/4, 1/2, 3/4 of the right pixel.
    EXPECT_EQ(qRed(dst.pixel(0, 0)), 0);
    // Red 200 * 1/4 = 50, green 100 * 1/2 = 50, blue 40 * 3/4 = 30. The step uses the source width
    // less one, so the last target pixel stops short of the full right colour.
    EXPECT_EQ(qRed(dst.pixel(1, 0)), 50);
    EXPECT_EQ(qGreen(dst.pixel(2, 0)), 50);
    EXPECT_EQ(qBlue(dst.pixel(3, 0)), 30);
    // With a single source pixel the step is 0 and there is no neighbour to blend with, so the
    // whole target takes its colour.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(9, 9, 9));
    QImage big(3, 3, QImage::Format_RGB32);
    Tvx_ImageTools::ScalePng(one, big);
    EXPECT_EQ(big.pixel(2, 2), qRgb(9, 9, 9));
}

TEST(ImageTools, ResizeModes)
{
    QImage img(200, 100, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            img.setPixel(x, y, x < 50 ? qRgb(255, 0, 0) : (x < 150 ? qRgb(0, 255, 0) : qRgb(0, 0, 255)));
    QImage cover = img;
    // Mode 2 fills the box and cuts the excess: the height already fits, so 50 columns go from
    // each side and source columns 50 to 149 remain, all green.
    Tvx_ImageTools::ResizePng(cover, 100, 100, 2);
    EXPECT_EQ(cover.size(), QSize(100, 100));
    EXPECT_EQ(cover.pixel(0, 50), qRgb(0, 255, 0));
    EXPECT_EQ(cover.pixel(99, 50), qRgb(0, 255, 0));
    QImage contain = img;
    // Mode 3 fits the whole picture in: halved to 100 x 50 and centred, it covers rows 25 to 74,
    // and the given colour fills the rest.
    Tvx_ImageTools::ResizePng(contain, 100, 100, 3, Qt::yellow);
    EXPECT_EQ(contain.pixel(50, 10), qRgb(255, 255, 0));
    EXPECT_EQ(contain.pixel(50, 30), qRgb(0, 255, 0));
    EXPECT_EQ(contain.pixel(50, 80), qRgb(255, 255, 0));
}

TEST(ImageTools, ShrinkSizesAndBlocks)
{
    // The smaller ratio wins, so the result covers the box: 1000 / 100 = 10 and 500 / 100 = 5 give
    // a fifth of the size, 200 x 100.
    EXPECT_EQ(Tvx_ImageTools::ShrinkPng(QImage(1000, 500, QImage::Format_RGB32), 100, 100).size(), QSize(200, 100));
    // Both ratios are 5.33 here and the size comes out exact; a whole factor of 5 would have left
    // 128 x 96.
    EXPECT_EQ(Tvx_ImageTools::ShrinkPng(QImage(640, 480, QImage::Format_RGB32), 120, 90).size(), QSize(120, 90));
    QImage five(5, 5, QImage::Format_RGB32);
    five.fill(qRgb(0, 0, 0));
    five.setPixel(0, 0, qRgb(40, 80, 120));
    five.setPixel(4, 4, qRgb(255, 255, 255));
    QImage out;
    Tvx_ImageTools::ShrinkPngByFactor(five, out, 2);
    // 5 / 2 rounds down to 2, so the last row and column belong to no block and the white corner
    // pixel has no effect.
    EXPECT_EQ(out.size(), QSize(2, 2));
    // Each target pixel is the mean of a 2 x 2 block: one coloured and three black pixels give 40
    // / 4, 80 / 4 and 120 / 4.
    EXPECT_EQ(out.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(out.pixel(1, 1), qRgb(0, 0, 0));
}

TEST(ImageTools, LoadByKindAndDrawUnscaled)
{
    QTemporaryDir dir;
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    img.setPixel(5, 5, qRgb(200, 0, 0));
    ASSERT_TRUE(img.save(dir.filePath("a.png")));
    // PNG data under a .gif name: the loader goes by the extension and answers a null image, even
    // though the content is readable.
    ASSERT_TRUE(img.save(dir.filePath("a.gif"), "PNG"));
    const QImage same = Tvx_ImageTools::LoadImageAsPng(dir.filePath("a.png"), 30, 20);
    EXPECT_EQ(same, img);
    EXPECT_TRUE(Tvx_ImageTools::LoadImageAsPng(dir.filePath("a.gif"), 0, 0).isNull());
    ASSERT_TRUE(img.save(dir.filePath("a.jpg")));
    // A width and height of 0 keep the picture's own size. Only the size is compared, because JPEG
    // does not preserve exact pixels.
    EXPECT_EQ(Tvx_ImageTools::LoadImageAsPng(dir.filePath("a.jpg"), 0, 0).size(), QSize(30, 20));
    QImage canvas(30, 20, QImage::Format_RGB32);
    QPainter p(&canvas);
    // The rectangle matches the picture's size, so the pixels must be copied exactly; any blending
    // would smear the single red one.
    Tvx_ImageTools::DrawPng(img, p, QRect(0, 0, 30, 20));
    // Painting has to be finished before the canvas is read.
    p.end();
    EXPECT_EQ(canvas, img);
    EXPECT_FALSE(Tvx_ImageTools::PngToJpeg(img).isEmpty());
    // A null image gives empty bytes, not an exception.
    EXPECT_TRUE(Tvx_ImageTools::PngToJpeg(QImage()).isEmpty());
}
