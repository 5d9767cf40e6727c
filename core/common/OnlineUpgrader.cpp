#include "OnlineUpgrader.h"

#include "BlockingHttpGet.h"
#include "Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

#include <zip.h>

#include <cstdio>
#include <memory>

namespace quellix {

namespace {

struct BusyFlag
{
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    bool &m_flag;
};

struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle openPackage(const QByteArray &package)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    if (!src) {
        zip_error_fini(&error);
        throw Exception(QStringLiteral("升级包无法打开"));
    }
    zip_t *z = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!z) {
        zip_source_free(src);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Exception(QStringLiteral("升级包无法打开: %1").arg(text));
    }
    zip_error_fini(&error);
    return ZipHandle(z);
}

bool safeEntry(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    }
    return true;
}

bool moveFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QByteArray OnlineUpgrader::Download(const QString &url, int timeoutMSec)
{
    return BlockingHttpGet::fetch(QUrl(url), timeoutMSec);
}

void OnlineUpgrader::VerifyPackage(const QByteArray &package, const QByteArray &sha256)
{
    if (QCryptographicHash::hash(package, QCryptographicHash::Sha256) != sha256)
        throw Exception(QStringLiteral("升级包校验失败，没有做任何更改"));
}

QStringList OnlineUpgrader::PackageEntries(const QByteArray &package)
{
    ZipHandle z = openPackage(package);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (!safeEntry(name))
            throw Exception(QStringLiteral("升级包中的文件名不安全: %1").arg(name));
        if (!name.endsWith(QLatin1Char('/')))
            names.append(name);
    }
    return names;
}

void OnlineUpgrader::Install(const QByteArray &package, const QString &installDir, const QString &rollbackDir)
{
    const QStringList names = PackageEntries(package);
    ZipHandle z = openPackage(package);
    const QString root = QDir(installDir).absolutePath() + QLatin1Char('/');
    const QString keep = QDir(rollbackDir).absolutePath() + QLatin1Char('/');
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);

    // 1. Everything is extracted beside its target before anything is touched.
    QStringList staged;
    auto dropStaged = [&] {
        for (const QString &s : std::as_const(staged))
            QFile::remove(s);
    };
    try {
        for (const QString &name : names) {
            const QString stagedName = root + name + QStringLiteral(".new-") + tag;
            QDir().mkpath(QFileInfo(stagedName).absolutePath());
            zip_file_t *in = zip_fopen(z.get(), name.toUtf8().constData(), 0);
            if (!in)
                throw Exception(QStringLiteral("升级包无法读取: %1").arg(name));
            QFile out(stagedName);
            if (!out.open(QIODevice::WriteOnly)) {
                zip_fclose(in);
                throw Exception(QStringLiteral("无法写入 %1: %2").arg(stagedName, out.errorString()));
            }
            staged.append(stagedName);
            char buffer[65536];
            zip_int64_t n = 0;
            while ((n = zip_fread(in, buffer, sizeof buffer)) > 0) {
                if (out.write(buffer, n) != n) {
                    zip_fclose(in);
                    throw Exception(QStringLiteral("无法写入 %1: %2").arg(stagedName, out.errorString()));
                }
            }
            zip_fclose(in);
            if (n < 0)
                throw Exception(QStringLiteral("升级包无法读取: %1").arg(name));
            out.close();
            const QString target = root + name;
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            const zip_int64_t index = zip_name_locate(z.get(), name.toUtf8().constData(), 0);
            if (index >= 0 && zip_file_get_external_attributes(z.get(), zip_uint64_t(index), 0, &system, &attributes) == 0 &&
                system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
                const unsigned mode = (attributes >> 16) & 0777;
                QFile::Permissions p;
                if (mode & 0400) p |= QFile::ReadOwner | QFile::ReadUser;
                if (mode & 0200) p |= QFile::WriteOwner | QFile::WriteUser;
                if (mode & 0100) p |= QFile::ExeOwner | QFile::ExeUser;
                if (mode & 0040) p |= QFile::ReadGroup;
                if (mode & 0010) p |= QFile::ExeGroup;
                if (mode & 0004) p |= QFile::ReadOther;
                if (mode & 0001) p |= QFile::ExeOther;
                QFile::setPermissions(stagedName, p);
            } else if (QFileInfo::exists(target)) {
                QFile::setPermissions(stagedName, QFile::permissions(target));
            }
        }
    } catch (...) {
        dropStaged();
        throw;
    }

    // 2. Each old file goes to the rollback folder, the new one takes its place.
    QStringList moved;   // names whose old file is in the rollback folder
    QStringList added;   // names that had no file before
    auto undo = [&] {
        for (const QString &name : std::as_const(added))
            QFile::remove(root + name);
        for (const QString &name : std::as_const(moved)) {
            QFile::remove(root + name);
            moveFile(keep + name, root + name);
        }
        dropStaged();
    };
    try {
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names[i];
            const QString target = root + name;
            if (QFileInfo(target).isDir())
                throw Exception(QStringLiteral("无法替换文件夹 %1").arg(target));
            if (QFileInfo::exists(target)) {
                QFile::remove(keep + name);
                if (!moveFile(target, keep + name))
                    throw Exception(QStringLiteral("无法保留旧文件 %1").arg(target));
                moved.append(name);
            } else {
                added.append(name);
            }
            if (!moveFile(staged[i], target))
                throw Exception(QStringLiteral("无法替换文件 %1").arg(target));
        }
        QFile list(keep + QStringLiteral("added.txt"));
        QDir().mkpath(keep);
        if (!list.open(QIODevice::WriteOnly) || list.write(added.join(QLatin1Char('\n')).toUtf8()) < 0)
            throw Exception(QStringLiteral("无法写入 %1").arg(list.fileName()));
    } catch (...) {
        undo();
        throw;
    }
}

