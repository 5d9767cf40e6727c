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

    // The size a top-level window's contents ask for: its parts' hint, with
    // the height its layout needs at that width. A word-wrapped label's own
    // hint guesses a wider line than its column gives it, so a window sized
    // by the hints alone cuts the last lines of its explanations.
    static QSize NaturalSize(const QWidget *window);

    // Gives a top-level window not shown yet the height its wrapped texts
    // need at its first width (the width it was given, else its hint's),
    // within the available area of its screen: the one first size of every
    // window with a word-wrapped explanation, called once its parts are laid.
    static void FitWrappedText(QWidget *window);
};

} // namespace quellix
