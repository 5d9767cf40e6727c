#include "ProgramStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

namespace quellix {
namespace {

QIcon pngIcon(const char *name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                .arg(QLatin1String(name))
                                .arg(size),
                            "PNG");
        // The built-in PNG reader, without asking the plugins first.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

ProgramStyle::ProgramStyle(const QString &key) : QProxyStyle(key) {}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    const bool rtl = widget ? widget->layoutDirection() == Qt::RightToLeft : QApplication::isRightToLeft();
    QIcon icon;
    // An icon theme of the desktop has its say first, as in the base style.
    // The freedesktop fallback that X gives without a desktop holds no such
    // arrows: the base style then draws the same pictures as below.
    if (const QString theme = QIcon::themeName(); !theme.isEmpty() && theme != QIcon::fallbackThemeName())
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        icon = rtl ? pngIcon("toolbar-ext-h-rtl", {8, 16, 32}) : pngIcon("toolbar-ext-h", {8, 16, 32});
    else if (standardIcon == SP_ToolBarVerticalExtensionButton)
        icon = pngIcon("toolbar-ext-v", {5, 10, 20});
    // A theme or a Qt without these pictures: the platform's style decides.
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}

} // namespace quellix
