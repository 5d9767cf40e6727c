/*
 * Converts between text, numbers and variants, and supplies new GUIDs and the program folder. The
 * functions do not call one another. The number conversions rest on FloatToStr and StrToFloat, the
 * half-width conversion on the bytes of GbkCodec. GetBetween answers a missing mark with an empty
 * text, while AbsIntPart throws EConvertError for a number it cannot return.
 */
#include "UPublicKW.h"

#include "DelphiFormat.h"
#include "EConvertError.h"
#include "GbkCodec.h"
#include "ProgramHome.h"

#include <QDir>
#include <QUuid>

#include <cmath>

namespace quellix {

QString UPublicKW::NewGuidStr()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return QString();
    return id.toString(QUuid::WithBraces).toUpper();
}

QString UPublicKW::GetBetween(const QString &text, QChar startCh, QChar endCh)
{
    if (text.trimmed().isEmpty())
        return QString();
    const qsizetype s = text.indexOf(startCh);
    if (s < 0)
        return QString();
    // Starting after s allows the same character on both sides.
    const qsizetype e = text.indexOf(endCh, s + 1);
    if (e < 0)
        return QString();
    return text.mid(s + 1, e - s - 1);
}

QString UPublicKW::FullWidthToHalfWidth(const QString &text)
{
    const QByteArray in = GbkCodec::encode(text);
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c1 = uchar(in[i]);
        if (c1 < 0x80) {
            out.append(char(c1));
            ++i;
            continue;
        }
        if (i + 1 >= n) // a lead byte without its partner: nothing to pair it with
            break;
        const uchar c2 = uchar(in[i + 1]);
        // Row A3 holds the full-width ASCII forms, with the second byte 0x80 above the plain code:
        // "１" is A3 B1 and becomes 0x31, "1".
        if (c1 == 0xA3)
            out.append(char(c2 - 0x80));
        else if (c1 == 0xA1 && c2 == 0xA1)
            out.append("   ");
        else {
            // Every other double-byte character is kept whole: re-reading its
            // second byte as the start of a character would garble the text
            // after punctuation such as "。" (A1 A3).
            out.append(char(c1));
            out.append(char(c2));
        }
        i += 2;
    }
    return GbkCodec::decode(out);
}

QString UPublicKW::GetExePath()
{
    QString home = QDir::toNativeSeparators(ProgramHome::path());
    // A root folder already ends in a separator; with one ensured, callers can append a file name
    // directly.
    if (!home.endsWith(QDir::separator()))
        home += QDir::separator();
    return home;
}

int UPublicKW::AbsIntPart(double x)
{
    QString text = FloatToStr(x);
    if (text.contains(QLatin1Char('E')) || text.contains(QLatin1Char('N')) || text.contains(QLatin1Char('I')))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.truncate(dot);
    bool ok = false;
    // Fails above 2147483647, so a number too large for int throws instead of wrapping.
    const int v = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

double UPublicKW::VarToFloatDef0(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toDouble();
    default:
        break;
    }
    // Other types are read through their text; the 0 for null values does not apply here, and
    // StrToFloat decides the outcome.
    const QString text = value.toString();
    return StrToFloat(text);
}

} // namespace quellix
