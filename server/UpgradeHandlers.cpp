// Upgrade files: the information files and packages of the online upgrade,
// served from the "upgrade" folder of the server's data folder under the
// paths the program asks for ("/Quellix/cs_2015/upgrade.inf",
// "/VerUpgrade/Quellix/5.2/upgrade.inf" and the packages beside them).
#include "HttpRouteRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <httplib.h>

namespace quellix {
namespace {
namespace file_UpgradeHandlers {

void serveUpgradeFile(const HttpRouteRegistry::Context &context, const httplib::Request &req, httplib::Response &res)
{
    const QString path = QString::fromStdString(req.path);
    // Only plain names below the upgrade folder: no "..", no hidden files.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1Char('.')) || part.contains(QLatin1Char('\\'))) {
            res.status = 404;
            return;
        }
    }
    const QString file = QDir(context.dataDir).absoluteFilePath(QStringLiteral("upgrade/") + parts.join(QLatin1Char('/')));
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly)) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    const QByteArray body = in.readAll();
    const bool info = file.endsWith(QLatin1String(".inf"), Qt::CaseInsensitive);
    res.set_content(body.toStdString(), info ? "text/plain; charset=utf-8" : "application/octet-stream");
}

const HttpRouteRegistry::Registration webSite("GET", R"(/Quellix/.+)", serveUpgradeFile);
const HttpRouteRegistry::Registration versionServer("GET", R"(/VerUpgrade/.+)", serveUpgradeFile);

} // namespace file_UpgradeHandlers
} // namespace
} // namespace quellix
