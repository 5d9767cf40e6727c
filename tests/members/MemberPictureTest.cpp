/*
 * Checks the member picture frame, its enlarging window and the camera capture, with the file
 * dialog, the capture dialog and the main picture window replaced by functions where a test needs
 * it. A picture chosen or captured is held in the frame at 300 x 400 with Modified raised, and
 * SaveImage passes it to the store and hands back the two names. A test first picks a store, local
 * or with the server, and then calls Init, without which the frame ignores its input. The camera
 * tests at the end partly work on static functions and need no frame.
 */
#include "ImageStoreFixture.h"

#include "core/gui/MessageService.h"
#include "members/ui/TFram_MemberPicture.h"
#include "members/ui/TfrmMainImage.h"
#include "media/Tfm_VideoCaptureImage.h"
#include "tests/testmain/FakeRunContext.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace quellix;

namespace {

// The picture frame over a local-only store (or the stand-in image server),
// with its run parameters, log and dialogs kept here.
class MemberPicture : public test::ImageStore
{
protected:
    // Declared before params and log, which are references into it and are bound in the order of
    // declaration.
    test::FakeRunContext run;
    QHash<QString, QString> &params = run.params;
    QStringList &log = run.logged;
    QString chosenFile;
    int captureCalls = 0;
    // Index the replaced capture dialog writes back; -1 leaves the caller's index as it came in.
    int chooseCamera = -1;
    // A null image, the initial value, plays the part of a cancelled capture.
    QImage captured;
    std::unique_ptr<TFram_MemberPicture> frame;

