#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace quellix::test {

// Database files that are slow to make (a whole upgrade script run) and the
// same for every test process of one program: the first process makes one
// and keeps it on disk, the others copy it. A kept file is named after what
// made it, so a changed input never finds the old file.
class TemplateCache
{
public:
    // Makes a file at the path it is given; answers what went wrong, empty
    // when nothing did.
    using Maker = std::function<QString(const QString &file)>;

    // `dir` keeps the files; `owner` names the program they belong to, and
    // its files older than `ownerSince` are left from an earlier build of it
    // and removed.
    TemplateCache(QString dir, QString owner, QDateTime ownerSince);

    // The kept file for `key` (every input that shapes the file), made by
    // `make` when no process made it before. Empty, with `failure` set, when
    // it could not be made; a failed file is never kept.
    QString fileFor(const QByteArray &key, const Maker &make, QString *failure) const;

private:
    void removeOlderFiles() const;

    QString m_dir;
    QString m_owner;
    QDateTime m_ownerSince;
};

} // namespace quellix::test
