#include "PYIndexUnit.h"

#include "GbkCodec.h"
#include "PinyinTable.h"

#include <memory>

namespace quellix {
namespace {

constexpr char kUnknown[] = "?  ";

// The cell of a pair, or the "?" cell when the pair is outside the tables.
const char *cellOf(uchar lead, uchar trail)
{
    int table = -1;
    int index = 0;
    if (trail >= 0xA1 && trail <= 0xFE) {
        const int pos = trail - 0xA1;
        if (lead >= 0xB0 && lead <= 0xD7) {
            table = PinyinTable::Gb2312Level1;
            index = (lead - 0xB0) * 94 + pos;
        } else if (lead >= 0xD8 && lead <= 0xF7) {
            table = PinyinTable::Gb2312Level2;
            index = (lead - 0xD8) * 94 + pos;
        } else if (lead >= 0x81 && lead <= 0xA0) {
            table = PinyinTable::GbkArea3Upper;
            index = (lead - 0x81) * 94 + pos;
        }
    } else if (trail >= 0x40 && trail <= 0xA0 && trail != 0x7F) {
        // 0x7F is never a trail byte, so the range closes up after it.
        const int pos = trail < 0x7F ? trail - 0x40 : trail - 0x41;
        if (lead >= 0x81 && lead <= 0xA0) {
            table = PinyinTable::GbkArea3Lower;
            index = (lead - 0x81) * 96 + pos;
        } else if (lead >= 0xB0 && lead <= 0xFD) {
            table = PinyinTable::GbkArea4;
            index = (lead - 0xB0) * 96 + pos;
        }
    }
    if (table < 0)
        return kUnknown;
    return PinyinTable::kCells + 3 * (PinyinTable::kTableStart[table] + index);
}

// The first initial of every byte pair, indexed by lead * 256 + trail, built
// once from the cells: long texts then cost one load per character.
const char *firstInitials()
{
    static const auto table = [] {
        auto t = std::make_unique<char[]>(65536);
        for (int lead = 0; lead < 256; ++lead)
            for (int trail = 0; trail < 256; ++trail)
                t[lead * 256 + trail] = cellOf(uchar(lead), uchar(trail))[0];
        return t;
    }();
    return table.get();
}

// Writes the code of a GBK text into dst, which has room for as many units
// as the text has bytes (the code is never longer); answers its length.
template<typename Unit>
qsizetype walk(const QByteArray &gbkText, Unit *dst)
{
    const auto *p = reinterpret_cast<const uchar *>(gbkText.constData());
    const qsizetype n = gbkText.size();
    const char *initials = firstInitials();
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = p[i];
        if (b < 0x80) {
            dst[w++] = Unit(b);
        } else if (i + 1 < n) {
            dst[w++] = Unit(uchar(initials[b * 256 + p[i + 1]]));
            ++i;
        } else {
            dst[w++] = Unit('?');
        }
    }
    return w;
}

} // namespace

QString PYIndexUnit::GetCharPYIndex(uchar lead, uchar trail, bool firstOnly)
{
    const char *cell = cellOf(lead, trail);
    if (firstOnly)
        return QString(QLatin1Char(cell[0]));
    int n = 0;
    while (n < 3 && cell[n] != ' ')
        ++n;
    return QString::fromLatin1(cell, n);
}

QByteArray PYIndexUnit::GetPYIndexStr(const QByteArray &gbkText)
{
    QByteArray out(gbkText.size(), Qt::Uninitialized);
    out.truncate(walk(gbkText, out.data()));
    return out;
}

QString PYIndexUnit::GetPYIndexStr(const QString &text)
{
    // A character GBK lacks (a rare name character, an emoji) has no initial
    // to find it by: it gives no letter rather than the codec's "?".
    QByteArray gbk = GbkCodec::encode(text);
    if (gbk.contains('?') && gbk.count('?') != text.count(QLatin1Char('?'))) {
        gbk.clear();
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString one = text.mid(i, units);
            const QByteArray bytes = GbkCodec::encode(one);
            if (bytes != "?" || one == QStringLiteral("?"))
                gbk += bytes;
            i += units;
        }
    }
    // Every character gives at most one letter, whatever its byte count.
    QString out(qMin(gbk.size(), text.size()), Qt::Uninitialized);
    out.truncate(walk(gbk, reinterpret_cast<char16_t *>(out.data())));
    return out;
}

} // namespace quellix
