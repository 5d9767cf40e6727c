/*
 * Lets the user take one still picture from a camera. Execute lists the cameras, runs the dialog
 * and turns the frame it took into the portrait. Inside the dialog OpenCamera swaps the camera in
 * the capture session and restores its stored settings, while the two combos lead to DeviceChanged
 * and SizeChanged. The picture arrives later by signal, which stores it in m_frame and closes the
 * dialog.
 */
#include "Tfm_VideoCaptureImage.h"

#include "core/gui/MessageService.h"
#include "core/common/Tvx_ImageTools.h"
#include "core/tools/Exceptions.h"

#include <QCamera>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <algorithm>

namespace quellix {
namespace {

constexpr int kCapturePictureWidth = 300;
constexpr int kCapturePictureHeight = 400;

// Each camera's size and settings are kept per machine, under the camera's
// own id, so a camera plugged in again opens the way it was left.
QString captureSettingsGroup(const QCameraDevice &device)
{
    // The id is raw bytes and may hold a slash, which QSettings would take as a group separator;
    // hex keeps it one key part.
    return QStringLiteral("VideoCapture/") + QString::fromLatin1(device.id().toHex());
}

QSettings captureSettings()
{
    // QSettings can be neither copied nor moved; returning the unnamed object works through
    // guaranteed elision in C++17.
    return QSettings(QStringLiteral("Ortik"), QStringLiteral("Quellix"));
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

int Tfm_VideoCaptureImage::StartIndex(int storedIndex, int deviceCount)
{
    // With three cameras a stored 2 gives 2, while 3 and -1 both give 0.
    return storedIndex > 0 && storedIndex < deviceCount ? storedIndex : 0;
}

QImage Tfm_VideoCaptureImage::FrameToPicture(const QImage &frame)
{
    // Null in, null out: this is how Execute's caller learns that nothing was taken.
    if (frame.isNull())
        return {};
    QImage picture = frame.convertToFormat(QImage::Format_ARGB32);
    Tvx_ImageTools::ResizePng(picture, kCapturePictureWidth, kCapturePictureHeight, 2, Qt::white);
    return picture;
}

QList<QSize> Tfm_VideoCaptureImage::VideoSizes(const QCameraDevice &device)
{
    QList<QSize> sizes;
    // A camera can list one resolution several times, with different pixel formats or frame rates.
    for (const QCameraFormat &format : device.videoFormats())
        if (!format.resolution().isEmpty() && !sizes.contains(format.resolution()))
            sizes.append(format.resolution());
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) {
        // Sorted by area, widened to 64 bits against overflow: 1920 x 1080 (2073600) comes before
        // 1280 x 720 (921600).
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
    return sizes;
}

QImage Tfm_VideoCaptureImage::Execute(int &cameraIndex, QWidget *parent)
{
    // The indexes used by the dialog and handed back in cameraIndex are positions in this list.
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (devices.isEmpty()) {
        MessageService::information(QStringLiteral("没有发现可以使用的视频捕捉设备 !"), QString(), parent);
        return {};
    }
    QImage frame;
    try {
        Tfm_VideoCaptureImage dialog(devices, StartIndex(cameraIndex, int(devices.size())), parent);
        dialog.StartPreview();
        dialog.exec();
        // A fallback is not written back: a stored 5 with two cameras opens camera 0, yet stays 5
        // unless the user picks another. A pick counts even when no picture was taken.
        if (dialog.ChosenIndex() >= 0)
            cameraIndex = dialog.ChosenIndex();
        dialog.StopPreview();
        frame = dialog.Frame();
    } catch (const Exception &e) {
        // The frame is still null here, so the result is a null picture; other exception types
        // pass through.
        MessageService::error(e.message(), QString(), parent);
    }
    return FrameToPicture(frame);
}

// The list must not be empty: even the fallback index 0 is looked up in it by OpenCamera.
Tfm_VideoCaptureImage::Tfm_VideoCaptureImage(const QList<QCameraDevice> &devices, int index, QWidget *parent)
    : QDialog(parent), m_devices(devices), m_current(StartIndex(index, int(devices.size())))
{
    setObjectName(QStringLiteral("fm_VideoCaptureImage"));
    setWindowTitle(QStringLiteral("视频截图"));

    m_previewStack = new QStackedWidget(this);
    m_previewStack->setMinimumSize(400, 300);
    m_idle = new QLabel(QStringLiteral("无视频采集设备"), m_previewStack);
    m_idle->setObjectName(QStringLiteral("lblIdle"));
    m_idle->setAlignment(Qt::AlignCenter);
    m_preview = new QVideoWidget(m_previewStack);
    m_previewStack->addWidget(m_idle);
    m_previewStack->addWidget(m_preview);

    m_deviceCombo = new QComboBox(this);
    m_deviceCombo->setObjectName(QStringLiteral("ComboBox_VideoCaptureDevice"));
    m_sizeCombo = new QComboBox(this);
    m_sizeCombo->setObjectName(QStringLiteral("ComboBox_VideoSize"));
    m_btnCapture = new QPushButton(QStringLiteral("视频抓图"), this);
    m_btnCapture->setObjectName(QStringLiteral("Btn_CaptureImage"));
    m_btnSetting = new QPushButton(QStringLiteral("设备设置"), this);
    m_btnSetting->setObjectName(QStringLiteral("Btn_DeciveSetting"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("选择视频捕捉设备"), m_deviceCombo);
    form->addRow(QStringLiteral("选择视频捕捉分辨率"), m_sizeCombo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCapture);
    buttons->addWidget(m_btnSetting);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_previewStack, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    m_session = std::make_unique<QMediaCaptureSession>();
    m_capture = std::make_unique<QImageCapture>();
    m_session->setImageCapture(m_capture.get());
    m_session->setVideoOutput(m_preview);
    // A null image leaves the dialog open, so the user can try again.
    connect(m_capture.get(), &QImageCapture::imageCaptured, this, [this](int, const QImage &image) {
        if (image.isNull())
            return;
        m_frame = image;
        accept();
    });
    connect(m_capture.get(), &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &text) { MessageService::error(text, QString(), this); });

    connect(m_btnCapture, &QPushButton::clicked, this, [this] { CaptureImage(); });
    connect(m_btnSetting, &QPushButton::clicked, this, [this] { DeviceSetting(); });
    // Connected before the combos are filled; m_filled is still false then, so the signals raised
    // by filling are ignored.
    connect(m_deviceCombo, &QComboBox::currentIndexChanged, this, [this](int i) { DeviceChanged(i); });
    connect(m_sizeCombo, &QComboBox::currentIndexChanged, this, [this](int i) { SizeChanged(i); });

    // The camera comes first because FillSizes selects the size that the open camera is using.
    OpenCamera(m_current);
    FillDevices();
    ShowIdle(true);
}

Tfm_VideoCaptureImage::~Tfm_VideoCaptureImage()
{
    StopPreview();
    // The capture and the camera are destroyed before the session, being declared after it, so the
    // session lets go of both first.
    m_session->setImageCapture(nullptr);
    m_session->setCamera(nullptr);
}

void Tfm_VideoCaptureImage::FillDevices()
{
    m_filled = false;
    m_deviceCombo->clear();
    for (const QCameraDevice &device : std::as_const(m_devices))
        m_deviceCombo->addItem(device.description());
    m_deviceCombo->setCurrentIndex(m_current);
    FillSizes();
    m_filled = true;
}

void Tfm_VideoCaptureImage::FillSizes()
{
    // Restoring the old value keeps the handlers off while FillDevices is still at work, and turns
    // them on again after a call from DeviceChanged.
    const bool filled = m_filled;
    m_filled = false;
    m_sizeCombo->clear();
    if (m_current >= 0 && m_current < m_devices.size()) {
        const QList<QSize> sizes = VideoSizes(m_devices.at(m_current));
        const QSize current = m_camera ? m_camera->cameraFormat().resolution() : QSize();
        for (const QSize &size : sizes)
            m_sizeCombo->addItem(sizeText(size), size);
        const int at = int(sizes.indexOf(current));
        // With 1920 x 1080, 1280 x 720 and 640 x 480 listed, a camera at 1280 x 720 selects entry
        // 1. An unlisted size selects entry 0, and an empty list selects nothing.
        m_sizeCombo->setCurrentIndex(at >= 0 ? at : (sizes.isEmpty() ? -1 : 0));
    }
    m_filled = filled;
}

void Tfm_VideoCaptureImage::OpenCamera(int index)
{
    // False for the camera opened by the constructor, which waits for StartPreview; true when the
    // user switches during a running preview, which then goes on with the new camera.
    const bool wasActive = m_camera && m_camera->isActive();
    if (m_camera)
        m_camera->stop();
    // Detached before the assignment below destroys the old camera, so the session never points at
    // a deleted one.
    m_session->setCamera(nullptr);
    m_current = index;
    const QCameraDevice &device = m_devices.at(index);
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error != QCamera::NoError)
            MessageService::error(text, QString(), this);
    });
    // The preview page follows the camera's real state, so the idle text stays until the camera is
    // active.
    connect(m_camera.get(), &QCamera::activeChanged, this, [this](bool active) { ShowIdle(!active); });

