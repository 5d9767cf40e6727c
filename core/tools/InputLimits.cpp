/*
 * Checks XML against the size and nesting limits before a parser sees it. Both xmlProblem
 * overloads run the same scan, which returns an empty string or the reason for refusal; requireXml
 * turns that reason into an Exception, and setContent hands it back through `error`. The scan does
 * not judge whether the markup is well formed, which is left to the parser. readElementText
 * applies the depth limit separately, to a stream reader already under way.
 */
#include "InputLimits.h"

#include "Exceptions.h"

#include <cstring>
#include <type_traits>

#include <QDomDocument>
#include <QXmlStreamReader>

namespace quellix {
namespace {

QString depthText()
{
    return QStringLiteral("层次超过 %1 层").arg(InputLimits::MaxXmlDepth);
}

QString sizeText()
{
    return QStringLiteral("长度超过 %1 字节").arg(InputLimits::MaxXmlSize);
}

// One pass over the markup, counting open elements. The characters that
// matter are all ASCII, and neither UTF-8 nor GBK uses ASCII values inside a
// multi-byte character, so bytes and text are walked alike.
template <typename Unit>
QString scan(const Unit *p, qsizetype n)
{
    if (n > InputLimits::MaxXmlSize)
        return sizeText();
    // Reading past the end gives 0, so lookahead needs no bounds checks. The unsigned cast keeps
    // bytes from 0x80 up from being sign-extended.
    auto c = [&](qsizetype i) -> char16_t { return i < n ? char16_t(std::make_unsigned_t<Unit>(p[i])) : 0; };
    auto startsAt = [&](qsizetype i, const char *word) {
        for (; *word; ++word, ++i)
            if (c(i) != char16_t(*word))
                return false;
        return true;
    };
    // The index just past `word` from i on, n when it never comes.
    auto skipPast = [&](qsizetype i, const char *word) {
        for (; i < n; ++i)
            if (startsAt(i, word))
                return i + qsizetype(std::strlen(word));
        return n;
    };
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        if (c(i) != u'<') {
            ++i;
            continue;
        }
        const char16_t next = c(i + 1);
        if (next == u'/') {
            i = skipPast(i, ">");
            // A stray end tag never takes the depth below zero, where it would make room for extra
            // nesting later.
            if (depth > 0)
                --depth;
        } else if (next == u'?') {
            i = skipPast(i, "?>");
        } else if (startsAt(i, "<!--")) {
            // The search starts behind the opening mark, so in "<!-->" its own dashes are not
            // taken for the end of the comment.
            i = skipPast(i + 4, "-->");
        } else if (startsAt(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else {
            // A tag, or a document type of which only the plain form is
            // taken; quoted values may hold any of the marks.
            const bool declaration = next == u'!';
            qsizetype j = i + 1;
            char16_t quote = 0;
            for (; j < n; ++j) {
                const char16_t ch = c(j);
                // Inside quotes only the same quote character counts, so the ">" in <a b="x>y">
                // does not end the tag.
                if (quote) {
                    if (ch == quote)
                        quote = 0;
                } else if (ch == u'"' || ch == u'\'') {
                    quote = ch;
                } else if (ch == u'>') {
                    break;
                } else if (declaration && ch == u'[') {
                    return QStringLiteral("不接受内含声明的文档类型");
                }
            }
            // An unclosed tag ends the scan with no complaint about limits; nothing after it could
            // add depth.
            if (j >= n)
                break;
            // A self-closing tag opens nothing and isn't counted. With a limit of 128, the 128th
            // open element passes and the 129th is refused.
            if (!declaration && c(j - 1) != u'/' && ++depth > InputLimits::MaxXmlDepth)
                return depthText();
            i = j + 1;
        }
    }
    return QString();
}

} // namespace

QString InputLimits::xmlProblem(QByteArrayView bytes)
{
    return scan(bytes.data(), bytes.size());
}

QString InputLimits::xmlProblem(QStringView text)
{
    return scan(text.utf16(), text.size());
}

void InputLimits::requireXml(QByteArrayView bytes)
{
    if (const QString why = xmlProblem(bytes); !why.isEmpty())
        throw Exception(QStringLiteral("XML: ") + why);
}

void InputLimits::requireXml(QStringView text)
{
    if (const QString why = xmlProblem(text); !why.isEmpty())
        throw Exception(QStringLiteral("XML: ") + why);
}

namespace {

template <typename Input>
bool limitedContent(QDomDocument &doc, const Input &input, QString *error)
{
    if (const QString why = InputLimits::xmlProblem(input); !why.isEmpty()) {
        if (error)
            *error = why;
        // Clearing keeps a tree from an earlier load from being mistaken for the refused document.
        doc.clear();
        return false;
    }
    return bool(doc.setContent(input, error));
}

} // namespace

bool InputLimits::setContent(QDomDocument &doc, const QString &text, QString *error)
{
    return limitedContent(doc, text, error);
}

bool InputLimits::setContent(QDomDocument &doc, const QByteArray &bytes, QString *error)
{
    return limitedContent(doc, bytes, error);
}

QString InputLimits::readElementText(QXmlStreamReader &reader)
{
    QString out;
    // Starts at 1 for the element the reader already stands on, so 0 means its own end tag, where
    // the reader is left.
    int depth = 1;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > MaxXmlDepth) {
                reader.raiseError(depthText());
                return out;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 0)
                return out;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            out += reader.text();
            break;
        default:
            break;
        }
    }
    // Reached when the input ends or breaks off early. The text is then partial, and only the
    // reader's error state tells the caller so.
    return out;
}

QString InputLimits::replyTooLargeText(qint64 limit)
{
    return QStringLiteral("服务器返回的数据超过 %1 字节，已拒收").arg(limit);
}

} // namespace quellix
