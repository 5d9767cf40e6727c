#pragma once

#include <QCameraDevice>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

class QCamera;
class QComboBox;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QStackedWidget;
class QVideoWidget;

namespace quellix {

// "视频截图": one still from a camera as a 300 x 400 portrait. The dialog
// lists the cameras and their video sizes, shows the preview and takes one
// frame; the size chosen for a camera is kept for the next time.
class Tfm_VideoCaptureImage : public QDialog
{
    Q_OBJECT

public:
    // `cameraIndex` in: the camera to open; out: the camera the user chose,
    // unchanged when none was chosen. A null picture when nothing was taken.
    static QImage Execute(int &cameraIndex, QWidget *parent = nullptr);

    // The camera the dialog opens for a stored index: the stored one when it
    // is a camera other than the first, else the first.
    static int StartIndex(int storedIndex, int deviceCount);
    // A frame as the member portrait: covering 300 x 400, centred, the
    // overflow cut, on white.
    static QImage FrameToPicture(const QImage &frame);
    // The distinct video sizes of a camera, largest first.
    static QList<QSize> VideoSizes(const QCameraDevice &device);

    Tfm_VideoCaptureImage(const QList<QCameraDevice> &devices, int index, QWidget *parent = nullptr);
    ~Tfm_VideoCaptureImage() override;

    // The frame taken, null when none.
    QImage Frame() const { return m_frame; }
    // The camera the user chose in the combo, -1 when the user chose none.
    int ChosenIndex() const { return m_chosenIndex; }
    void StartPreview();
    void StopPreview();

private:
    void FillDevices();
    void FillSizes();
    void OpenCamera(int index);
    void DeviceChanged(int index);
    void SizeChanged(int index);
    void CaptureImage();
    void DeviceSetting();
    void ShowIdle(bool idle);

    QList<QCameraDevice> m_devices;
    int m_current = 0;
    int m_chosenIndex = -1;
    bool m_filled = false;   // the combos act on changes only once they are filled
    QImage m_frame;

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_capture;
    QStackedWidget *m_previewStack = nullptr;
    QLabel *m_idle = nullptr;
    QVideoWidget *m_preview = nullptr;
    QComboBox *m_deviceCombo = nullptr;
    QComboBox *m_sizeCombo = nullptr;
    QPushButton *m_btnCapture = nullptr;
    QPushButton *m_btnSetting = nullptr;
};

} // namespace quellix
