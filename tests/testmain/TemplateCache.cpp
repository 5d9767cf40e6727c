#include "TemplateCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <utility>

namespace quellix::test {

TemplateCache::TemplateCache(QString dir, QString owner, QDateTime ownerSince)
    : m_dir(std::move(dir)), m_owner(std::move(owner)), m_ownerSince(std::move(ownerSince))
{
}

QString TemplateCache::fileFor(const QByteArray &key, const Maker &make, QString *failure) const
{
    failure->clear();
    if (!QDir().mkpath(m_dir)) {
        *failure = QStringLiteral("cannot make the template folder ") + m_dir;
        return QString();
    }
    const QString name =
        m_owner + QLatin1Char('-') + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
    const QString file = m_dir + QLatin1Char('/') + name + QStringLiteral(".db");
    if (QFileInfo::exists(file))
        return file;

    // One process makes it while the others of the same program wait, rather
    // than every process of a parallel run making its own. A lock left by a
    // process that died is taken over; one that is still held after a long
    // wait is not waited for, the file is made anyway.
    QLockFile lock(m_dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    const bool locked = lock.tryLock(180 * 1000);
    if (QFileInfo::exists(file))
        return file;

    // Made under a name of its own and renamed in one step, so no process
    // ever copies a half-made file.
    const QString partial = m_dir + QLatin1Char('/') + name + QStringLiteral(".partial-%1.db").arg(QCoreApplication::applicationPid());
    QFile::remove(partial);
    *failure = make(partial);
    const bool leftJournal = QFileInfo::exists(partial + QStringLiteral("-wal"));
    if (failure->isEmpty() && leftJournal)
        *failure = QStringLiteral("the template database was left with an open journal");
    if (!failure->isEmpty()) {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(partial + suffix);
        return QString();
    }
    QFile::remove(partial + QStringLiteral("-shm"));
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(partial);
        *failure = QStringLiteral("cannot keep the template database as ") + file;
        return QString();
    }
    removeOlderFiles();
    if (locked)
        lock.unlock();
    return file;
}

void TemplateCache::removeOlderFiles() const
{
    // A program's files made before the program itself was built belong to
    // an earlier build of it: their names are never asked for again.
    const QDir dir(m_dir);
    const QFileInfoList files =
        dir.entryInfoList({m_owner + QStringLiteral("-*.db")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : files) {
        if (info.lastModified() < m_ownerSince)
            QFile::remove(info.absoluteFilePath());
    }
}

} // namespace quellix::test
