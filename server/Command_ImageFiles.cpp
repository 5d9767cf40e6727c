// /Command.ashx: the image server of a shop. UploadFile takes the posted
// JPEG, GetFileDownloadUrl says where a picture can be fetched, DeleteFile
// removes it; /CommandImages/<name> serves the file under its random name.
// A command is taken only from the shop itself, as /UpLoad.ashx takes sale
// data: the shop's number (ShopID) with its key (Key) or a logged-in session
// of its own account. The server records which shop put each picture up,
// and only a shop of that shop's chain replaces or deletes it. Tests read
// the counts of each command
// ("Command.Count.<command>", kept for the three commands only) and make the
// next n calls of a command answer HTTP 500 ("Command.Fail.<command>" = n);
// a set "Command.DownloadUrl" is answered instead of our own address.
#include "ChainScope.h"
#include "ServerNames.h"
#include "HttpRouteRegistry.h"
#include "MemberServiceData.h"
#include "OlderFileUpgrade.h"
#include "ServerDiskFull.h"
#include "ServerStore.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <httplib.h>

#include <mutex>

namespace quellix {
namespace {
namespace file_Command_ImageFiles {

std::mutex commandImagesMutex;

QString commandImagePath(const HttpRouteRegistry::Context &context, const QString &name)
{
    QDir dir(context.dataDir);
    dir.mkpath(QStringLiteral("CommandImages"));
    return dir.absoluteFilePath(QStringLiteral("CommandImages/") + name);
}

void commandReply(httplib::Response &res, bool succeed, const QString &cause, const QString &inner = {})
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"%1\" Cause=\"%2\">%3</Result>")
                            .arg(succeed ? QStringLiteral("True") : QStringLiteral("False"), cause.toHtmlEscaped(), inner);
    res.set_content(xml.toUtf8().toStdString(), "text/xml; charset=utf-8");
}

// Whether the shop may replace or delete the picture: one nobody put up yet,
// or one a shop of its own chain did (the shop itself when its number is no
// chain's). An existing picture that no record names is nobody's to change.
bool mayChangePicture(ServerStore &store, const QString &name, bool exists, qint64 shopId)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        OlderFileUpgrade::ensurePictureOwners(db);
        ChainScope::ensureTables(db);
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ShopID FROM SvrCommandImages WHERE Name=?"), {name});
        if (!q.next())
            return !exists;
        const qint64 owner = q.value(0).toLongLong();
        if (owner == shopId)
            return true;
        const QString chain = ChainScope::chainOfShop(db, shopId);
        return !chain.isEmpty() && ServerNames::sameKept(chain, ChainScope::chainOfShop(db, owner));
    });
}

void recordPicture(ServerStore &store, const QString &name, qint64 shopId)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        return MemberServiceData::exec(db, QStringLiteral("INSERT OR IGNORE INTO SvrCommandImages (Name, ShopID) VALUES (?, ?)"),
                                       {name, shopId})
            .numRowsAffected();
    });
}

void forgetPicture(ServerStore &store, const QString &name)
{
    store.withDatabase([&](const QSqlDatabase &db) {
        return MemberServiceData::exec(db, QStringLiteral("DELETE FROM SvrCommandImages WHERE Name=?"), {name}).numRowsAffected();
    });
}

