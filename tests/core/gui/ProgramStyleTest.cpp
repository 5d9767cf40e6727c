#include "core/gui/ProgramStyle.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <memory>

using namespace quellix;

// The extension arrows are the base style's own pictures, read without asking
// every image plugin; other icons are the base style's.
TEST(ProgramStyle, ToolBarArrowsAreTheBaseStylesPictures)
{
    ProgramStyle style(QStringLiteral("Fusion"));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                         QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton}) {
        const QIcon mine = style.standardIcon(which);
        const QIcon theirs = base->standardIcon(which);
        ASSERT_FALSE(mine.isNull()) << which;
        EXPECT_EQ(mine.availableSizes(), theirs.availableSizes()) << which;
        for (int size : {8, 16, 32})
            EXPECT_EQ(mine.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << which << " at " << size;
    }
}

// X without a desktop names the freedesktop fallback as the icon theme; it
// has no arrows of its own, so they are still read as the PNGs they are.
TEST(ProgramStyle, TheFallbackIconThemeKeepsTheArrowsOfThisStyle)
{
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    QIcon::setThemeName(QStringLiteral("hicolor"));
    ProgramStyle style(QStringLiteral("Fusion"));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon mine = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon theirs = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_EQ(mine.availableSizes(), theirs.availableSizes());
    for (int size : {8, 16, 32})
        EXPECT_EQ(mine.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size;
    // The base's are not the theme's either.
    EXPECT_TRUE(theirs.name().isEmpty());
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallback);
}
