/*
 * Fetches a picture on a worker thread behind a modal wait text, then shows it in a dialog of its
 * own. ShowImage drives the sequence: LoadImage runs on the worker and reports failure as text, a
 * queued call carries the result to the GUI thread and ends the wait, and only then is the picture
 * dialog built.
 */
#include "sale/ui/Tfm_ShowMemberImage.h"

#include "core/tools/Exceptions.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace quellix {

Tfm_ShowMemberImage::Tfm_ShowMemberImage(const QImage &image, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("会员照片"));
    auto *layout = new QVBoxLayout(this);
    Image_Main = new QLabel(this);
    // Fits the picture into 480 by 480 and keeps its shape: 960x480 becomes 480x240, and a small
    // 240x120 is enlarged to 480x240 too.
    Image_Main->setAlignment(Qt::AlignCenter);
    // The pixmap is made here, on the GUI thread; the worker only decoded.
    Image_Main->setPixmap(QPixmap::fromImage(image.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(Image_Main);
}

void Tfm_ShowMemberImage::keyPressEvent(QKeyEvent *)
{
    accept();
}

bool Tfm_ShowMemberImage::IsSafeImageName(const QString &imageName)
{
    const QString name = imageName.trimmed();
    // Two dots are refused anywhere, so "a..b.jpg" fails as well as "..".
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

QImage Tfm_ShowMemberImage::LoadImage(const QString &imageName, const ImageFile &imageFile, QString &error)
{
    try {
        // The check comes before the callback, so a refused name is never fetched.
        if (!IsSafeImageName(imageName))
            throw Exception(QStringLiteral("图片名称无效"));
        const QString file = imageFile(imageName);
        QImageReader reader(file);
        QImage image = reader.read();
        if (image.isNull())
            throw Exception(reader.errorString());
        return image;
    } catch (const Exception &e) {
        // Failures become text here because an exception must not leave the thread function; the
        // null image returned below marks the failure.
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    return QImage();
}

void Tfm_ShowMemberImage::ShowImage(const QString &imageName, const ImageFile &imageFile, QWidget *parent)
{
    // The wait text stays modal while the worker fetches; the worker hands
    // its QImage back through a queued call and never touches a widget.
    QDialog wait(parent);
    wait.setWindowTitle(QStringLiteral("提示"));
    auto *layout = new QVBoxLayout(&wait);
    layout->addWidget(new QLabel(QStringLiteral("正在加载会员图片"), &wait));
    QImage image;
    QString error;
    QPointer<QDialog> waitPtr(&wait);
    std::unique_ptr<QThread> worker(QThread::create([imageName, imageFile, &image, &error, waitPtr] {
        QString failure;
        QImage loaded = LoadImage(imageName, imageFile, failure);
        // Keeps the wait text up for at least half a second, so it does not just flash by on a
        // quick load.
        QThread::msleep(500);
        QMetaObject::invokeMethod(
            waitPtr.data(),
            [&image, &error, loaded, failure, waitPtr] {
                // Runs on the GUI thread inside wait.exec(), so both results are set before
                // accept() ends that loop.
                image = loaded;
                error = failure;
                if (waitPtr)
                    waitPtr->accept();
            },
            Qt::QueuedConnection);
    }));
    worker->start();
    wait.exec();
    // The thread may still be finishing after it has posted its call; it must end before the
    // QThread and the locals it refers to are destroyed.
    worker->wait();
    if (image.isNull())
        throw Exception(QStringLiteral("加载会员图片失败：") + error);
    Tfm_ShowMemberImage dialog(image, parent);
    dialog.exec();
}

} // namespace quellix