void runCommand(const HttpRouteRegistry::Context &context, const httplib::Request &req, httplib::Response &res)
{
    ServerStore &store = *context.store;
    const qint64 shopId = ServerNames::shopNumber(QString::fromStdString(req.get_param_value("ShopID")));
    const QString key = QString::fromStdString(req.get_param_value("Key"));
    const QString session = ChainScope::sessionOfCookie(QString::fromStdString(req.get_header_value("Cookie")));
    if (shopId <= 0 || !ChainScope::mayActForShop(store, shopId, key, session, QString::fromStdString(req.remote_addr))) {
        QString account;
        const QString why = ChainScope::whyNotForShop(store, shopId, key, session, account);
        context.logRefusal(req, account, why);
        res.status = 403;
        res.set_content("Forbidden", "text/plain");
        return;
    }
    const QString command = QString::fromStdString(req.get_param_value("Command"));
    // A picture is kept, found and served under its name's one form.
    const QString name = OlderFileUpgrade::pictureName(QString::fromStdString(req.get_param_value("Image")));
    static const QStringList commands = {QStringLiteral("UploadFile"), QStringLiteral("GetFileDownloadUrl"),
                                         QStringLiteral("DeleteFile")};
    if (!commands.contains(command)) {
        commandReply(res, false, QStringLiteral("未知命令"));
        return;
    }
    std::lock_guard lock(commandImagesMutex);
    OlderFileUpgrade::keyPictures(store);
    const QString countKey = QStringLiteral("Command.Count.") + command;
    store.setValue(countKey, QString::number(store.value(countKey, QStringLiteral("0")).toInt() + 1));
    const QString failKey = QStringLiteral("Command.Fail.") + command;
    const int fails = store.value(failKey, QStringLiteral("0")).toInt();
    if (fails > 0) {
        store.setValue(failKey, QString::number(fails - 1));
        res.status = 500;
        res.set_content("Server Error", "text/plain");
        return;
    }
    if (name.isEmpty()) {
        if (command == QLatin1String("UploadFile"))
            res.status = 400;
        commandReply(res, false, QStringLiteral("文件名无效"));
        return;
    }
    const QString path = commandImagePath(context, name);
    const bool changes = command == QLatin1String("DeleteFile") || (command == QLatin1String("UploadFile") && req.method == "POST");
    if (changes && !mayChangePicture(store, name, QFile::exists(path), shopId)) {
        const QString user = session.isEmpty() ? QString() : store.sessionUser(session);
        context.logRefusal(req, user.isEmpty() ? QStringLiteral("(key of shop %1)").arg(shopId) : user,
                           ChainScope::refusalText() + QStringLiteral(" (picture %1)").arg(name));
        res.status = 403;
        commandReply(res, false, ChainScope::refusalText());
        return;
    }
    if (command == QLatin1String("UploadFile") && req.method == "POST") {
        // A picture sent again replaces the kept one only when wholly written.
        try {
            ReplacingFile::Replace(path, QByteArray::fromStdString(req.body));
        } catch (const EFileWrite &e) {
            ServerDiskFull::Log(QStringLiteral("picture upload"), e.detail());
            res.status = 500;
            return;
        }
        recordPicture(store, name, shopId);
        res.set_content("OK", "text/plain");
    } else if (command == QLatin1String("GetFileDownloadUrl")) {
        QString url = store.value(QStringLiteral("Command.DownloadUrl"));
        if (url.isEmpty())
            url = QStringLiteral("http://") + QString::fromStdString(req.get_header_value("Host")) + QStringLiteral("/CommandImages/")
                  + name;
        const bool exists = QFile::exists(path);
        commandReply(res, true, {},
                     QStringLiteral("<File IsExists=\"%1\" DownloadUrl=\"%2\"/>")
                         .arg(exists ? QStringLiteral("True") : QStringLiteral("False"), exists ? url.toHtmlEscaped() : QString()));
    } else if (command == QLatin1String("DeleteFile")) {
        QFile::remove(path);
        forgetPicture(store, name);
        commandReply(res, true, {});
    } else {
        commandReply(res, false, QStringLiteral("未知命令"));
    }
}

void serveCommandImage(const HttpRouteRegistry::Context &context, const httplib::Request &req, httplib::Response &res)
{
    const QString name = OlderFileUpgrade::pictureName(QString::fromStdString(req.matches[1]));
    std::lock_guard lock(commandImagesMutex);
    OlderFileUpgrade::keyPictures(*context.store);
    QFile file(commandImagePath(context, name));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
    }
    const QByteArray bytes = file.readAll();
    res.set_content(bytes.toStdString(), "image/jpeg");
}

const HttpRouteRegistry::Registration commandGet("GET", R"(/[Cc][Oo][Mm][Mm][Aa][Nn][Dd]\.ashx)", runCommand);
const HttpRouteRegistry::Registration commandPost("POST", R"(/[Cc][Oo][Mm][Mm][Aa][Nn][Dd]\.ashx)", runCommand);
const HttpRouteRegistry::Registration commandImage("GET", R"(/CommandImages/([0-9A-Fa-f]{16}\.jpg))", serveCommandImage);

} // namespace file_Command_ImageFiles
} // namespace
} // namespace quellix
