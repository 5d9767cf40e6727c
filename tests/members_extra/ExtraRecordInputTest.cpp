// The record editor is laid out from a category's fields by its pixel rules,
// and the pictures replaced or abandoned during an edit leave the store when
// it closes.
#include "tests/testmain/FormDriving.h"
#include "tests/members/ImageStoreFixture.h"

#include "members/extra/ui/Tfm_ExtraRecordInput.h"

#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "members/Tdm_ImageOperate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quellix::test {

class ExtraRecordInputTest : public ImageStore
{
protected:
    MemTable record;

    void SetUp() override
    {
        ImageStore::SetUp();
        if (HasFatalFailure())
            return;
        initLocalOnly();
        for (const auto &[name, type] : {std::pair{"intID", FieldType::Integer}, {"dtmCreateTime", FieldType::DateTime},
                                         {"F1", FieldType::String}, {"F2", FieldType::Float}, {"F3", FieldType::String},
                                         {"F4", FieldType::String}, {"F5", FieldType::String}}) {
            record.addField(QString::fromLatin1(name), type);
        }
        record.open();
        record.append();
        record.setValue(QStringLiteral("dtmCreateTime"), QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
        record.post();
    }
    // Two columns, 400 x 300: a short text, a number with a unit, a long
    // text, a picture and a check list.
    void build(Tfm_ExtraRecordInput &form)
    {
        form.Init(record, 400, 300, 2);
        form.BuildEditors(1, 1, 0, 0, QString(), QString(), QStringLiteral("F1"), QStringLiteral("肤质"));
        form.BuildEditors(2, 2, 0, 0, QString(), QStringLiteral("元"), QStringLiteral("F2"), QStringLiteral("消费金额"));
        form.BuildEditors(3, 4, 0, 0, QString(), QString(), QStringLiteral("F3"), QStringLiteral("备注说明与建议"));
        form.BuildEditors(4, 7, 90, 120, QString(), QString(), QStringLiteral("F4"), QStringLiteral("照片"));
        form.BuildEditors(5, 6, 0, 0, QStringLiteral("1,A&2,B&3,C"), QString(), QStringLiteral("F5"), QStringLiteral("项目"));
    }
    QString picture(const QColor &color)
    {
        QImage png(200, 150, QImage::Format_ARGB32);
        png.fill(color);
        const QString file = dir.path() + QStringLiteral("/%1.png").arg(color.name().mid(1));
        png.save(file);
        return images->SaveImageFile(file, 120, 90);
    }
    bool stored(const QString &name) const
    {
        return QFile::exists(local + QLatin1Char('/') + name);
    }
    // Opens the current record, runs `work` in the open window, then closes it
    // with the save button or the cancel button.
    bool open(Tfm_ExtraRecordInput &form, const std::function<void(Tfm_ExtraRecordInput &)> &work, bool save)
    {
        onNextModal<Tfm_ExtraRecordInput>([&, save](Tfm_ExtraRecordInput *shown) {
            work(*shown);
            shown->findChild<QPushButton *>(save ? QStringLiteral("Btn_Save") : QStringLiteral("Btn_Cancel"))->click();
        });
        return form.ShowRecord(true);
    }
};

TEST_F(ExtraRecordInputTest, EditorsFollowThePixelRules)
{
    Tfm_ExtraRecordInput form(images.get(), {});
    build(form);
    EXPECT_EQ(form.ScrollBox()->size(), QSize(400, 300));
    const auto geometry = [&](const char *name) {
        return form.findChild<QWidget *>(QString::fromLatin1(name))->geometry();
    };
    // Column width (400 - 12) div 2 = 194; the short text fills the first column.
    EXPECT_EQ(geometry("Label_F1").topLeft(), QPoint(10, 13));
    EXPECT_EQ(geometry("Editor_F1"), QRect(80, 10, 102, 24));
    // The number starts the second column: (400 - 16) * 1 div 2 + 10 = 202.
    EXPECT_EQ(geometry("Editor_F2"), QRect(272, 10, 60, 24));
    // The long text opens the next row and takes the rest of it.
    EXPECT_EQ(geometry("Editor_F3"), QRect(80, 34, 294, 44));
    // The row after it starts empty; the picture is its bar and its box.
    EXPECT_EQ(geometry("Editor_F4"), QRect(80, 82, 122, 22));
    EXPECT_EQ(form.ImageFields().first().image->parentWidget()->geometry(), QRect(80, 105, 122, 92));
    // The check list goes beside the picture, in the second column.
    EXPECT_EQ(geometry("Editor_F5"), QRect(272, 82, 102, 44));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Label_F3"))->text(), QStringLiteral("备注说明与"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Label_F4"))->text(), QStringLiteral("      照片"));
    const QList<QToolButton *> buttons = form.findChild<QWidget *>(QStringLiteral("Editor_F4"))->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->geometry(), QRect(5, 2, 32, 18));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("清除"));
    // The buttons sit centred 30 apart: (400 - 150 - 30) div 2 = 110.
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("Btn_Save"))->x(), 110);
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->x(), 215);

    form.show();
    QApplication::processEvents();
    shot(form, "extra_record_input");
}

