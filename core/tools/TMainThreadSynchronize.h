#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace quellix {

// Carries one text from a worker thread to a method that must run on the
// main thread (the remote module delivers its texts this way). The worker
// waits until the main thread has run the method; one object per delivery.
class TMainThreadSynchronize
{
public:
    using Callback = std::function<void(const QString &text)>;

    static std::unique_ptr<TMainThreadSynchronize> CreateWithText(Callback callback, QString text);
    // Runs DoCall on the main thread, blocking the calling worker until it
    // has run, then frees the object. Called on the main thread itself it
    // runs at once. An exception of the callback reaches the worker.
    static void SynchronizeAndFree(std::unique_ptr<TMainThreadSynchronize> sync);

    void DoCall();

    TMainThreadSynchronize(const TMainThreadSynchronize &) = delete;
    TMainThreadSynchronize &operator=(const TMainThreadSynchronize &) = delete;

private:
    TMainThreadSynchronize(Callback callback, QString text);

    Callback m_callback;
    QString m_text;
};

} // namespace quellix
