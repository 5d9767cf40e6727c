/*
 * Converts a font record to and from one line of text, and to and from Qt's own font and colour
 * classes. Both fromQFont and StrToFont end in setSize, so the height always follows from the
 * point size there. StrToFont reads its items in the order FontToStr writes them, so the two must
 * change together.
 */
#include "Tvx_FontTools.h"

#include "core/tools/EConvertError.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

#include <cmath>

namespace quellix {
namespace {

int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace

void TFontText::setSize(int points)
{
    // At 9 points, 9 * 96 / 72 = 12 gives height -12; 10 points give 13.33, rounded to -13.
    size = points;
    height = -int(std::lround(points * 96.0 / 72.0));
}

QFont TFontText::toQFont() const
{
    QFont f(name);
    f.setPointSize(size > 0 ? size : 9);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

QColor TFontText::toQColor() const
{
    if (color < 0)
        return QGuiApplication::palette().color(QPalette::WindowText);
    // Windows colours are 0x00BBGGRR.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TFontText TFontText::fromQFont(const QFont &font, const QColor &color)
{
    TFontText t;
    t.name = font.family();
    t.setSize(font.pointSize() > 0 ? font.pointSize() : 9);
    t.bold = font.bold();
    t.italic = font.italic();
    t.underline = font.underline();
    t.strikeOut = font.strikeOut();
    // An invalid colour leaves the negative default in place, which toQColor turns into the
    // palette's window text.
    if (color.isValid())
        t.color = qint32(color.red() | (color.green() << 8) | (color.blue() << 16));
    return t;
}

QString Tvx_FontTools::FontToStr(const TFontText &f)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6,[%7%8%9%10]")
        .arg(f.charset)
        .arg(f.color)
        .arg(f.height)
        .arg(f.name)
        .arg(f.pitch)
        .arg(f.size)
        .arg(f.bold ? 1 : 0)
        .arg(f.italic ? 1 : 0)
        .arg(f.underline ? 1 : 0)
        .arg(f.strikeOut ? 1 : 0);
}

void Tvx_FontTools::StrToFont(const QString &text, TFontText &font)
{
    QString rest = text;
    // Cuts off the text up to the next comma. With no comma left it takes everything, and later
    // calls return an empty string, which toInt rejects.
    auto take = [&rest]() {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        QString head = comma < 0 ? rest : rest.left(comma);
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        return head;
    };
    const int charset = toInt(take());
    const int color = toInt(take());
    const int height = toInt(take());
    const QString name = take();
    const int pitch = toInt(take());
    const int size = toInt(take());
    // The items are all parsed before this first assignment, so a bad number leaves font
    // untouched.
    font.charset = charset;
    font.color = color;
    font.height = height;
    font.name = name;
    font.pitch = pitch;
    // Replaces the height stored above with the one computed from size.
    font.setSize(size);
    const qsizetype open = rest.indexOf(QLatin1Char('['));
    if (open >= 0) {
        const QString flags = rest.mid(open + 1, 4);
        bool *styles[4] = {&font.bold, &font.italic, &font.underline, &font.strikeOut};
        for (int i = 0; i < flags.size() && i < 4; ++i)
            if (flags[i] == QLatin1Char('1'))
                *styles[i] = true;
    }
}

} // namespace quellix
