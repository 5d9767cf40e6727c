#pragma once

#include <QString>

namespace quellix {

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

    // A session cookie the reply sets ("name=value", sent as Set-Cookie).
    SoapResult &withSetCookie(const QString &cookie)
    {
        m_setCookie = cookie;
        return *this;
    }

    bool hasResult() const { return m_hasResult; }
    const QString &value() const { return m_value; }
    const QString &setCookie() const { return m_setCookie; }

private:
    SoapResult(bool hasResult, QString value) : m_hasResult(hasResult), m_value(std::move(value)) {}
    bool m_hasResult;
    QString m_value;
    QString m_setCookie;
};

} // namespace quellix
