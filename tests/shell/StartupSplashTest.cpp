// The splash tells what the modules' one-time work is doing: the step, how
// far it is and a bar, and takes no click meanwhile.
#include "shell/TfrmAppStartUp.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace quellix {
namespace {

QString shownText(const TfrmAppStartUp &splash)
{
    QStringList texts;
    for (const QLabel *l : splash.findChildren<QLabel *>())
        texts << l->text();
    return texts.join(QLatin1Char('|'));
}

TEST(StartupSplash, ShowsTheStepHowFarItIsAndABar)
{
    TfrmAppStartUp splash;
    splash.ShowNow();
    auto *bar = splash.findChild<QProgressBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(shownText(splash).contains(QStringLiteral("系统正在启动，请稍候......")));

    splash.StartupStep(QStringLiteral("正在升级数据库，请稍候......"), 3, 40);
    EXPECT_TRUE(shownText(splash).contains(QStringLiteral("正在升级数据库，请稍候......（3/40）")));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 40);
    EXPECT_EQ(bar->value(), 3);

    // A step that cannot count its work shows no bar.
    splash.StartupStep(QStringLiteral("正在载入"), 0, 0);
    EXPECT_TRUE(shownText(splash).contains(QStringLiteral("正在载入")));
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
} // namespace quellix
