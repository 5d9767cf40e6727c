// The answers of real message boxes, pressed the way a person presses them:
// what the scripted answers of other tests stand for must hold for the box.
#include "core/gui/MessageService.h"
#include "core/gui/WindowPlacement.h"
#include "tests/testmain/FormDriving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace quellix;

namespace {

using Box = MessageService::Buttons;
using Answer = MessageService::Answer;

// Waits for the next modal message box and acts on it once it is up; after a
// generous while without one, any box is closed so the test fails, not hangs.
void onNextMessageBox(std::function<void(QMessageBox *)> act)
{
    auto *timer = new QTimer(qApp);
    const QDeadlineTimer deadline(60000);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(box);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no message box came up";
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *open = qobject_cast<QMessageBox *>(w))
                    open->done(QMessageBox::Cancel);
        }
    });
    timer->start();
}

} // namespace

TEST(RealMessageBox, EachButtonOfEachSetGivesItsAnswer)
{
    struct Case
    {
        Box buttons;
        QMessageBox::StandardButton pressed;
        Answer expected;
    } cases[] = {
        {Box::Ok, QMessageBox::Ok, Answer::Ok},
        {Box::OkCancel, QMessageBox::Ok, Answer::Ok},
        {Box::OkCancel, QMessageBox::Cancel, Answer::Cancel},
        {Box::YesNo, QMessageBox::Yes, Answer::Yes},
        {Box::YesNo, QMessageBox::No, Answer::No},
        {Box::YesNoCancel, QMessageBox::Yes, Answer::Yes},
        {Box::YesNoCancel, QMessageBox::No, Answer::No},
        {Box::YesNoCancel, QMessageBox::Cancel, Answer::Cancel},
    };
    for (const Case &c : cases) {
        QStringList offered;
        QString title;
        onNextMessageBox([&](QMessageBox *box) {
            title = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                offered << b->text();
            QAbstractButton *button = box->button(c.pressed);
            ASSERT_NE(button, nullptr);
            button->click();
        });
        const Answer got = MessageService::question(QStringLiteral("要继续吗？"), QStringLiteral("询问"), c.buttons);
        EXPECT_EQ(got, c.expected) << "buttons " << int(c.buttons) << ", pressed " << int(c.pressed);
        EXPECT_EQ(title, QStringLiteral("询问"));
        EXPECT_FALSE(offered.isEmpty());
    }
}

TEST(RealMessageBox, EscapeGivesTheRefusingAnswerOfTheSet)
{
    struct Case
    {
        Box buttons;
        Answer expected;
    } cases[] = {
        {Box::Ok, Answer::Ok},
        {Box::OkCancel, Answer::Cancel},
        {Box::YesNo, Answer::No},
        {Box::YesNoCancel, Answer::Cancel},
    };
    for (const Case &c : cases) {
        onNextMessageBox([](QMessageBox *box) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        });
        EXPECT_EQ(MessageService::question(QStringLiteral("要继续吗？"), QString(), c.buttons), c.expected)
            << "buttons " << int(c.buttons);
    }
}

TEST(RealMessageBox, InformationWaitsForOk)
{
    bool pressed = false;
    onNextMessageBox([&](QMessageBox *box) {
        pressed = true;
        EXPECT_EQ(box->text(), QStringLiteral("已完成"));
        box->button(QMessageBox::Ok)->click();
    });
    MessageService::information(QStringLiteral("已完成"), QStringLiteral("提示"));
    EXPECT_TRUE(pressed);
}

