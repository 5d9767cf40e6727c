#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace quellix {

// Reads the SOAP 1.1 document/literal requests the shop program sends and
// writes the replies the makers' services gave: <OpResponse><OpResult> on
// success, a soap:Fault otherwise, always UTF-8.
class ServerEnvelope
{
public:
    struct Request
    {
        QString operation;
        QString nameSpace;
        QList<QPair<QString, QString>> args;
    };

    // What a request may hold, every operation alike, checked as it is
    // read and before any argument is made: all its elements together
    // (the envelope's own, its arguments' and theirs), how deep they nest,
    // and how many arguments it names. No shop program's call comes near.
    static constexpr int MaxElements = 512;
    static constexpr int MaxDepth = 16;
    static constexpr int MaxArguments = 64;
    // An argument that names something (an account, a serial, a card, a
    // shop, a bill, a key) or carries a secret holds text only, at most
    // the longest name the server keeps (ServerNames::MaxNameChars, in
    // UTF-16 units), so a longer one is refused here, before any door
    // reads it.
    static bool namesArgument(const QString &argument);

    // Empty when the body is not a SOAP envelope with an operation element
    // or is past a bound above; why then says which. With the service the
    // request came to, the operation's own bounds (DoorBounds) hold too, as
    // each argument is read: how many it takes, how long they may be, and
    // which of them are names.
    static std::optional<Request> parse(const QByteArray &body, QString *why = nullptr, const QString &service = QString());
    static QByteArray reply(const QString &nameSpace, const QString &operation, bool hasResult, const QString &result);
    // The same reply with a result the stream writes, handed to `send` in
    // pieces of about 64 KB as it is made; false when `send` or the stream
    // failed (the reply is then incomplete).
    static bool streamReply(const QString &nameSpace, const QString &operation, class ResultStream &stream,
                            const std::function<bool(const char *data, size_t size)> &send);
    static QByteArray fault(const QString &faultCode, const QString &faultString);
    // The text every operation failure carries in front of its cause.
    static QString processFaultText(const QString &cause);
};

} // namespace quellix
