#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace quellix {

// Where top-level windows go and how small they may get, counted with the
// frame the window manager adds: a window sized by its contents alone runs
// past the bottom of a small screen, title bar and status bar with it.
class WindowPlacement
{
public:
    WindowPlacement() = delete;

    // The frame assumed while a window has none yet: a title bar and thin
    // borders.
    static QMargins AssumedFrame() { return QMargins(8, 32, 8, 8); }

    // The smallest contents whose framed window is `frameMinimum`, kept small
    // enough that the framed window still fits `available`.
    static QSize ContentMinimum(const QSize &frameMinimum, const QMargins &frame, const QRect &available);

    // The frame of a top-level window: the window manager's once it has
    // framed the window, else AssumedFrame.
    static QMargins FrameOf(const QWidget *window);

    // Moves a top-level window so that it stands centred on the available
    // area of its screen.
    static void CentreOnScreen(QWidget *window);

    // Gives a top-level window not shown yet its natural size, cut to the
    // available area of its screen (frame included) but never below its
    // least size: a wide form opens inside a small screen, its fields sharing
    // the width, instead of running past the edge.
    static void FitToScreen(QWidget *window);
};

} // namespace quellix
