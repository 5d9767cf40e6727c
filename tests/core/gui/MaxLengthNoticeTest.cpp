// A field with a length limit tells the user when it refuses what he types.
#include "core/gui/MaxLengthNotice.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace quellix;

TEST(MaxLengthNotice, TypingPastTheLimitSaysHowManyCharactersTheFieldTakes)
{
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.setMaxLength(4);
    MaxLengthNotice::Attach(&edit);
    QTest::keyClicks(&edit, QStringLiteral("123"));
    EXPECT_TRUE(edit.toolTip().isEmpty());   // within the limit nothing is said
    QTest::keyClicks(&edit, QStringLiteral("456"));
    EXPECT_EQ(edit.text(), QStringLiteral("1234"));
    EXPECT_EQ(edit.toolTip(), QStringLiteral("最多只能输入4个字符"));
}

TEST(MaxLengthNotice, AKeyAValidatorRefusesIsNotCalledALengthMatter)
{
    QLineEdit edit;
    edit.setMaxLength(4);
    edit.setValidator(new QIntValidator(0, 99, &edit));
    MaxLengthNotice::Attach(&edit);
    QTest::keyClicks(&edit, QStringLiteral("1x"));
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    EXPECT_TRUE(edit.toolTip().isEmpty());
}