    void SetUp() override
    {
        // The base must come first, because the frame is built on the image store that images
        // points to.
        ImageStore::SetUp();
        frame = std::make_unique<TFram_MemberPicture>(*images, run);
        frame->ChooseFile = [this](QWidget *) { return chosenFile; };
        // The index is passed by reference, as in the real dialog, so that a choice of camera gets
        // back to the frame even when no picture is taken.
        frame->CaptureImage = [this](int &index, QWidget *) {
            ++captureCalls;
            if (chooseCamera >= 0)
                index = chooseCamera;
            return captured;
        };
    }
    void TearDown() override
    {
        // The frame was given the store and run by the fixture, so it goes before the base takes
        // its part down.
        frame.reset();
        ImageStore::TearDown();
    }
    // Writes a plain blue picture into the test directory and returns its path. Names ending in
    // .png give a PNG, any other name a BMP.
    QString writePicture(const QString &fileName, int w, int h)
    {
        QImage png(w, h, QImage::Format_ARGB32);
        png.fill(Qt::blue);
        const QString path = dir.path() + QLatin1Char('/') + fileName;
        png.save(path, fileName.endsWith(QLatin1String(".png")) ? "PNG" : "BMP");
        return path;
    }
    // Looks at the label itself and not at GetPng, since the frame can let go of its picture while
    // the screen still shows it.
    bool screenEmpty() const
    {
        const QLabel *image = frame->findChild<QLabel *>(QStringLiteral("Image1"));
        return image->pixmap().isNull();
    }
};

TEST_F(MemberPicture, BeforeInitNothingHappens)
{
    initLocalOnly();
    chosenFile = writePicture(QStringLiteral("a.png"), 100, 100);
    // Init hasn't been called, so each of these calls must fall through: no picture held, no names
    // returned, no capture dialog opened and nothing logged.
    frame->btnSelPictureClick();
    frame->btnClearClick();
    frame->CaptureFromCamera();
    frame->ShowImage(QStringLiteral("0123456789ABCDEF.jpg"));
    QString thumb, main;
    frame->SetPng(portrait());
    frame->SaveImage(thumb, main);
    EXPECT_FALSE(frame->Modified);
    EXPECT_TRUE(frame->GetPng().isNull());
    EXPECT_TRUE(thumb.isEmpty() && main.isEmpty());
    EXPECT_EQ(0, captureCalls);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(MemberPicture, ASelectedFileIsHeldAsPortraitAndKeepsTheStoredName)
{
    initLocalOnly();
    frame->Init(local, QString(), false);
    const auto [thumb, main] = images->SaveImageWithThumb(portrait());
    frame->ShowImage(thumb);
    EXPECT_EQ(thumb, frame->GetImageName());
    // A square of 100 x 100 is used, so the size of 300 x 400 below can only come from the frame's
    // own conversion.
    chosenFile = writePicture(QStringLiteral("small.png"), 100, 100);
    frame->btnSelPictureClick();
    EXPECT_EQ(QSize(300, 400), frame->GetPng().size());
    // The stored name outlives the selection. Until a save, Modified alone tells that the picture
    // on screen is no longer the one under that name.
    EXPECT_EQ(thumb, frame->GetImageName());
    EXPECT_TRUE(frame->Modified);

    // Another kind of file is refused with a message and changes nothing, so
    // a save keeps the record's pictures.
    frame->Init(local, QString(), false);
    frame->ShowImage(thumb);
    // The file really exists and starts like a GIF, so the refusal is about its kind and not about
    // a missing file.
    chosenFile = dir.path() + QStringLiteral("/note.gif");
    QFile gif(chosenFile);
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a");
    gif.close();
    MessageService::Script script;
    frame->btnSelPictureClick();
    EXPECT_EQ(QStringList{QStringLiteral("加载图片失败")}, script.texts());
    EXPECT_EQ(QSize(300, 400), frame->GetPng().size());
    EXPECT_EQ(thumb, frame->GetImageName());
    EXPECT_FALSE(frame->Modified);
}

TEST_F(MemberPicture, SavingHandsThePictureOverAndKeepsTheScreen)
{
    initLocalOnly();
    frame->Init(local, QString(), false);
    chosenFile = writePicture(QStringLiteral("p.bmp"), 300, 400);
    frame->btnSelPictureClick();
    QString thumb, main;
    frame->SaveImage(thumb, main);
    EXPECT_TRUE(Tdm_ImageOperate::IsPictureName(thumb));
    EXPECT_TRUE(QFile::exists(local + QLatin1Char('/') + main));
    // Once saved, the frame drops its picture and lowers Modified, so a second save has nothing to
    // store again. The label keeps its pixmap and the user goes on seeing the picture.
    EXPECT_TRUE(frame->GetPng().isNull());
    EXPECT_FALSE(frame->Modified);
    EXPECT_FALSE(screenEmpty());
}

TEST_F(MemberPicture, MissingPicturesGoToTheLogOnly)
{
    struct Case
    {
        bool server;
        QString logged;
    };
    for (const Case &c : {Case{false, QStringLiteral("本地无此文件")}, Case{true, QStringLiteral("服务器上无此文件")}}) {
        MessageService::Script script;
        // Both cases share one log, so it is emptied to keep the first case's line out of the
        // second comparison.
        log.clear();
        c.server ? initWithServer() : initLocalOnly();
        frame->Init(local, QString(), false);
        // A picture is held beforehand, so the test shows that a failed ShowImage also clears what
        // was there before.
        frame->SetPng(portrait());
        frame->ShowImage(QStringLiteral("00000000000000AB.jpg"));
        EXPECT_TRUE(frame->GetPng().isNull());
        EXPECT_TRUE(screenEmpty());
        EXPECT_EQ(QStringList{c.logged}, log);
        EXPECT_TRUE(script.shown().isEmpty());
    }
}

TEST_F(MemberPicture, CameraIndexIsKeptForTheNextCapture)
{
    initLocalOnly();
    frame->Init(local, QString(), false);
    struct Case
    {
        QString stored;
        int chosen;   // -1: the user chose none
        QString after;
    };
    // Stored 1 with camera 0 chosen gives 0; stored 5 with no choice stays 5, even though such a
    // camera may not exist; a missing parameter with no choice is written as 0.
    for (const Case &c : {Case{QStringLiteral("1"), 0, QStringLiteral("0")}, Case{QStringLiteral("5"), -1, QStringLiteral("5")},
                          Case{QString(), -1, QStringLiteral("0")}}) {
        if (c.stored.isEmpty())
            params.remove(QStringLiteral("GetImageVideoIndex"));
        else
            params[QStringLiteral("GetImageVideoIndex")] = c.stored;
        chooseCamera = c.chosen;
        frame->CaptureFromCamera();
        EXPECT_EQ(c.after, params.value(QStringLiteral("GetImageVideoIndex")));
    }
    // Cancelled every time: nothing changed.
    EXPECT_FALSE(frame->Modified);
    // From here on the capture returns a picture, so the same call now has to raise Modified.
    captured = portrait();
    frame->CaptureFromCamera();
    EXPECT_TRUE(frame->Modified);
    EXPECT_EQ(QSize(300, 400), frame->GetPng().size());
}

TEST_F(MemberPicture, ReadOnlyHidesEditingButKeepsEnlarging)
{
    initLocalOnly();
    frame->Init(local, QString(), true);
    // isVisible is true only when the parent is shown too, so without this call the checks for
    // hidden buttons would pass whatever Init did.
    frame->show();
    for (const char *name : {"btnSelPicture", "btnVideoCapture", "btnClear"})
        EXPECT_FALSE(frame->findChild<QPushButton *>(QLatin1String(name))->isVisible()) << name;
    const QList<QAction *> menu = frame->findChild<QLabel *>(QStringLiteral("Image1"))->actions();
    // The menu actions are checked by position: the first is hidden when read-only, the fourth
    // enlarges and must stay.
    ASSERT_EQ(4, menu.size());
    EXPECT_FALSE(menu[0]->isVisible());
    EXPECT_TRUE(menu[3]->isVisible());
    EXPECT_EQ(QStringLiteral("放大(&M)"), menu[3]->text());
}

TEST_F(MemberPicture, EnlargingShowsTheMainPictureAtPortraitSize)
{
    initLocalOnly();
    frame->Init(local, QString(), false);
    const auto [thumb, main] = images->SaveImageWithThumb(portrait());
    frame->MainName = main;
    QString shownFile;
    QSize shownSize;
    // The replacement notes the file and size it is given, so no window opens here; the real one
    // is built below from the same values.
    frame->ShowMainWindow = [&](const QString &file, int w, int h, QWidget *) {
        shownFile = file;
        shownSize = QSize(w, h);
    };
    frame->mnuMainImageClick();
    EXPECT_EQ(local + QLatin1Char('/') + main, shownFile);
    EXPECT_EQ(QSize(300, 400), shownSize);

    TfrmMainImage window(shownFile, 300, 400);
    EXPECT_EQ(QStringLiteral("300 X 400"), window.windowTitle());
    EXPECT_EQ(QSize(300, 400), window.findChild<QLabel *>(QStringLiteral("Image1"))->size());
}

TEST(VideoCaptureImage, WithoutACameraSaysSoAndGivesNothing)
{
    MessageService::Script script;
    // 3 is no default, so finding it unchanged shows that a failed capture leaves the caller's
    // index alone.
    int index = 3;
    EXPECT_TRUE(Tfm_VideoCaptureImage::Execute(index).isNull());
    EXPECT_EQ(3, index);
    EXPECT_EQ(QStringList{QStringLiteral("没有发现可以使用的视频捕捉设备 !")}, script.texts());
}

TEST(VideoCaptureImage, OpensTheStoredCameraOnlyWhenItIsOneOfTheOthers)
{
    // A stored index counts only from 0 to count - 1, anything else falls back to 0. With 2
    // cameras, 1 opens 1, while 5 and -1 open 0; with a single camera, 1 is already out of range.
    const struct { int stored, count, opened; } cases[] = {
        {1, 2, 1}, {0, 2, 0}, {5, 2, 0}, {-1, 2, 0}, {2, 3, 2}, {1, 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.opened, Tfm_VideoCaptureImage::StartIndex(c.stored, c.count)) << c.stored << " of " << c.count;
}

// A landscape camera frame becomes the portrait: the middle of the frame
// covers 300 x 400, the sides are cut, and it is stored as a JPEG the
// store reads back at that size.
TEST_F(MemberPicture, ACameraFrameIsStoredAsAPortraitJpeg)
{
    // At a ratio of 3 to 4, a height of 480 leaves 360 columns, so 140 are cut on each side. The
    // 100 blue columns lie wholly within the left cut, and both edges of the result must be red.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::red);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 480; ++y)
            frame.setPixel(x, y, qRgb(0, 0, 255));   // the left edge, cut off by the portrait
    const QImage picture = Tfm_VideoCaptureImage::FrameToPicture(frame);
    ASSERT_EQ(QSize(300, 400), picture.size());
    // The alpha bits are forced on, because qRgb gives an opaque value and the comparison is meant
    // for the colour only.
    EXPECT_EQ(qRgb(255, 0, 0), picture.pixel(0, 200) | 0xff000000);
    EXPECT_EQ(qRgb(255, 0, 0), picture.pixel(299, 200) | 0xff000000);
    EXPECT_TRUE(Tfm_VideoCaptureImage::FrameToPicture(QImage()).isNull());

    initLocalOnly();
    const QString name = images->SavePng(picture);
    QFile file(local + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
    const QImage stored = QImage::fromData(bytes, "JPG");
    EXPECT_EQ(QSize(300, 400), stored.size());
    // JPEG is lossy, so the red is checked with a margin instead of for exactly 255 and 0.
    EXPECT_GT(qRed(stored.pixel(10, 200)), 200);
    EXPECT_LT(qBlue(stored.pixel(10, 200)), 60);
}

} // namespace
