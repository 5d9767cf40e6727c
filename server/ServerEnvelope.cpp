/*
 * Turns a request body into an operation name with its arguments, and turns results or failures
 * into SOAP envelopes. parse goes through the body with a pull reader, tracking depth and element
 * count, and gives up at the first bound passed. reply, streamReply and fault all begin with
 * writeEnvelopeStart and must close the two elements it leaves open. streamReply writes through
 * SendingDevice, which hands filled pieces to the caller's function, so a failed send has to
 * travel back through the device to stop the work.
 */
#include "ServerEnvelope.h"

#include "DoorBounds.h"
#include "ServerNames.h"
#include "SoapResult.h"

#include "core/tools/InputLimits.h"

#include <QIODevice>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quellix {
namespace {
// Requests are checked against this namespace and replies are written in it, so both sides keep to
// the same SOAP version.
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
}

bool ServerEnvelope::namesArgument(const QString &argument)
{
    static const QStringList names{
        // accounts, serials, cards, shops, bills and keys
        QStringLiteral("user"), QStringLiteral("sUserName"), QStringLiteral("sSerialNumber"), QStringLiteral("cardno"),
        QStringLiteral("newcardno"), QStringLiteral("sLoginCookie"), QStringLiteral("sCallName"), QStringLiteral("sBillGUID"),
        QStringLiteral("sBookingKey"), QStringLiteral("sBillCode"), QStringLiteral("nShopID"), QStringLiteral("shopid"),
        QStringLiteral("sTableName"),
        // secrets and where they are sent
        QStringLiteral("password"), QStringLiteral("safekey"), QStringLiteral("newcardpsw"), QStringLiteral("sProtectPassword"),
        QStringLiteral("sOldPassword"), QStringLiteral("sNewPassword"), QStringLiteral("sMobilePhone"), QStringLiteral("sEmail")};
    // The whole name must match, but in any case: "CardNo" is held to the short bound like
    // "cardno", while "cardno2" is not in the list.
    return names.contains(argument, Qt::CaseInsensitive);
}

std::optional<ServerEnvelope::Request> ServerEnvelope::parse(const QByteArray &body, QString *why, const QString &service)
{
    const auto refuse = [&](const QString &reason) -> std::optional<Request> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // A request past the limits is no SOAP call of any client.
    if (const QString problem = InputLimits::xmlProblem(body); !problem.isEmpty())
        return refuse(problem);
    // Counted as the reader goes, so a request past a bound is refused
    // before its arguments are made: what it costs is the reader's, not a
    // list of millions of empty arguments.
    QXmlStreamReader xml(body);
    Request request;
    int depth = 0;          // 1 Envelope, 2 Body, 3 operation, 4 argument
    int elements = 0;
    bool inBody = false;
    bool haveOperation = false;
    // The operation's own bounds, once its element is read (none for an
    // operation that declared none: the server answers it with no work).
    DoorBounds::Takes takes(MaxArguments, InputLimits::MaxXmlSize);
    bool ownBounds = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (++elements > MaxElements)
                return refuse(QStringLiteral("more than %1 elements").arg(MaxElements));
            if (depth > MaxDepth)
                return refuse(QStringLiteral("elements nested deeper than %1").arg(MaxDepth));
            // Only the root can be at depth 1, so a body with another root, or an Envelope of
            // another namespace, is refused at its first element.
            if (depth == 1 && !(xml.name() == u"Envelope" && xml.namespaceUri() == kEnvelopeNs))
                return refuse(QStringLiteral("no SOAP envelope"));
            // A Header also sits at depth 2 but leaves inBody false, so its elements count towards
            // the bounds and are never taken as operation or arguments.
            if (depth == 2 && xml.name() == u"Body" && xml.namespaceUri() == kEnvelopeNs)
                inBody = true;
            else if (depth == 3 && inBody && !haveOperation) {
                request.operation = xml.name().toString();
                request.nameSpace = xml.namespaceUri().toString();
                haveOperation = true;
                // Looked up as soon as the operation is known, so the bounds already hold for its
                // first argument.
                ownBounds = !service.isEmpty() && DoorBounds::find(service, request.operation, &takes);
            } else if (depth == 4 && inBody) {
                // Checked before the append: with 64 arguments held, the 65th is refused without
                // its text being read.
                if (request.args.size() >= MaxArguments)
                    return refuse(QStringLiteral("more than %1 arguments").arg(MaxArguments));
                if (ownBounds && request.args.size() >= takes.arguments)
                    return refuse(QStringLiteral("more than the %1 arguments %2 takes").arg(takes.arguments).arg(request.operation));
                // Cut to one unit past the bound, so a huge element name is not copied whole, yet
                // a cut name still shows as longer than any permitted one.
                const QString name = xml.name().left(ServerNames::MaxNameChars + 1).toString();
                const bool isName = namesArgument(name) || (ownBounds && takes.isName(name));
                const qsizetype longest = isName ? ServerNames::MaxNameChars : takes.textChars;
                QString text;
                // An argument's own elements count as any others; a name
                // argument has none and is refused past its bound as read.
                for (int inner = 0; inner >= 0;) {
                    // This loop reads up to the argument's own end element. inner counts the open
                    // child elements: a child's start makes it 1, its end 0, and the argument's
                    // end -1, which stops the loop. Text inside children is joined to the
                    // argument's, so x followed by a child holding y gives "xy".
                    const auto t = xml.readNext();
                    if (t == QXmlStreamReader::StartElement) {
                        // The argument itself is at depth 4, so its children may nest 12 deep; a
                        // 13th level would make 17 and is refused.
                        if (isName || ++elements > MaxElements || depth + ++inner > MaxDepth)
                            return refuse(isName ? QStringLiteral("argument %1 holds elements").arg(name.left(64))
                                                 : QStringLiteral("more than %1 elements, or deeper than %2, in argument %3")
                                                       .arg(MaxElements)
                                                       .arg(MaxDepth)
                                                       .arg(name.left(64)));
                    } else if (t == QXmlStreamReader::EndElement) {
                        --inner;
                    } else if (t == QXmlStreamReader::Characters || t == QXmlStreamReader::EntityReference) {
                        text += xml.text();
                        // Tested after each piece of text, since the reader may deliver one
                        // argument's text in several.
                        if (text.size() > longest)
                            return refuse(QStringLiteral("argument %1 longer than %2").arg(name.left(64)).arg(longest));
                    } else if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument) {
                        return refuse(QStringLiteral("malformed"));
                    }
                }
                request.args.append({name, text});
                --depth; // its end element was read above
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inBody = false;
            --depth;
        }
    }
    // A body that breaks off or turns malformed after the operation was read ends the loop with an
    // error, so a half-read request is never returned.
    if (xml.hasError() || !haveOperation)
        return refuse(xml.hasError() ? xml.errorString() : QStringLiteral("no operation"));
    return request;
}

