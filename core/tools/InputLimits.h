#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QDomDocument;
class QXmlStreamReader;

namespace quellix {

// The bounds every reader of data from outside keeps, in one place: how deep
// and how long an XML document from a server, a client, an upload or a file
// others wrote may be, and how many bytes each kind of reply is read up to.
// A document past them is refused with a clear reason before any parser
// builds a tree of it, so neither the server nor the shop program can be
// brought down by a nesting or a size no peer of theirs ever sends.
class InputLimits
{
public:
    InputLimits() = delete;

    // The deepest nesting of elements any document of ours has is under ten.
    static constexpr int MaxXmlDepth = 128;
    // A document's length in bytes (or characters of text already decoded).
    static constexpr qsizetype MaxXmlSize = 64 * 1024 * 1024;

    // Reply bodies read into memory, by kind.
    static constexpr qint64 MaxSoapReplyBytes = 64 * 1024 * 1024;
    static constexpr qint64 MaxWebReplyBytes = 8 * 1024 * 1024;
    static constexpr qint64 MaxUploadAnswerBytes = 1024 * 1024;
    static constexpr qint64 MaxPageBytes = 4 * 1024 * 1024;
    static constexpr qint64 MaxImageBytes = 16 * 1024 * 1024;
    // A request body the stand-in server reads whole; a larger one is
    // refused from its headers.
    static constexpr qint64 MaxRequestBodyBytes = 8 * 1024 * 1024;

    // Empty when the document is within the limits, else why it is not. The
    // check walks the markup once without building anything and without
    // recursion; it also refuses a document type with an inline declaration
    // part, whose entities could grow a small text into a huge or deep one.
    static QString xmlProblem(QByteArrayView bytes);
    static QString xmlProblem(QStringView text);
    // The same, raising quellix::Exception("XML: <reason>").
    static void requireXml(QByteArrayView bytes);
    static void requireXml(QStringView text);

    // QDomDocument::setContent behind the limits: false, with the reason in
    // error, for a document past them or malformed.
    static bool setContent(QDomDocument &doc, const QString &text, QString *error = nullptr);
    static bool setContent(QDomDocument &doc, const QByteArray &bytes, QString *error = nullptr);

    // The text of the element the reader stands on, its children's text
    // included, read in a loop instead of the reader's own recursion; the
    // reader stops with an error past MaxXmlDepth.
    static QString readElementText(QXmlStreamReader &reader);

    // The reason a reply of `bytes` is refused when it passes `limit`.
    static QString replyTooLargeText(qint64 limit);
};

} // namespace quellix