TEST_F(ExtraRecordInputTest, ANumberWithAUnitTakesTheColumnsItNeeds)
{
    // Three columns of (400 - 12) div 3 = 129: label, editor and unit make
    // 60 + 60 + 5 + the unit's width, more than one column, so two.
    Tfm_ExtraRecordInput form(images.get(), {});
    form.Init(record, 400, 300, 3);
    form.BuildEditors(2, 2, 0, 0, QString(), QStringLiteral("元"), QStringLiteral("F2"), QStringLiteral("金额"));
    form.BuildEditors(1, 1, 0, 0, QString(), QString(), QStringLiteral("F1"), QStringLiteral("甲"));
    form.BuildEditors(5, 1, 0, 0, QString(), QStringLiteral("公斤每平方米"), QStringLiteral("F5"), QStringLiteral("乙"));
    form.BuildEditors(3, 1, 0, 0, QString(), QString(), QStringLiteral("F3"), QStringLiteral("丙"));
    const auto at = [&](const char *name) { return form.findChild<QWidget *>(QString::fromLatin1(name))->geometry().topLeft(); };
    EXPECT_EQ(at("Editor_F2"), QPoint(80, 10));
    // The third column: (400 - 16) * 2 div 3 + 10 + 70.
    EXPECT_EQ(at("Editor_F1"), QPoint(336, 10));
    // A short text of 38 with a wide unit takes two columns as well.
    EXPECT_EQ(at("Editor_F5"), QPoint(80, 34));
    EXPECT_EQ(at("Editor_F3"), QPoint(336, 34));
}

