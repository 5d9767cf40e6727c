#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace quellix {

// A result too big to be built whole (a chain's mirror): its text goes out
// piece by piece as it is read, so the server holds a piece at a time.
class ResultStream
{
public:
    virtual ~ResultStream() = default;
    // Hands the result's text to `out` piece by piece; false when `out`
    // refused a piece (the receiver is gone) or the reading failed, and the
    // reply is then cut off rather than ended as if whole.
    virtual bool write(const std::function<bool(const QString &piece)> &out) = 0;
};

// What an operation answers: the text of its <OpResult> element, or nothing
// at all for operations declared without a result (the reply then holds an
// empty <OpResponse/>).
class SoapResult
{
public:
    static SoapResult none() { return SoapResult(false, QString()); }
    static SoapResult text(const QString &value) { return SoapResult(true, value); }
    static SoapResult boolean(bool value) { return SoapResult(true, value ? QStringLiteral("true") : QStringLiteral("false")); }
    static SoapResult integer(qint64 value) { return SoapResult(true, QString::number(value)); }
    // A result whose text the stream writes as the reply goes out.
    static SoapResult streamed(std::shared_ptr<ResultStream> stream)
    {
        SoapResult r(true, QString());
        r.m_stream = std::move(stream);
        return r;
    }

    // A session cookie the reply sets ("name=value", sent as Set-Cookie).
    SoapResult &withSetCookie(const QString &cookie)
    {
        m_setCookie = cookie;
        return *this;
    }

    bool hasResult() const { return m_hasResult; }
    const QString &value() const { return m_value; }
    const QString &setCookie() const { return m_setCookie; }
    const std::shared_ptr<ResultStream> &stream() const { return m_stream; }

private:
    SoapResult(bool hasResult, QString value) : m_hasResult(hasResult), m_value(std::move(value)) {}
    bool m_hasResult;
    QString m_value;
    QString m_setCookie;
    std::shared_ptr<ResultStream> m_stream;
};

} // namespace quellix
