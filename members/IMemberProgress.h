#pragma once

#include <QString>

namespace quellix {

// What the user sees of the member layer's calls: the wait window while the
// member service answers, and the messages a call ends with. Start-up
// implements it over the system's wait window and the message service;
// tests record it.
class IMemberProgress
{
public:
    virtual ~IMemberProgress() = default;

    // Shows the window with a first text.
    virtual void WaitShow(const QString &text) = 0;
    // Changes the text and repaints.
    virtual void WaitText(const QString &text) = 0;
    virtual void WaitClose() = 0;
    virtual void ShowMessage(const QString &text, const QString &caption) = 0;
};

} // namespace quellix
