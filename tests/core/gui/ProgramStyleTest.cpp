#include "core/gui/ProgramStyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QToolTip>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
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

// A scroll bar at its end shows its thumb at the end, darker than the groove
// left above it: a person reads the dark part as the thumb.
TEST(ProgramStyle, AScrollBarsThumbIsDrawnDarkerThanItsGroove)
{
    ProgramStyle style(QStringLiteral("Fusion"));
    for (Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation);
        QScrollBar bar(orientation);
        bar.setStyle(&style);
        bar.resize(orientation == Qt::Vertical ? QSize(14, 268) : QSize(268, 14));
        bar.setRange(0, 7);
        bar.setPageStep(12);
        for (int value : {0, 7}) {
            SCOPED_TRACE(value);
            bar.setValue(value);
            const QImage picture = bar.grab().toImage();
            QStyleOptionSlider option;
            option.initFrom(&bar);
            option.orientation = orientation;
            option.minimum = bar.minimum();
            option.maximum = bar.maximum();
            option.sliderPosition = bar.sliderPosition();
            option.sliderValue = bar.value();
            option.pageStep = bar.pageStep();
            option.singleStep = bar.singleStep();
            const QRect thumb = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
            const QRect groove = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
            ASSERT_FALSE(thumb.isEmpty());
            // At the start the thumb begins the groove, at the end it ends it.
            if (orientation == Qt::Vertical)
                EXPECT_EQ(value == 0 ? thumb.top() : thumb.bottom(), value == 0 ? groove.top() : groove.bottom());
            else
                EXPECT_EQ(value == 0 ? thumb.left() : thumb.right(), value == 0 ? groove.left() : groove.right());
            // The middle of the thumb against the groove beyond its other end.
            const QPoint inThumb = thumb.center();
            const QPoint inGroove = orientation == Qt::Vertical
                                        ? QPoint(groove.center().x(), value == 0 ? groove.bottom() - 4 : groove.top() + 4)
                                        : QPoint(value == 0 ? groove.right() - 4 : groove.left() + 4, groove.center().y());
            ASSERT_FALSE(thumb.contains(inGroove));
            EXPECT_LT(qGray(picture.pixel(inThumb)) + 20, qGray(picture.pixel(inGroove)))
                << "thumb " << qGray(picture.pixel(inThumb)) << " groove " << qGray(picture.pixel(inGroove));
        }
    }
}

// A label shows data as its characters unless it asked for rich text; a tip
// that looks like HTML, a widget's or a grid cell's, is shown as its text.
TEST(ProgramStyle, LabelsAndTipsShowDataAsPlainText)
{
    const QString hostile = QStringLiteral("<h1>Amy</h1><font color=white>0001</font><img src=x>");
    ProgramStyle style(QStringLiteral("Fusion"));
    QWidget window;
    auto *data = new QLabel(hostile, &window);
    auto *own = new QLabel(QStringLiteral("<a href='x'>打印</a>"), &window);
    own->setTextFormat(Qt::RichText);
    window.setStyle(&style);
    for (QWidget *w : window.findChildren<QWidget *>())
        w->setStyle(&style);
    style.polish(qApp);
    struct Tipped { QWidget *widget; QPoint at; } tipped[2];
    auto *tipLabel = new QLabel(QStringLiteral("顾客"), &window);
    tipLabel->setToolTip(hostile);
    QStandardItemModel model(1, 1);
    auto *item = new QStandardItem(QStringLiteral("顾客"));
    item->setToolTip(hostile);
    model.setItem(0, 0, item);
    auto *view = new QTableView(&window);
    view->setModel(&model);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w : {static_cast<QWidget *>(data), static_cast<QWidget *>(own), static_cast<QWidget *>(tipLabel),
                       static_cast<QWidget *>(view)})
        layout->addWidget(w);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Polished as they are shown.
    EXPECT_EQ(data->textFormat(), Qt::PlainText);
    EXPECT_EQ(own->textFormat(), Qt::RichText);
    tipped[0] = {tipLabel, QPoint(2, 2)};
    tipped[1] = {view->viewport(), view->visualRect(model.index(0, 0)).center()};
    for (const Tipped &t : tipped) {
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, t.at, t.widget->mapToGlobal(t.at));
        QApplication::sendEvent(t.widget, &event);
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
        EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText(hostile, Qt::WhiteSpaceNormal));
    }
    QToolTip::hideText();
    style.unpolish(qApp);
}

// A one-line box filled to its limit with a pasted emoji keeps the emoji
// whole or not at all, and a pasted line break, tab, DEL or other control
// character goes; a box with a check of
// its own keeps that check.
TEST(ProgramStyle, AOneLineBoxKeepsWholeCharactersOnOneLine)
{
    ProgramStyle style(QStringLiteral("Fusion"));
    QWidget window;
    auto *name = new QLineEdit(&window);
    name->setMaxLength(5);
    auto *number = new QLineEdit(&window);
    auto *own = new QIntValidator(0, 99, number);
    number->setValidator(own);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(name);
    layout->addWidget(number);
    for (QWidget *w : window.findChildren<QWidget *>())
        w->setStyle(&style);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case { QString pasted; QString kept; } cases[] = {
        {QStringLiteral("abcd") + emoji, QStringLiteral("abcd")},
        {QStringLiteral("abc") + emoji, QStringLiteral("abc") + emoji},
        {QStringLiteral("a\r\nb"), QStringLiteral("ab")},
        // A tab and DEL go like every other control character.
        {QStringLiteral("a\tb"), QStringLiteral("ab")},
        {QStringLiteral("a") + QChar(0x7F) + QStringLiteral("b"), QStringLiteral("ab")},
        {QStringLiteral("a") + QChar(0x07) + QChar(0x1B) + QChar(0x85) + QStringLiteral("b"), QStringLiteral("ab")},
    };
    for (const Case &c : cases) {
        name->clear();
        name->insert(c.pasted);
        EXPECT_EQ(name->text(), c.kept) << c.pasted.toStdString();
        EXPECT_FALSE(name->text().toUtf8().contains("\xEF\xBF\xBD"));
    }
    EXPECT_EQ(number->validator(), own);
    number->insert(QStringLiteral("12a"));
    EXPECT_EQ(number->text(), QString());
}
