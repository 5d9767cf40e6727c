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

// A fault of the program itself rather than of the shop's data, the user or
// a peer: a field the code asks a data set for and it does not have, an
// index out of range. The cashier learns only that the step failed, in the
// system's words; the English detail is for the log.
class ProgramError : public Exception
{
public:
    explicit ProgramError(QString detail) : Exception(Notice()), m_detail(std::move(detail)) {}
    const QString &detail() const noexcept { return m_detail; }
    static QString Notice() { return QStringLiteral("程序内部错误，操作没有完成（详情已写入日志）。"); }

private:
    QString m_detail;
};

// What a user is shown for an exception that reached a handler: the
// system's own text of an Exception, and for anything else (a fault of a
// C++ library) the notice of a program fault.
inline QString UserText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return ProgramError::Notice();
}

// Raised by stand-ins of modules that a later part of the system provides.
class NotYetProvided : public Exception
{
public:
    NotYetProvided() : Exception(QStringLiteral("功能尚未提供")) {}
};

} // namespace quellix
