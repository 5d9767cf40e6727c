#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace quellix {

// A font as the member screens store it: character set, colour (a Windows
// colour value; system colours are negative), height, face, pitch, size and
// the four styles. Kept apart from QFont because QFont has no colour or
// character set.
struct TFontText
{
    int charset = 134; // GB2312
    qint32 color = -16777208; // the window-text system colour
    int height = -12;
    QString name;
    int pitch = 0;
    int size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // The size decides the height (96 dots per inch), as setting it did.
    void setSize(int points);
    QFont toQFont() const;
    // System colours map to the palette's window text.
    QColor toQColor() const;
    static TFontText fromQFont(const QFont &font, const QColor &color = QColor());
};

// Fonts stored as text: "charset,color,height,name,pitch,size,[BIUS]" with
// "1"/"0" flags for bold, italic, underline and strike-out.
class Tvx_FontTools
{
public:
    Tvx_FontTools() = delete;

    static QString FontToStr(const TFontText &font);
    // Sets the six items in order (the size last, deciding the height); each
    // flag "1" adds its style, "0" leaves it as it was. A non-numeric item
    // raises EConvertError.
    static void StrToFont(const QString &text, TFontText &font);
};

} // namespace quellix
