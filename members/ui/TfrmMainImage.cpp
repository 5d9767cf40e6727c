/*
 * Shows a picture file in a modal window of fixed size, stretched to the width and height the
 * caller gives without keeping its proportions.
 */
#include "TfrmMainImage.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace quellix {

TfrmMainImage::TfrmMainImage(const QString &fileName, int width, int height, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMainImage"));
    setWindowTitle(QStringLiteral("%1 X %2").arg(width).arg(height));
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(width, height);
    // A file that can't be read gives a null pixmap; the window then opens at the same size with
    // an empty area.
    const QPixmap picture(fileName);
    if (!picture.isNull())
        image->setPixmap(picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image);
    // Ties the window to the size of the picture label, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmMainImage::Execute(const QString &fileName, int width, int height, QWidget *parent)
{
    TfrmMainImage window(fileName, width, height, parent);
    window.exec();
}

} // namespace quellix