// Leaves Envelope and Body open for the caller to close. The namespaces are written before the
// first element, which makes the writer declare them on Envelope.
static void writeEnvelopeStart(QXmlStreamWriter &w)
{
    w.writeStartDocument();
    w.writeNamespace(kEnvelopeNs, QStringLiteral("soap"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
}

QByteArray ServerEnvelope::reply(const QString &nameSpace, const QString &operation, bool hasResult, const QString &result)
{
    QByteArray out;
    // Only a first estimate; escaping can make the result longer, and the array then grows.
    out.reserve(400 + result.size());
    QXmlStreamWriter w(&out);
    writeEnvelopeStart(w);
    w.writeStartElement(operation + QStringLiteral("Response"));
    // Must follow the start element directly, while its tag is still open, so that the declaration
    // lands on the Response element and covers the Result inside it.
    w.writeDefaultNamespace(nameSpace);
    // Without a result the Response stays empty, which differs from an empty result: that still
    // writes its Result element.
    if (hasResult)
        w.writeTextElement(operation + QStringLiteral("Result"), result);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

namespace {

// Where a streamed reply is written: gathered into pieces of about 64 KB,
// each sent as it fills, so the reply is never held whole.
class SendingDevice : public QIODevice
{
public:
    explicit SendingDevice(const std::function<bool(const char *, size_t)> &send) : m_send(send)
    {
        // The spare room is for the write that crosses the limit: 65,000 bytes held plus 1,000
        // more make 66,000, which go out as one piece.
        m_piece.reserve(kPiece + 4096);
        open(QIODevice::WriteOnly);
    }
    // Also called at the end for the remainder. An empty piece is not sent, and after a failure
    // nothing more is.
    bool flushPiece()
    {
        if (m_failed || m_piece.isEmpty())
            return !m_failed;
        m_failed = !m_send(m_piece.constData(), size_t(m_piece.size()));
        m_piece.clear();
        return !m_failed;
    }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed)
            return -1;
        m_piece.append(data, size);
        if (m_piece.size() >= kPiece && !flushPiece())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype kPiece = 64 * 1024;
    // A reference, so the caller's function must outlive the device.
    const std::function<bool(const char *, size_t)> &m_send;
    QByteArray m_piece;
    // Once set it stays set, so every later write returns -1 and a reply with a gap is never
    // continued.
    bool m_failed = false;
};

} // namespace

bool ServerEnvelope::streamReply(const QString &nameSpace, const QString &operation, ResultStream &stream,
                                 const std::function<bool(const char *, size_t)> &send)
{
    SendingDevice device(send);
    QXmlStreamWriter w(&device);
    writeEnvelopeStart(w);
    w.writeStartElement(operation + QStringLiteral("Response"));
    w.writeDefaultNamespace(nameSpace);
    w.writeStartElement(operation + QStringLiteral("Result"));
    // The writer escapes each piece, so the stream supplies plain text. Returning false tells the
    // stream that the receiver is gone.
    const bool written = stream.write([&](const QString &piece) {
        w.writeCharacters(piece);
        return !device.failed();
    });
    // Leaves the elements unclosed on purpose: closing them would make a cut result look like a
    // whole one.
    if (!written || device.failed())
        return false;
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // Sends what is still held; a reply under 64 KB goes out here for the first time, so its send
    // failure shows only in this result.
    return device.flushPiece();
}

QByteArray ServerEnvelope::fault(const QString &faultCode, const QString &faultString)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    writeEnvelopeStart(w);
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Fault"));
    // The fault's children carry no namespace, as SOAP 1.1 has them, so no default namespace is
    // declared here as it is in reply.
    w.writeTextElement(QStringLiteral("faultcode"), faultCode);
    w.writeTextElement(QStringLiteral("faultstring"), faultString);
    w.writeEmptyElement(QStringLiteral("detail"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString ServerEnvelope::processFaultText(const QString &cause)
{
    // The cause is joined unescaped; fault escapes the text when writing it, so escaping it
    // earlier would double it.
    return QStringLiteral("Server was unable to process request. ---> ") + cause;
}

} // namespace quellix
