/*
 * Resolves the camera module's three entry points through ProgramModule at the first capture or
 * scan and keeps them in one shared record for later calls. Results come back through
 * out-parameters. A failed load becomes a message box for a capture but reaches the caller as an
 * exception for a scan.
 */
#include "MediaModule.h"

#include "MessageService.h"
#include "ProgramModule.h"
#include "core/tools/Exceptions.h"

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
    // The record is only ever filled as a whole, so one non-null pointer vouches for all three.
    if (s_entries.freeQRCodeReader)
        return s_entries;
    const QString module = QStringLiteral("quellix_media");
    QString reason;
    Entries e;
    e.captureImage = reinterpret_cast<decltype(e.captureImage)>(ProgramModule::Entry(module, "quellix_media_capture_image", reason));
    e.scanQRCode = reinterpret_cast<decltype(e.scanQRCode)>(ProgramModule::Entry(module, "quellix_media_scan_qrcode", reason));
    e.freeQRCodeReader =
        reinterpret_cast<decltype(e.freeQRCodeReader)>(ProgramModule::Entry(module, "quellix_media_free_qrcode_reader", reason));
    if (!e.captureImage || !e.scanQRCode || !e.freeQRCodeReader)
        throw Exception(QStringLiteral("无法加载摄像头和声音模块(%1)").arg(reason));
    // Reached only with all three found; after a failure the record stays empty and the next call
    // tries again.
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
    // Reads the record directly, because entries() would load the module merely to free its
    // reader.
    if (s_entries.freeQRCodeReader)
        s_entries.freeQRCodeReader();
}

} // namespace quellix
