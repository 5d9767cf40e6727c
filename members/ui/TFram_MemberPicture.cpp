/*
 * Shows a customer's portrait and lets the user replace it from a file or the camera, or clear it.
 * Init must come first, as nearly all other methods do nothing until it has set m_active. The
 * picture on screen is held in m_png, while SketchName and MainName name the stored images. User
 * changes only alter m_png and set Modified; the owner later reads that flag, calls SaveImage and,
 * once its record is stored, DeleteOldImages. Failures while fetching or deleting stored images
 * are logged instead of raised.
 */
#include "TFram_MemberPicture.h"

#include "TfrmMainImage.h"
#include "core/gui/MediaModule.h"
#include "core/gui/MessageService.h"
#include "core/common/Tvx_ImageTools.h"
#include "core/sys/IRunContext.h"
#include "members/Tdm_ImageOperate.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace quellix {
namespace {

// Size limits handed to the image loader and the large window. The label is half of this, 150 by
// 200, so a picture of 300 by 400 keeps its proportions when stretched to it.
constexpr int kMemberPictureWidth = 300;
constexpr int kMemberPictureHeight = 400;
const QString kMemberPictureVideoIndex = QStringLiteral("GetImageVideoIndex");

} // namespace

TFram_MemberPicture::TFram_MemberPicture(Tdm_ImageOperate &images, IRunContext &run, QWidget *parent)
    : QWidget(parent), m_images(images), m_run(run)
{
    setObjectName(QStringLiteral("Fram_MemberPicture"));
    // The dialogs are reached through assignable members, so an owner can put its own answer in
    // place of these defaults.
    ChooseFile = [](QWidget *p) { return QFileDialog::getOpenFileName(p); };
    CaptureImage = [](int &index, QWidget *p) { return MediaModule::CaptureImage(index, p); };
    ShowMainWindow = [](const QString &file, int w, int h, QWidget *p) { TfrmMainImage::Execute(file, w, h, p); };

    m_panel = new QGroupBox(QStringLiteral("照片"), this);
    m_image = new QLabel(m_panel);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFixedSize(150, 200);
    m_image->setFrameShape(QFrame::StyledPanel);
    m_image->setToolTip(QStringLiteral("双击放大"));
    // QLabel has no double-click signal, so the frame filters the label's events to catch one.
    m_image->installEventFilter(this);
    // With this policy Qt builds the context menu from the actions added to the label, so hiding
    // an action removes it from the menu.
    m_image->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_btnSelPicture = new QPushButton(QStringLiteral("选择"), m_panel);
    m_btnSelPicture->setObjectName(QStringLiteral("btnSelPicture"));
    m_btnVideoCapture = new QPushButton(QStringLiteral("视频"), m_panel);
    m_btnVideoCapture->setObjectName(QStringLiteral("btnVideoCapture"));
    m_btnClear = new QPushButton(QStringLiteral("清除"), m_panel);
    m_btnClear->setObjectName(QStringLiteral("btnClear"));

    m_mnuSelPicture = new QAction(QStringLiteral("选择图像文件(&S)"), m_image);
    m_mnuVideoCapture = new QAction(QStringLiteral("视频抓图(&V)"), m_image);
    m_mnuClear = new QAction(QStringLiteral("清除(&C)"), m_image);
    m_mnuMainImage = new QAction(QStringLiteral("放大(&M)"), m_image);
    m_image->addActions({m_mnuSelPicture, m_mnuVideoCapture, m_mnuClear, m_mnuMainImage});

    connect(m_btnSelPicture, &QPushButton::clicked, this, [this] { btnSelPictureClick(); });
    connect(m_mnuSelPicture, &QAction::triggered, this, [this] { btnSelPictureClick(); });
    connect(m_btnVideoCapture, &QPushButton::clicked, this, [this] { CaptureFromCamera(); });
    connect(m_mnuVideoCapture, &QAction::triggered, this, [this] { CaptureFromCamera(); });
    connect(m_btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(m_mnuClear, &QAction::triggered, this, [this] { btnClearClick(); });
    connect(m_mnuMainImage, &QAction::triggered, this, [this] { mnuMainImageClick(); });

    // The buttons stand under the picture, one above the other, so the frame
    // is no wider than the picture and the forms holding it fit a small screen.
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnSelPicture);
    buttons->addWidget(m_btnVideoCapture);
    buttons->addWidget(m_btnClear);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->addWidget(m_image, 0, Qt::AlignHCenter);
    panelLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
}

void TFram_MemberPicture::SetCaption(const QString &caption)
{
    m_panel->setTitle(caption);
}