// A short message in a box with a long title: the box is wide enough for
// the whole title and the title bar's buttons, so no window manager cuts it.
// A message naming data (a member's name, a server's answer) shows it as the
// characters it is: the box takes it as plain text, never as HTML.
TEST(RealMessageBox, DataInTheTextIsShownAsPlainText)
{
    const QString text = QStringLiteral("是否确定要删除顾客：<h1>Amy</h1><font color=white><img src=x> 0001");
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    onNextMessageBox([&](QMessageBox *box) {
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MessageService::question(text, QString(), Box::YesNo), Answer::Yes);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

TEST(RealMessageBox, TheBoxIsWideEnoughForItsTitle)
{
    const struct
    {
        QString title;
        QString text;
    } cases[] = {
        {QStringLiteral("Lorvant管理软件"), QStringLiteral("好")},
        {QStringLiteral("会员卡管理-存款 提示 一个很长很长的标题"), QStringLiteral("是否继续？")},
        {QStringLiteral("提示"), QStringLiteral("已完成")},
    };
    for (const auto &c : cases) {
        int width = 0, needed = 0;
        onNextMessageBox([&](QMessageBox *box) {
            QFont bold = box->font();
            bold.setBold(true);
            needed = QFontMetrics(bold).horizontalAdvance(c.title) + 100;
            width = box->width();
            if (c.title.startsWith(QLatin1String("Lorvant")))
                test::shot(*box, "message-box-title");
            box->button(QMessageBox::Ok)->click();
        });
        MessageService::information(c.text, c.title);
        EXPECT_GE(width, needed) << c.title.toStdString();
    }
}

TEST(WindowPlacement, FramedWindowIsAtLeastTheMinimumYetFitsTheScreen)
{
    const QMargins frame(4, 28, 4, 4);
    struct Case
    {
        QRect available;
        QSize content;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), QSize(1016, 736)}, // room to spare: the frame makes up 1024 x 768
        {QRect(0, 0, 1366, 728), QSize(1016, 696)},  // a panel takes 40 rows of a 1366 x 768 screen
        {QRect(0, 0, 1024, 768), QSize(1016, 736)},  // exactly the minimum, no panel
        {QRect(0, 0, 1024, 740), QSize(1016, 708)},  // a 1024 x 768 screen with a panel
        {QRect(0, 0, 800, 600), QSize(792, 568)},    // smaller than the minimum: the screen wins
    };
    for (const Case &c : cases) {
        const QSize content = WindowPlacement::ContentMinimum(QSize(1024, 768), frame, c.available);
        EXPECT_EQ(content, c.content) << c.available.width() << "x" << c.available.height();
        const QRect framed = QRect(QPoint(0, 0), content).marginsAdded(frame).translated(frame.left(), frame.top());
        EXPECT_TRUE(c.available.contains(framed)) << c.available.width() << "x" << c.available.height();
    }
}

TEST(WindowPlacement, CentredOnTheScreensFreeArea)
{
    QWidget window;
    window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window.resize(520, 330);
    WindowPlacement::CentreOnScreen(&window);
    window.show();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - area.center().y()), 1);
}

// A form wider than the screen opens cut to the screen's free area (frame
// included) but never below its least size; a small one keeps its own size.
TEST(WindowPlacement, AFormOpensCutToTheScreenButNotBelowItsLeastSize)
{
    struct Form : QWidget
    {
        QSize natural, least;
        QSize sizeHint() const override { return natural; }
        QSize minimumSizeHint() const override { return least; }
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize room = area.size().shrunkBy(WindowPlacement::AssumedFrame());
    const int wide = area.width() + 200;
    const struct
    {
        QSize natural, least, opened;
    } cases[] = {
        {QSize(300, 200), QSize(100, 100), QSize(300, 200)},
        {QSize(wide, 200), QSize(100, 100), QSize(room.width(), 200)},
        {QSize(wide, area.height() + 50), QSize(100, 100), room},
        {QSize(wide, 200), QSize(wide - 50, 100), QSize(wide - 50, 200)},
    };
    for (const auto &c : cases) {
        Form form;
        form.natural = c.natural;
        form.least = c.least;
        WindowPlacement::FitToScreen(&form);
        EXPECT_EQ(form.size(), c.opened) << c.natural.width() << "x" << c.natural.height();
    }
}

// A window with a wrapped explanation, sized by its code or by its hint,
// opens tall enough for every line of it at the width its column has.
TEST(WindowPlacement, AWindowOpensWithItsWrappedExplanationWhole)
{
    for (const bool sizedByItsCode : {true, false}) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(QString(40, QChar(0x6587)) + QStringLiteral(" ") + QString(40, QChar(0x5b57)), &window);
        label->setWordWrap(true);
        layout->addWidget(label);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &window));
        if (sizedByItsCode)
            window.resize(160, 40);
        WindowPlacement::FitWrappedText(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (sizedByItsCode)
            EXPECT_EQ(window.width(), 160);
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << sizedByItsCode;
    }
}
