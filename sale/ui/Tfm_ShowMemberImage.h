#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QLabel;

namespace quellix {

// "会员照片": the member's picture, shown when a card is bound. The picture
// is fetched and decoded on a worker while a wait text shows; any key
// closes it.
class Tfm_ShowMemberImage : public QDialog
{
    Q_OBJECT
public:
    // The local file of a picture name, fetched when needed; called on the worker.
    using ImageFile = std::function<QString(const QString &imageName)>;

    explicit Tfm_ShowMemberImage(const QImage &image, QWidget *parent = nullptr);

    // Loads the picture of `imageName` and shows it modally; raises
    // "加载会员图片失败：" with the cause when it cannot be loaded.
    static void ShowImage(const QString &imageName, const ImageFile &imageFile, QWidget *parent = nullptr);
    // A picture name from the server must be a plain file name before it
    // becomes a path: no folders, no drive, no parent steps.
    static bool IsSafeImageName(const QString &imageName);
    // The worker's part: the picture of the name, or the failure's text.
    static QImage LoadImage(const QString &imageName, const ImageFile &imageFile, QString &error);

    QLabel *Image_Main = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace quellix
