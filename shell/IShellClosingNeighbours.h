#pragma once

class QWidget;

namespace quellix {

// What closing the program asks of modules of other folders: whether an
// upgrader is at work, the queued recalculations run now (also after a
// function that changed the day's figures), the manual upload of the sale
// data (also the navigation page's upload button). Start-up implements it
// over the program's modules.
class IShellClosingNeighbours
{
public:
    virtual ~IShellClosingNeighbours() = default;

    // True while a program upgrader is at work (closing then asks nothing).
    virtual bool UpgraderBusy() = 0;
    // Runs the queued recalculations now (1 after a function, 2 at closing:
    // also stops the periodic worker); nothing once the queue has gone.
    virtual void RunQueueNow(int mode) = 0;
    // The manual upload form of the sale data.
    virtual void ShowManualUpload(QWidget *parent) = 0;
};

} // namespace quellix
