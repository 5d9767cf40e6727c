#pragma once

#include <QImage>

class QWidget;

namespace quellix {

// "视频截图": one still from a camera as a 300 x 400 portrait. This build
// carries no camera library, so no capture device is ever found and the
// user is told so.
class Tfm_VideoCaptureImage
{
public:
    Tfm_VideoCaptureImage() = delete;

    // `cameraIndex` in: the camera to open; out: the camera the user chose,
    // unchanged when none was chosen. A null picture when nothing was taken.
    static QImage Execute(int &cameraIndex, QWidget *parent = nullptr);
};

} // namespace quellix
