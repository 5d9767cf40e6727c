#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quellix {

namespace {

// The free area of the screen a window stands on (the primary one before it
// has been placed); empty without any screen.
QRect freeAreaOf(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QSize WindowPlacement::ContentMinimum(const QSize &frameMinimum, const QMargins &frame, const QRect &available)
{
    const int width = std::min(frameMinimum.width(), available.width()) - frame.left() - frame.right();
    const int height = std::min(frameMinimum.height(), available.height()) - frame.top() - frame.bottom();
    return QSize(std::max(width, 0), std::max(height, 0));
}

QMargins WindowPlacement::FrameOf(const QWidget *window)
{
    // Before the window manager has framed the window (and where there is no
    // window manager at all) the frame reads as none; a frame is assumed then,
    // so that the window never comes out larger than the screen.
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    return frame.isNull() ? AssumedFrame() : frame;
}

void WindowPlacement::CentreOnScreen(QWidget *window)
{
    const QRect area = window ? freeAreaOf(window) : QRect();
    if (area.isEmpty())
        return;
    QRect frame(QPoint(0, 0), window->size());
    if (!(window->windowFlags() & Qt::FramelessWindowHint))
        frame = frame.marginsAdded(FrameOf(window));
    frame.moveCenter(area.center());
    // A top-level window's position is that of its frame.
    window->move(frame.topLeft());
}

void WindowPlacement::FitToScreen(QWidget *window)
{
    const QRect area = window ? freeAreaOf(window) : QRect();
    if (area.isEmpty())
        return;
    const QSize room = area.size().shrunkBy(FrameOf(window));
    window->resize(NaturalSize(window).boundedTo(room).expandedTo(window->minimumSizeHint()));
}

QSize WindowPlacement::NaturalSize(const QWidget *window)
{
    const QSize hint = window->sizeHint();
    return QSize(hint.width(), std::max(hint.height(), window->heightForWidth(hint.width())));
}

void WindowPlacement::FitWrappedText(QWidget *window)
{
    if (!window)
        return;
    // A window its own code sized keeps its width; one that was not takes
    // the width its hint asks for, as its first show would give it.
    const QSize first = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    int height = std::max(first.height(), window->heightForWidth(first.width()));
    if (const QRect area = freeAreaOf(window); !area.isEmpty())
        height = std::min(height, area.height() - FrameOf(window).top() - FrameOf(window).bottom());
    window->resize(first.width(), std::max(height, first.height()));
}

} // namespace quellix
