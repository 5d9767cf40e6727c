/*
 * Builds the address of one of four web pages, fetches it once and shows it as rich text in a
 * dialog. The constructor fixes the address through PageUrl, the first showEvent calls Navigate,
 * and the reply ends as the page, an error text or the too-large text in the same browser widget.
 * Clicked links never load inside the window: openLink resolves them and hands the permitted ones
 * to the desktop.
 */
#include "TfrmOnlinePage.h"

#include "core/data/Tvx_WebTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/InputLimits.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <memory>

namespace quellix {
namespace {

QString enc(const QString &value) { return Tvx_StrTools::UrlEncode(value); }

// The key changes with the business date, so a page reads only values
// scrambled on the same day.
QString scrambled(const OnlinePageServices &s, const QString &value)
{
    const QString key = s.shop->BusinessDate().toString(QStringLiteral("yyyyMMdd")) + s.pageKey;
    return Tvx_StrTools::ScrambleToHex(value, key);
}

} // namespace

QString TfrmOnlinePage::Caption(Kind kind)
{
    switch (kind) {
    case ManageOnline:
        return QStringLiteral("管理在线");
    case WXOnline:
        return QStringLiteral("微信在线管理后台");
    case ZVSCOnline:
        return QStringLiteral("Zelvane商城管理后台");
    case LorvantSCOnline:
        return QStringLiteral("Lorvant商城");
    }
    // Reached only by a value outside the enumeration; such a kind gets an empty caption.
    return QString();
}

QString TfrmOnlinePage::PageUrl(Kind kind, const OnlinePageServices &s)
{
    const QString shop = QString::number(s.shop->ShopId());
    switch (kind) {
    case ManageOnline:
        // With the online switch off the address is empty, which Navigate takes as nothing to
        // fetch, so the window stays blank.
        if (!s.shop->OnlineVisible())
            return QString();
        return Tvx_WebTools::JoinUrl(s.identity.baseUrl, QStringLiteral("asp/OnlineStartInfo_Quellix.aspx"))
               + QStringLiteral("?SerialNumber=") + enc(s.identity.serialNumber) + QStringLiteral("&ClientExtraID=")
               + enc(s.identity.extraId) + QStringLiteral("&UKeyCategory=") + enc(QString::number(s.identity.category));
    case WXOnline:
        return Tvx_WebTools::JoinUrl(s.weixinBaseUrl, QStringLiteral("WeixinSample/WeiX/ShopInf.aspx"))
               + QStringLiteral("?E_ShopID=") + enc(scrambled(s, shop)) + QStringLiteral("&Version=1");
    case ZVSCOnline:
        return Tvx_WebTools::JoinUrl(s.zelvaneBaseUrl, QStringLiteral("AjaxBin/Brige.ashx")) + QStringLiteral("?E_ShopID=")
               + enc(scrambled(s, shop)) + QStringLiteral("&Version=1");
    // Unlike the other two pages that take a scrambled shop number, this one also needs the serial
    // number, scrambled with the same daily key.
    case LorvantSCOnline:
        return Tvx_WebTools::JoinUrl(s.lorvantBaseUrl, QStringLiteral("LorvantSC/StartPage.aspx"))
               + QStringLiteral("?E_ShopID=") + enc(scrambled(s, shop)) + QStringLiteral("&Version=1")
               + QStringLiteral("&E_SerialNumber=") + enc(scrambled(s, s.identity.serialNumber));
    }
    return QString();
}

TfrmOnlinePage::TfrmOnlinePage(Kind kind, const OnlinePageServices &services, QWidget *parent)
    : QDialog(parent), m_url(PageUrl(kind, services))
{
    setWindowTitle(Caption(kind));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(kind == ManageOnline ? QStringLiteral("wb_ManageOnline") : QStringLiteral("wb_WXOnline"));
    // Links go through openLink, which lets only web addresses out.
    m_browser->setOpenExternalLinks(false);
    // Stops the browser widget from following links itself; anchorClicked is still emitted, and
    // that signal is what drives openLink.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &TfrmOnlinePage::openLink);
    m_browser->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_network = new QNetworkAccessManager(this);
    if (kind == ManageOnline) {
        resize(762, 544);
    } else {
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        resize(800, 660);
        // Must follow resize, because rect() supplies the window's half size. On an available area
        // of 1920 x 1040 at the origin the centres are (959, 519) and (399, 329), so the window
        // goes to (560, 190).
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

bool TfrmOnlinePage::MayOpenLink(const QUrl &url)
{
    // The host test also turns away addresses such as "http:page", which have a web scheme but
    // name no server.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString TfrmOnlinePage::TooLargeText()
{
    return InputLimits::replyTooLargeText(MaxPageBytes);
}

void TfrmOnlinePage::openLink(const QUrl &link)
{
    // A relative link such as "help.aspx" gains the page's scheme and host here; unresolved, it
    // would fail MayOpenLink.
    const QUrl target = QUrl(m_url).resolved(link);
    if (MayOpenLink(target))
        QDesktopServices::openUrl(target);
}

void TfrmOnlinePage::ShowPage(Kind kind, const OnlinePageServices &services, QWidget *parent)
{
    TfrmOnlinePage page(kind, services, parent);
    page.exec();
}

void TfrmOnlinePage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example after being hidden; the flag keeps that
    // from fetching the page again.
    if (!m_navigated)
        Navigate();
}

void TfrmOnlinePage::Navigate()
{
    m_navigated = true;
    if (m_url.isEmpty())
        return;
    QNetworkRequest request{QUrl(m_url)};
    // Aborts a transfer that stalls for 30 seconds; finished then arrives with an error and its
    // text is shown.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    // The reply is read whole into memory: a page larger than any of these
    // pages is cut off as soon as its size shows.
    auto tooLarge = std::make_shared<bool>(false);
    // The total is -1 when the server gives no length, so the received count is checked as well.
    // The flag is shared by both handlers and lives until the connections are gone.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64 received, qint64 total) {
        if (!*tooLarge && (received > MaxPageBytes || total > MaxPageBytes)) {
            *tooLarge = true;
            // The flag is set before this call because abort() can emit finished at once, and that
            // handler must already see the reason to show the size text instead of a cancellation
            // error.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, tooLarge] {
        // The reply is the sender of this signal, so it is deleted later, not here; doing it first
        // covers the early returns too.
        reply->deleteLater();
        if (*tooLarge) {
            m_browser->setPlainText(TooLargeText());
            return;
        }
        // A failure is shown in the page area, as a browser would.
        if (reply->error() != QNetworkReply::NoError) {
            m_browser->setPlainText(reply->errorString());
            return;
        }
        m_browser->setHtml(QString::fromUtf8(reply->readAll()));
    });
}

} // namespace quellix
