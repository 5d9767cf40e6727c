#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace quellix {

// The camera and sound dialogs, in a module loaded at their first use: Qt
// Multimedia brings the sound system and its codecs, a dozen libraries that
// no start needs. The module lies beside the program; one that cannot be
// loaded is told with the loader's reason.
namespace MediaModule {

// One still from a camera as a member portrait (null when none was taken);
// `cameraIndex` in: the camera to open, out: the one chosen. Failures are
// shown to the user.
QImage CaptureImage(int &cameraIndex, QWidget *parent = nullptr);
// The text of a QR code read by the camera, typed or scanned; empty when the
// reader was closed without one. Raises quellix::Exception when the camera
// or the module fails.
QString ScanQRCode(const QString &caption, QWidget *parent = nullptr);
// Closes the kept QR-code reader; nothing to do when the module was never
// loaded.
void FreeQRCodeReader();

} // namespace MediaModule
} // namespace quellix