void OnlineUpgrader::Rollback(const QString &rollbackDir, const QString &installDir)
{
    const QString root = QDir(installDir).absolutePath() + QLatin1Char('/');
    const QString keep = QDir(rollbackDir).absolutePath() + QLatin1Char('/');
    QFile list(keep + QStringLiteral("added.txt"));
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QString name = QString::fromUtf8(line).trimmed();
            if (safeEntry(name))
                QFile::remove(root + name);
        }
    }
    QDir base(keep);
    std::function<void(const QString &)> walk = [&](const QString &relative) {
        const QDir dir(keep + relative);
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString name = relative + info.fileName();
            if (info.isDir())
                walk(name + QLatin1Char('/'));
            else if (name != QLatin1String("added.txt")) {
                QFile::remove(root + name);
                if (!moveFile(info.absoluteFilePath(), root + name))
                    throw Exception(QStringLiteral("无法恢复文件 %1").arg(root + name));
            }
        }
    };
    walk(QString());
    Q_UNUSED(base);
}

OnlineUpgrader::CheckResult OnlineUpgrader::Check()
{
    BusyFlag busy(m_busy);
    QByteArray text;
    try {
        text = Download(m_options.infoFileUrl, m_options.timeoutMSec);
    } catch (const Exception &) {
        return CheckResult::HostUnreachable;
    }
    m_info = UpgradeInfo::Parse(text);
    return m_info.number > m_options.versionNumber ? CheckResult::UpdateAvailable : CheckResult::NoUpdate;
}

bool OnlineUpgrader::Upgrade()
{
    BusyFlag busy(m_busy);
    if (OnBeginUpgrade && !OnBeginUpgrade(m_info))
        return false;
    const QByteArray package = Download(m_info.PackageUrl(m_options.infoFileUrl), m_options.timeoutMSec);
    // Nothing is replaced unless the package is exactly the one announced.
    VerifyPackage(package, m_info.sha256);
    Install(package, m_options.installDir, m_options.rollbackDir);
    return true;
}

} // namespace quellix
