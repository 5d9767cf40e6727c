#pragma once

#include <QDialog>
#include <QImage>

class QCamera;
class QLabel;
class QLineEdit;
class QMediaCaptureSession;
class QTimer;
class QVideoSink;

namespace quellix {

// Shows the camera's picture and answers the text of the first QR code it
// decodes. A workstation without a camera takes the code typed, or from a
// scanner that types it, ended by Enter. The window is kept between scans so
// the camera is opened once.
class Tfm_QRCodeDistinguish : public QDialog
{
    Q_OBJECT

public:
    // The decoded text; empty when the window was closed without a code.
    static QString Scan(const QString &caption, QWidget *parent = nullptr);
    static void FreeQRCodeReader();
    // The kept window (null before the first scan and after freeing).
    static Tfm_QRCodeDistinguish *Kept();

    ~Tfm_QRCodeDistinguish() override;

    // One camera frame: a code decoded twice closes the window with the
    // first text.
    void FrameDecoded(const QString &text);
    bool HasCamera() const { return m_camera != nullptr; }

    QLabel *Image_Show = nullptr;
    QLineEdit *Edit_Code = nullptr;
    QTimer *Timer_Distinguish = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    explicit Tfm_QRCodeDistinguish(QWidget *parent);
    void start();
    void tick();

    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QImage m_lastFrame;
    QString m_text;
    int m_count = 0;
};

} // namespace quellix
