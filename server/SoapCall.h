#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace quellix {

class StandInServer;

// One SOAP request as an operation handler sees it: which service and
// operation were asked, the argument elements in the order they came, and the
// server instance whose state the operation reads and changes.
struct SoapCall
{
    QString service;
    QString operation;
    QList<QPair<QString, QString>> args;
    StandInServer *server = nullptr;
    // The request's Cookie header, for the operations that keep a session.
    QString cookie;
    // The network address the request came from, for the counts that tell
    // callers apart before any of them logged in.
    QString peer;

    // The text of the named argument element ('' when absent); names are
    // matched exactly first and then without case, as lenient as the
    // makers' services were.
    QString arg(const QString &name) const;
    // The argument read as an integer; a missing or malformed value raises
    // the fault the real service would give.
    qint64 argInt(const QString &name) const;
    // The argument read as an amount: a blank or missing one is refused with
    // "参数<name>不能为空" (it would book a row of nothing); "nan", "inf", a
    // text that is not a number or one out of range with "参数<name>有误",
    // a negative one with "参数<name>不能为负数", before anything is booked.
    double argMoney(const QString &name) const;
    // The value of one cookie of the request ('' when it sent none).
    QString cookieValue(const QString &name) const;
};

} // namespace quellix
