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

    // The text of the named argument element ('' when absent); names are
    // matched exactly first and then without case, as lenient as the
    // makers' services were.
    QString arg(const QString &name) const;
    // The argument read as an integer; a missing or malformed value raises
    // the fault the real service would give.
    qint64 argInt(const QString &name) const;
};

} // namespace quellix