bool TFram_MemberPicture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_image && event->type() == QEvent::MouseButtonDblClick) {
        mnuMainImageClick();
        // True ends the handling of the double click here; other events go on to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Resets the frame for another customer. The image names are cleared too, so an owner sets them
// after this call, not before.
void TFram_MemberPicture::Init(const QString &localFolder, const QString &commandUrl, bool readOnly)
{
    SketchName.clear();
    MainName.clear();
    m_png = QImage();
    m_imageName.clear();
    m_localFolder = localFolder;
    m_commandUrl = commandUrl;
    // Set before SetReadOnly, which returns at once while the frame is inactive.
    m_active = true;
    SetReadOnly(readOnly);
    Modified = false;
    showPicture();
}

void TFram_MemberPicture::SetReadOnly(bool readOnly)
{
    if (!m_active)
        return;
    m_readOnly = readOnly;
    for (QPushButton *button : {m_btnSelPicture, m_btnVideoCapture, m_btnClear})
        button->setVisible(!readOnly);
    // The enlarge action is left out of the list, so a read-only picture can still be viewed
    // large.
    for (QAction *action : {m_mnuSelPicture, m_mnuVideoCapture, m_mnuClear})
        action->setVisible(!readOnly);
}

void TFram_MemberPicture::showPicture()
{
    if (m_png.isNull())
        m_image->clear();
    else
        m_image->setPixmap(QPixmap::fromImage(m_png).scaled(m_image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// An empty path empties the frame. Modified is not touched, since showing a stored picture is no
// change; callers acting for the user set it themselves.
void TFram_MemberPicture::LoadFromFile(const QString &path)
{
    if (!m_active)
        return;
    m_filePath = path;
    if (path.isEmpty()) {
        m_imageName.clear();
        m_png = QImage();
    } else {
        m_imageName = QFileInfo(path).fileName();
        m_png = Tvx_ImageTools::LoadImageAsPng(path, kMemberPictureWidth, kMemberPictureHeight);
    }
    showPicture();
}

// Replaces the picture without setting Modified, so a caller that wants it saved sets the flag as
// well.
void TFram_MemberPicture::SetPng(const QImage &png)
{
    if (!m_active)
        return;
    m_png = png;
    showPicture();
}

// Takes a name in the image store, not a path, and has the store supply a local file for it. A
// blank name or a failure leaves the frame empty, so one customer's portrait never stays on
// another's form.
void TFram_MemberPicture::ShowImage(const QString &name)
{
    if (!m_active)
        return;
    if (name.trimmed().isEmpty()) {
        LoadFromFile(QString());
        return;
    }
    try {
        LoadFromFile(m_images.GetImageFile(name));
    } catch (const std::exception &e) {
        // A picture that cannot be had is no reason to stop the cashier.
        m_run.Log(QString::fromUtf8(e.what()), 1);
        LoadFromFile(QString());
    }
}

// Opens the stored main image and not m_png, so a picture just chosen is not what appears here
// until its name is in MainName.
void TFram_MemberPicture::ShowMainImage()
{
    if (!m_active || MainName.isEmpty())
        return;
    QString path;
    try {
        path = m_images.GetImageFile(MainName);
    } catch (const std::exception &e) {
        m_run.Log(QString::fromUtf8(e.what()), 1);
        return;
    }
    ShowMainWindow(path, kMemberPictureWidth, kMemberPictureHeight, this);
}

// Without a picture both names are left as the caller passed them, so they should start out empty.
void TFram_MemberPicture::SaveImage(QString &thumbName, QString &mainName)
{
    if (!m_active || m_png.isNull())
        return;
    // The store takes the picture whatever happens; the screen keeps showing it.
    QImage png = std::move(m_png);
    // A moved-from image has no promised content; assigning a new one makes it null, and GetPng
    // then reports that nothing waits to be stored.
    m_png = QImage();
    std::tie(thumbName, mainName) = m_images.SaveImageWithThumb(std::move(png));
    // Reached only when the store returned normally; an exception leaves the change marked.
    Modified = false;
}

void TFram_MemberPicture::DeleteImage(const QString &name)
{
    if (m_active && !name.trimmed().isEmpty())
        m_images.DeleteImage(name);
}

void TFram_MemberPicture::DeleteOldImages(const QStringList &names)
{
    // Each name has its own try, so one failure does not stop the rest: with three names and an
    // error on the second, the third is still deleted. The record is already saved by then, so a
    // leftover file is only logged.
    for (const QString &name : names) {
        try {
            DeleteImage(name);
        } catch (const std::exception &e) {
            m_run.Log(QString::fromUtf8(e.what()), 1);
        }
    }
}

void TFram_MemberPicture::btnSelPictureClick()
{
    if (!m_active)
        return;
    const QString path = ChooseFile(this);
    // An empty path means the dialog was cancelled; the picture and the flag then stay as they
    // are.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // A file that gives no picture (another kind, or damaged) is refused:
    // taking it as a change would clear the record's pictures on save.
    QImage png = Tvx_ImageTools::LoadImageAsPng(path, kMemberPictureWidth, kMemberPictureHeight);
    if (png.isNull()) {
        MessageService::warning(QStringLiteral("加载图片失败"), MessageService::hintCaption(), this);
        return;
    }
    // The image name stays, so a stored picture replaced here is still
    // recognised (and deleted) when the owner saves.
    m_png = std::move(png);
    showPicture();
    Modified = true;
}

// LoadFromFile also drops the image name, unlike choosing a file. With Modified set and no picture
// held, the owner's save empties both image columns.
void TFram_MemberPicture::btnClearClick()
{
    if (!m_active)
        return;
    LoadFromFile(QString());
    Modified = true;
}

void TFram_MemberPicture::CaptureFromCamera()
{
    if (!m_active)
        return;
    int index = m_run.GetRunParam(kMemberPictureVideoIndex, QStringLiteral("0")).toInt();
    // The index goes in by reference, so the capture can hand back another camera than the one
    // remembered.
    const QImage picture = CaptureImage(index, this);
    // Stored before the null test, so a newly chosen camera is remembered even when no picture was
    // taken.
    m_run.SetRunParam(kMemberPictureVideoIndex, QString::number(index));
    if (picture.isNull())
        return;
    m_png = picture;
    showPicture();
    Modified = true;
}

} // namespace quellix
