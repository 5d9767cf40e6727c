#include "Tfm_VideoCaptureImage.h"

#include "core/gui/MessageService.h"

namespace quellix {

QImage Tfm_VideoCaptureImage::Execute(int &cameraIndex, QWidget *parent)
{
    // No capture library in this build: the device list is always empty.
    MessageService::information(QStringLiteral("没有发现可以使用的视频捕捉设备 !"), QString(), parent);
    return {};
}

} // namespace quellix
