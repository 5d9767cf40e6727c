#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quellix {

// The base of every failure the system raises: it carries the text a form
// shows to the cashier, in the system's own words.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The silent abort: handlers unwind with it and nobody shows a message.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QString()) {}
};

// Raised by stand-ins of modules that a later part of the system provides.
class NotYetProvided : public Exception
{
public:
    NotYetProvided() : Exception(QStringLiteral("功能尚未提供")) {}
};

} // namespace quellix
