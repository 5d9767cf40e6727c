#include "core/gui/ProgramStyle.h"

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
