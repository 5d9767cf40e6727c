#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace quellix {

// What the stand-in server was sent, kept so that tests can check the exact
// texts a client put on the wire.
struct ReceivedRequest
{
    QString service;
    QString operation;
    QList<QPair<QString, QString>> args;
    QByteArray body;
    bool bodyTruncated = false; // the log keeps only the body's beginning
    QString soapAction;
    QString contentType;
    QString cookie;
    QDateTime receivedAt;

    QString arg(const QString &name) const
    {
        for (const auto &a : args)
            if (a.first.compare(name, Qt::CaseInsensitive) == 0)
                return a.second;
        return QString();
    }
};

} // namespace quellix