    QSettings settings = captureSettings();
    settings.beginGroup(captureSettingsGroup(device));
    // With nothing stored this is an invalid size, which matches no format, and the camera keeps
    // its default.
    const QSize savedSize = settings.value(QStringLiteral("Size")).toSize();
    for (const QCameraFormat &format : device.videoFormats())
        if (format.resolution() == savedSize) {
            // The first format of that size wins; pixel format and frame rate are not compared.
            m_camera->setCameraFormat(format);
            break;
        }
    // Set only when stored, so an untouched camera keeps its own exposure. The white balance below
    // falls back to 0, the automatic mode.
    if (settings.contains(QStringLiteral("ExposureCompensation")))
        m_camera->setExposureCompensation(settings.value(QStringLiteral("ExposureCompensation")).toFloat());
    const auto whiteBalance = QCamera::WhiteBalanceMode(settings.value(QStringLiteral("WhiteBalance"), 0).toInt());
    if (m_camera->isWhiteBalanceModeSupported(whiteBalance))
        m_camera->setWhiteBalanceMode(whiteBalance);
    settings.endGroup();

    // Attached after the stored settings are applied, so they are in place before the preview
    // starts.
    m_session->setCamera(m_camera.get());
    if (wasActive)
        m_camera->start();
}

void Tfm_VideoCaptureImage::StartPreview()
{
    if (m_camera)
        m_camera->start();
}

