// The entry points the program finds by name when it loads this module
// (core/gui/MediaModule.cpp). Exceptions pass through to the caller.
#include "Tfm_QRCodeDistinguish.h"
#include "Tfm_VideoCaptureImage.h"

#include <QtGlobal>

using namespace quellix;

extern "C" Q_DECL_EXPORT void quellix_media_capture_image(int *cameraIndex, QWidget *parent, QImage *picture)
{
    *picture = Tfm_VideoCaptureImage::Execute(*cameraIndex, parent);
}

extern "C" Q_DECL_EXPORT void quellix_media_scan_qrcode(const QString *caption, QWidget *parent, QString *text)
{
    *text = Tfm_QRCodeDistinguish::Scan(*caption, parent);
}

extern "C" Q_DECL_EXPORT void quellix_media_free_qrcode_reader() { Tfm_QRCodeDistinguish::FreeQRCodeReader(); }
