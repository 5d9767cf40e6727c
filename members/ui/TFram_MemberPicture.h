#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quellix {

class IRunContext;
class Tdm_ImageOperate;

// The portrait of a member, or the picture of a picture-log row: loaded from
// a file or a camera, shown small, enlarged on demand, and handed to the
// picture store when the owner saves. The frame owns the picture it holds.
class TFram_MemberPicture : public QWidget
{
    Q_OBJECT
public:
    // `run` keeps the camera chosen last and takes the fetch errors into the
    // system log (level 1) only.
    TFram_MemberPicture(Tdm_ImageOperate &images, IRunContext &run, QWidget *parent = nullptr);

    // The dialogs the frame opens; tests put their own answers here.
    std::function<QString(QWidget *parent)> ChooseFile;
    std::function<QImage(int &cameraIndex, QWidget *parent)> CaptureImage;
    std::function<void(const QString &fileName, int width, int height, QWidget *parent)> ShowMainWindow;

    void Init(const QString &localFolder, const QString &commandUrl, bool readOnly);
    void SetReadOnly(bool readOnly);
    void LoadFromFile(const QString &path);
    void SetPng(const QImage &png);
    const QImage &GetPng() const { return m_png; }
    const QString &GetImageName() const { return m_imageName; }
    void ShowImage(const QString &name);
    void ShowMainImage();
    // (thumbnail name, main name); both empty when no picture is held.
    void SaveImage(QString &thumbName, QString &mainName);
    void DeleteImage(const QString &name);
    // Deletes pictures a saved record no longer names; a failure goes to the
    // log, the record being stored already.
    void DeleteOldImages(const QStringList &names);
    void CaptureFromCamera();
    void SetCaption(const QString &caption);

    QString SketchName;
    QString MainName;
    bool Modified = false;

    void btnSelPictureClick();
    void btnClearClick();
    void mnuMainImageClick() { ShowMainImage(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPicture();

    Tdm_ImageOperate &m_images;
    IRunContext &m_run;
    bool m_active = false;
    bool m_readOnly = false;
    QImage m_png;
    QString m_filePath;
    QString m_imageName;
    QString m_localFolder;
    QString m_commandUrl;
    QGroupBox *m_panel = nullptr;
    QLabel *m_image = nullptr;
    QPushButton *m_btnSelPicture = nullptr;
    QPushButton *m_btnVideoCapture = nullptr;
    QPushButton *m_btnClear = nullptr;
    QAction *m_mnuSelPicture = nullptr;
    QAction *m_mnuVideoCapture = nullptr;
    QAction *m_mnuClear = nullptr;
    QAction *m_mnuMainImage = nullptr;
};

} // namespace quellix