void Tfm_VideoCaptureImage::StopPreview()
{
    if (m_camera)
        m_camera->stop();
    // Set directly as well, because a camera that was not running sends no activeChanged.
    ShowIdle(true);
}

void Tfm_VideoCaptureImage::ShowIdle(bool idle)
{
    // The cast gives both branches one type; a QLabel pointer and a QVideoWidget pointer have no
    // common one by themselves.
    m_previewStack->setCurrentWidget(idle ? static_cast<QWidget *>(m_idle) : m_preview);
}

void Tfm_VideoCaptureImage::DeviceChanged(int index)
{
    // An index of -1 means the combo has no selection; picking the open camera again must not
    // restart it.
    if (!m_filled || index < 0 || index == m_current)
        return;
    OpenCamera(index);
    m_chosenIndex = index;
    // Must follow OpenCamera, since it reads the new m_current and m_camera.
    FillSizes();
}

void Tfm_VideoCaptureImage::SizeChanged(int index)
{
    if (!m_filled || index < 0 || !m_camera)
        return;
    const QSize size = m_sizeCombo->itemData(index).toSize();
    if (size == m_camera->cameraFormat().resolution())
        return;
    const QCameraDevice &device = m_devices.at(m_current);
    for (const QCameraFormat &format : device.videoFormats())
        if (format.resolution() == size) {
            m_camera->setCameraFormat(format);
            break;
        }
    QSettings settings = captureSettings();
    // Written as a full path, this is the same key OpenCamera reads through beginGroup.
    settings.setValue(captureSettingsGroup(device) + QStringLiteral("/Size"), size);
}

void Tfm_VideoCaptureImage::CaptureImage()
{
    // Not ready while the camera is stopped or a capture is under way.
    if (!m_capture->isReadyForCapture()) {
        MessageService::information(QStringLiteral("无视频采集设备"), QString(), this);
        return;
    }
    // Returns before the picture exists; the imageCaptured or errorOccurred handler set up in the
    // constructor finishes the job.
    m_capture->capture();
}

void Tfm_VideoCaptureImage::DeviceSetting()
{
    if (!m_camera)
        return;
    // The settings the capture library lets a program change on any camera:
    // the exposure and the white balance.
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("设备设置"));
    auto *exposure = new QSlider(Qt::Horizontal, &dialog);
    exposure->setObjectName(QStringLiteral("sldExposure"));
    // The slider counts tenths, so it spans -2.0 to 2.0: a compensation of 0.7 shows as 7 and is
    // divided by 10 again on OK. A value beyond the range is clamped to its end.
    exposure->setRange(-20, 20);
    exposure->setValue(qRound(m_camera->exposureCompensation() * 10));
    auto *whiteBalance = new QComboBox(&dialog);
    whiteBalance->setObjectName(QStringLiteral("cbWhiteBalance"));
    const QList<QPair<QCamera::WhiteBalanceMode, QString>> modes{
        {QCamera::WhiteBalanceAuto, QStringLiteral("自动")},
        {QCamera::WhiteBalanceSunlight, QStringLiteral("日光")},
        {QCamera::WhiteBalanceCloudy, QStringLiteral("阴天")},
        {QCamera::WhiteBalanceTungsten, QStringLiteral("白炽灯")},
        {QCamera::WhiteBalanceFluorescent, QStringLiteral("荧光灯")},
    };
    for (const auto &mode : modes)
        if (m_camera->isWhiteBalanceModeSupported(mode.first))
            whiteBalance->addItem(mode.second, int(mode.first));
    // A mode missing from the list gives -1, raised to 0 for the first entry. If the camera
    // supports none, the combo stays empty at -1, which is why the index is tested after OK.
    whiteBalance->setCurrentIndex(std::max(0, whiteBalance->findData(int(m_camera->whiteBalanceMode()))));
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("曝光补偿"), exposure);
    form->addRow(QStringLiteral("白平衡"), whiteBalance);
    form->addRow(box);
    // Nothing has been applied up to here, so Cancel leaves both the camera and the stored
    // settings alone.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_camera->setExposureCompensation(float(exposure->value()) / 10);
    if (whiteBalance->currentIndex() >= 0)
        m_camera->setWhiteBalanceMode(QCamera::WhiteBalanceMode(whiteBalance->currentData().toInt()));
    QSettings settings = captureSettings();
    settings.beginGroup(captureSettingsGroup(m_devices.at(m_current)));
    // Both values are read back from the camera, so what it reports is stored rather than what was
    // asked for.
    settings.setValue(QStringLiteral("ExposureCompensation"), m_camera->exposureCompensation());
    settings.setValue(QStringLiteral("WhiteBalance"), int(m_camera->whiteBalanceMode()));
}

} // namespace quellix
