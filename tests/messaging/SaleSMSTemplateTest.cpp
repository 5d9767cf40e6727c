/*
 * Checks how sale SMS text is converted between its stored form, with arguments such as %3:s, and
 * the form shown for editing, with placeholders such as [4]. Two tables drive the static
 * conversions, one for each direction. The editor tests then run the dialog over a Store whose
 * functions read and write the fixture's own string, through saving, reopening, cancelling, the
 * length limit and a save that throws.
 */
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "messaging/ui/TfrmSaleSMSContentEdit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quellix::test {

struct FormCase
{
    const char *edit;
    const char *stored;
};

class SaleSMSForms : public ::testing::TestWithParam<FormCase>
{
};

TEST_P(SaleSMSForms, PlaceholdersAndArgumentsSwapBothWays)
{
    const FormCase c = GetParam();
    EXPECT_EQ(TfrmSaleSMSContentEdit::ToStoredForm(QString::fromUtf8(c.edit)), QString::fromUtf8(c.stored));
}

// The stored number is one less than the placeholder's, so [4] becomes %3:s. Only 1 to 7 are
// converted; [8], [0] and the unclosed [1 stay as typed.
INSTANTIATE_TEST_SUITE_P(
    Table, SaleSMSForms,
    ::testing::Values(FormCase{"[4]你好,卡号[5]", "%3:s你好,卡号%4:s"},
                      FormCase{"没有占位符的文字", "没有占位符的文字"},
                      FormCase{"[1][2][3][4][5][6][7]", "%0:s%1:s%2:s%3:s%4:s%5:s%6:s"},
                      FormCase{"[2]和[2]", "%1:s和%1:s"},
                      FormCase{"[8] [0] [1", "[8] [0] [1"}));

struct EditCase
{
    const char *stored;
    const char *edit;
};

class SaleSMSEditForms : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(SaleSMSEditForms, StoredTextShowsWithPlaceholders)
{
    const EditCase c = GetParam();
    EXPECT_EQ(TfrmSaleSMSContentEdit::ToEditForm(QString::fromUtf8(c.stored)), QString::fromUtf8(c.edit));
}

// A capital S is accepted too. %7:s would be placeholder 8, which does not exist, so it stays as
// text, like the bare %s.
INSTANTIATE_TEST_SUITE_P(
    Table, SaleSMSEditForms,
    ::testing::Values(EditCase{"%3:S你好", "[4]你好"}, EditCase{"%3:s你好,你的会员卡%4:s本次扣款%1:s,剩余%2:s,%0:s %5:s",
                                                           "[4]你好,你的会员卡[5]本次扣款[2],剩余[3],[1] [6]"},
                      EditCase{"%7:s %s", "%7:s %s"}, EditCase{"%6:s分", "[7]分"}));

class SaleSMSEditor : public ::testing::Test
{
protected:
    // Both functions work on the fixture's string, so a second dialog reads what the first one
    // saved.
    TfrmSaleSMSContentEdit::Store store()
    {
        return {[this] { return stored; }, [this](const QString &text) {
                    stored = text;
                    ++saves;
                }};
    }
    QString stored = QStringLiteral("%3:s你好,卡号%4:s");
    int saves = 0;
};

TEST_F(SaleSMSEditor, SavedPlaceholdersComeBackOnReopening)
{
    {
        TfrmSaleSMSContentEdit form(store());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("收银短信内容编辑"));
        EXPECT_EQ(form.Memo()->toPlainText(), QStringLiteral("[4]你好,卡号[5]"));
        form.Memo()->moveCursor(QTextCursor::End);
        // The cursor stands at the end, so button 7 appends [7], which is stored as %6:s.
        QTest::mouseClick(form.PlaceholderButton(7), Qt::LeftButton);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(stored, QStringLiteral("%3:s你好,卡号%4:s%6:s"));
    TfrmSaleSMSContentEdit again(store());
    EXPECT_EQ(again.Memo()->toPlainText(), QStringLiteral("[4]你好,卡号[5][7]"));
}

TEST_F(SaleSMSEditor, DefaultContentAndCancel)
{
    TfrmSaleSMSContentEdit form(store());
    QTest::mouseClick(form.DefaultButton(), Qt::LeftButton);
    EXPECT_EQ(form.Memo()->toPlainText(), QStringLiteral("[4]你好,你的会员卡[5]本次扣款[2],剩余[3],[1] [6]"));
    QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 0);
}

TEST_F(SaleSMSEditor, MemoTakesNoMoreThanAHundredCharacters)
{
    TfrmSaleSMSContentEdit form(store());
    form.Memo()->clear();
    form.Memo()->insertPlainText(QString(120, QLatin1Char('a')));
    EXPECT_EQ(form.Memo()->toPlainText().size(), 100);
    // The memo is full, so the button's placeholder must not get past the limit that typed text
    // meets.
    QTest::mouseClick(form.PlaceholderButton(1), Qt::LeftButton);
    EXPECT_EQ(form.Memo()->toPlainText().size(), 100);
}

TEST_F(SaleSMSEditor, FailedSaveIsShownAndTheWindowStays)
{
    MessageService::Script script;
    TfrmSaleSMSContentEdit::Store failing = store();
    // Only Save is replaced, so the dialog still loads its text and fails at OK alone.
    failing.Save = [](const QString &) { throw Exception(QStringLiteral("数据库已锁定")); };
    TfrmSaleSMSContentEdit form(failing);
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据库已锁定")});
    EXPECT_NE(form.result(), QDialog::Accepted);
}

} // namespace quellix::test