TEST_F(ExtraRecordInputTest, PicturesReplacedOnSaveOrAbandonedOnCancelAreDeleted)
{
    const QString a = picture(Qt::red);
    const QString b = picture(Qt::green);
    const QString c = picture(Qt::blue);
    record.edit();
    record.setValue(QStringLiteral("F4"), a);
    record.post();
    Tfm_ExtraRecordInput form(images.get(), {});
    build(form);

    // Loading B and cancelling: B goes, A stays.
    form.ChooseFile = [&](QWidget *) { return dir.path() + QStringLiteral("/00ff00.png"); };
    QString loaded;
    EXPECT_FALSE(open(form, [&](Tfm_ExtraRecordInput &f) {
        f.LoadPictureFile(0);
        loaded = record.asString(QStringLiteral("F4"));
    }, false));
    EXPECT_FALSE(loaded.isEmpty());
    EXPECT_NE(loaded, a);
    EXPECT_FALSE(stored(loaded));
    EXPECT_TRUE(stored(a));
    EXPECT_EQ(record.asString(QStringLiteral("F4")), a);

    // Loading twice and saving: A and the first load go, the last one stays.
    QStringList names;
    EXPECT_TRUE(open(form, [&](Tfm_ExtraRecordInput &f) {
        f.LoadPictureFile(0);
        names << record.asString(QStringLiteral("F4"));
        f.LoadPictureFile(0);
        names << record.asString(QStringLiteral("F4"));
    }, true));
    ASSERT_EQ(names.size(), 2);
    EXPECT_FALSE(stored(a));
    EXPECT_FALSE(stored(names[0]));
    EXPECT_TRUE(stored(names[1]));
    EXPECT_EQ(record.asString(QStringLiteral("F4")), names[1]);

    // Clearing and saving: the value is empty and the picture goes.
    EXPECT_TRUE(open(form, [&](Tfm_ExtraRecordInput &f) { f.ClearPicture(0); }, true));
    EXPECT_TRUE(record.asString(QStringLiteral("F4")).isEmpty());
    EXPECT_FALSE(stored(names[1]));
    EXPECT_TRUE(stored(b));
    EXPECT_TRUE(stored(c));
}

TEST_F(ExtraRecordInputTest, TickedKeysAreStoredInListOrder)
{
    Tfm_ExtraRecordInput form(images.get(), {});
    build(form);
    EXPECT_TRUE(open(form, [&](Tfm_ExtraRecordInput &) {
        auto *list = form.findChild<QListWidget *>(QStringLiteral("Editor_F5"));
        list->item(2)->setCheckState(Qt::Checked);
        list->item(0)->setCheckState(Qt::Checked);
    }, true));
    EXPECT_EQ(record.asString(QStringLiteral("F5")), QStringLiteral(",1,3,"));
}

TEST_F(ExtraRecordInputTest, SavingWithoutTheRightIsRefusedAndTheCloseQuestionIsAsked)
{
    Tfm_ExtraRecordInput form(images.get(), {});
    build(form);
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok).answer(MessageService::Answer::No);
    onNextModal<Tfm_ExtraRecordInput>([&](Tfm_ExtraRecordInput *shown) {
        QTest::keyClicks(shown->findChild<QLineEdit *>(QStringLiteral("Editor_F1")), QStringLiteral("x"));
        EXPECT_TRUE(shown->findChild<QPushButton *>(QStringLiteral("Btn_Save"))->isEnabled());
        shown->Btn_SaveClick();
        EXPECT_TRUE(shown->isVisible());
        // Closing the window while the record is changed asks first.
        shown->close();
    });
    EXPECT_FALSE(form.ShowRecord(false));
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown().at(0).text, QStringLiteral("当前操作者没有该操作权限"));
    EXPECT_EQ(script.shown().at(1).text, QStringLiteral("记录已被修改过是是否在关闭前进行保存 ?"));
    EXPECT_FALSE(record.isEditing());
    EXPECT_TRUE(record.asString(QStringLiteral("F1")).isEmpty());
}

} // namespace quellix::test

namespace quellix::test {

// A record that has no creation time yet shows an empty time, not the zero date.
TEST_F(ExtraRecordInputTest, ARecordWithoutACreationTimeShowsItEmpty)
{
    Tfm_ExtraRecordInput form(images.get(), {});
    build(form);
    const auto shownTime = [&] {
        QString text = QStringLiteral("not shown");
        open(form, [&](Tfm_ExtraRecordInput &shown) {
            text = shown.findChild<QLineEdit *>(QStringLiteral("Edit_CreateTime"))->text();
        }, false);
        return text;
    };
    EXPECT_EQ(shownTime(), QStringLiteral("2026-12-01 09:30"));
    for (const QVariant &empty : {QVariant(), QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))}) {
        record.edit();
        record.setValue(QStringLiteral("dtmCreateTime"), empty);
        record.post();
        EXPECT_EQ(shownTime(), QString());
    }
}

} // namespace quellix::test
