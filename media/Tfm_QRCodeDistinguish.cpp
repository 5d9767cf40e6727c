/*
 * Runs a modal scan window that is reused from call to call. The video sink stores the newest
 * frame, the timer's tick decodes it, and FrameDecoded closes the window once a code has been read
 * often enough; Enter in the edit field closes it too. Both ways leave their result in m_text,
 * which Scan clears before exec() and reads after it.
 */
#include "Tfm_QRCodeDistinguish.h"

#include "core/tools/Exceptions.h"
#include "QRCodeDecoder.h"

#include <QCamera>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPixmap>
#include <QSoundEffect>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace quellix {

namespace {

// Set by Scan and cleared in the destructor, so it does not dangle when a Qt parent deletes the
// window.
Tfm_QRCodeDistinguish *s_kept = nullptr;

void playScanned()
{
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QRCode.wav"));
    if (!QFile::exists(file))
        return;
    // Playback outlives this function, so the application owns the sound and it deletes itself
    // once playing stops.
    auto *sound = new QSoundEffect(QCoreApplication::instance());
    sound->setSource(QUrl::fromLocalFile(file));
    QObject::connect(sound, &QSoundEffect::playingChanged, sound, [sound] {
        if (!sound->isPlaying())
            sound->deleteLater();
    });
    sound->play();
}

} // namespace

Tfm_QRCodeDistinguish::Tfm_QRCodeDistinguish(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("识别二维码"));
    auto *layout = new QVBoxLayout(this);
    Image_Show = new QLabel(this);
    Image_Show->setFixedSize(320, 240);
    Image_Show->setAlignment(Qt::AlignCenter);
    Image_Show->setStyleSheet(QStringLiteral("background: black; color: white"));
    layout->addWidget(Image_Show);
    Edit_Code = new QLineEdit(this);
    Edit_Code->setPlaceholderText(QStringLiteral("扫入或录入二维码内容后按回车"));
    layout->addWidget(Edit_Code);
    connect(Edit_Code, &QLineEdit::returnPressed, this, [this] {
        if (Edit_Code->text().trimmed().isEmpty())
            return;
        // Typed text replaces whatever a first camera reading may have put in m_text.
        m_text = Edit_Code->text().trimmed();
        accept();
    });
    Timer_Distinguish = new QTimer(this);
    Timer_Distinguish->setInterval(50);
    connect(Timer_Distinguish, &QTimer::timeout, this, &Tfm_QRCodeDistinguish::tick);
    start();
}

void Tfm_QRCodeDistinguish::start()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // Without a camera m_lastFrame stays null, so the timer's ticks do nothing and the edit field
    // is the only input.
    if (device.isNull()) {
        Image_Show->setText(QStringLiteral("没有摄像头：请用扫描枪扫入或录入"));
        return;
    }
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // The full-size frame is kept for decoding; the label gets a scaled copy. A frame not yet
        // decoded is overwritten by the newer one.
        m_lastFrame = frame.toImage();
        if (!m_lastFrame.isNull())
            Image_Show->setPixmap(QPixmap::fromImage(m_lastFrame.scaled(Image_Show->size(), Qt::KeepAspectRatio)));
    });
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        delete m_camera;
        m_camera = nullptr;
        // The constructor is left by this exception, so the destructor above s_kept's reset does
        // not run; Scan passes the error on and the next scan builds a new window.
        throw Exception(QStringLiteral("二维码设备初始化失败"));
    }
}

Tfm_QRCodeDistinguish::~Tfm_QRCodeDistinguish()
{
    if (m_camera)
        m_camera->stop();
    if (s_kept == this)
        s_kept = nullptr;
}

void Tfm_QRCodeDistinguish::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit_Code->clear();
    Edit_Code->setFocus();
    Timer_Distinguish->start();
}

void Tfm_QRCodeDistinguish::hideEvent(QHideEvent *event)
{
    Timer_Distinguish->stop();
    QDialog::hideEvent(event);
}

void Tfm_QRCodeDistinguish::tick()
{
    if (m_lastFrame.isNull())
        return;
    // Taking the frame out means it is decoded once only, so the two readings FrameDecoded needs
    // come from two deliveries.
    const QImage frame = m_lastFrame;
    m_lastFrame = QImage();
    // A frame that cannot be decoded is simply the next one's turn.
    FrameDecoded(QRCodeDecoder::Decode(frame));
}

void Tfm_QRCodeDistinguish::FrameDecoded(const QString &text)
{
    if (text.isEmpty())
        return;
    // The code must still be in view a frame later, so a passing glimpse
    // does not end the scan.
    if (m_text.isEmpty()) {
        // The first reading leaves m_count at 0; the next raises it to 1 and closes the window.
        m_text = text;
        m_count = 0;
    } else {
        ++m_count;
    }
    if (m_count > 0)
        accept();
}

QString Tfm_QRCodeDistinguish::Scan(const QString &caption, QWidget *parent)
{
    if (!s_kept) {
        try {
            // The parent matters only here; later scans reuse the window under its first parent.
            s_kept = new Tfm_QRCodeDistinguish(parent);
        } catch (...) {
            s_kept = nullptr;
            throw;
        }
    }
    if (!caption.isEmpty())
        s_kept->setWindowTitle(caption);
    s_kept->m_text.clear();
    s_kept->m_count = 0;
    s_kept->exec();
    // exec() runs an event loop in which the window can be deleted, so the pointer is tested
    // again.
    const QString text = s_kept ? s_kept->m_text : QString();
    if (!text.isEmpty())
        playScanned();
    return text;
}

void Tfm_QRCodeDistinguish::FreeQRCodeReader()
{
    delete s_kept;
    s_kept = nullptr;
}

Tfm_QRCodeDistinguish *Tfm_QRCodeDistinguish::Kept() { return s_kept; }

} // namespace quellix
