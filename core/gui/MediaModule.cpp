#include "MediaModule.h"

#include "MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCoreApplication>
#include <QLibrary>

namespace quellix {
namespace {

// The module's entry points (media/MediaModule.cpp).
struct Entries
{
    void (*captureImage)(int *, QWidget *, QImage *) = nullptr;
    void (*scanQRCode)(const QString *, QWidget *, QString *) = nullptr;
    void (*freeQRCodeReader)() = nullptr;
};

Entries s_entries;

const Entries &entries()
{
    if (s_entries.freeQRCodeReader)
        return s_entries;
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/libquellix_media"));
    if (!library.load())
        throw Exception(QStringLiteral("无法加载摄像头和声音模块(%1)").arg(library.errorString()));
    Entries e;
    e.captureImage = reinterpret_cast<decltype(e.captureImage)>(library.resolve("quellix_media_capture_image"));
    e.scanQRCode = reinterpret_cast<decltype(e.scanQRCode)>(library.resolve("quellix_media_scan_qrcode"));
    e.freeQRCodeReader = reinterpret_cast<decltype(e.freeQRCodeReader)>(library.resolve("quellix_media_free_qrcode_reader"));
    if (!e.captureImage || !e.scanQRCode || !e.freeQRCodeReader)
        throw Exception(QStringLiteral("无法加载摄像头和声音模块(%1)").arg(library.errorString()));
    // The module stays loaded: its windows are kept between uses.
    s_entries = e;
    return s_entries;
}

} // namespace

QImage MediaModule::CaptureImage(int &cameraIndex, QWidget *parent)
{
    // Like the dialog's own failures, a module that cannot be loaded is told
    // here and gives no picture.
    const Entries *module = nullptr;
    try {
        module = &entries();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), parent);
        return {};
    }
    QImage picture;
    module->captureImage(&cameraIndex, parent, &picture);
    return picture;
}

QString MediaModule::ScanQRCode(const QString &caption, QWidget *parent)
{
    QString text;
    entries().scanQRCode(&caption, parent, &text);
    return text;
}

void MediaModule::FreeQRCodeReader()
{
    if (s_entries.freeQRCodeReader)
        s_entries.freeQRCodeReader();
}

} // namespace quellix
