#pragma once

#include <QProxyStyle>

namespace quellix {

// The application's style: the platform's own, with the tool bars' extension
// arrows read as the PNG pictures they are. Asked through a file name without
// its format, Qt loads every image-format plugin (and the SVG library) to
// find who reads it, which made up a good part of the start of the program,
// before its first tool bar was shown. A scroll bar's thumb is drawn darker
// than its groove, so it reads as the thumb.
class ProgramStyle : public QProxyStyle
{
public:
    // The style of that name (QStyleFactory's keys), the platform's by default.
    explicit ProgramStyle(const QString &key = QString());
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    // Data is shown as the text it is: a label that did not ask for rich text
    // is plain text (a member named "<h1>Amy</h1>" reads so), and a tip that
    // looks like HTML is shown as its characters. Our own rich captions say
    // Qt::RichText where they are made. A one-line box without a check of
    // its own drops pasted line breaks and never keeps half a character.
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget *widget) override;
    void polish(QApplication *app) override;
    void unpolish(QApplication *app) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace quellix
