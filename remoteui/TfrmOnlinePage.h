#pragma once

#include "IOnlinePageShop.h"
#include "remote/ClientAccessIdentity.h"
#include "core/tools/InputLimits.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QNetworkAccessManager;
class QTextBrowser;
class QUrl;

namespace quellix {

// Where the makers' pages are and what goes in their addresses.
struct OnlinePageServices
{
    ClientAccessIdentity identity;            // its baseUrl: the online-services host + "/Halvorine"
    // The shop's number, business date and online switch; required.
    IOnlinePageShop *shop = nullptr;
    QString weixinBaseUrl, zelvaneBaseUrl, lorvantBaseUrl;
    QString pageKey;                          // the agreed part of the daily key (secrets.ini)
};

// A window over one of the makers' web pages: the online-services start
// page (709), the WeChat shop (719) and the two malls (721, 722). The page is
// fetched and shown as rich text; its http(s) links open in the system's
// browser, and a page too large to be one of these is refused.
class TfrmOnlinePage : public QDialog
{
    Q_OBJECT

public:
    enum Kind { ManageOnline = 709, WXOnline = 719, ZVSCOnline = 721, LorvantSCOnline = 722 };
    // The largest page shown.
    static constexpr qint64 MaxPageBytes = InputLimits::MaxPageBytes;

    TfrmOnlinePage(Kind kind, const OnlinePageServices &services, QWidget *parent = nullptr);

    // The page's address; empty when the page is not to be shown.
    static QString PageUrl(Kind kind, const OnlinePageServices &services);
    static QString Caption(Kind kind);
    // Shows the window modally.
    static void ShowPage(Kind kind, const OnlinePageServices &services, QWidget *parent = nullptr);

    QString Url() const { return m_url; }
    QTextBrowser *Browser() const { return m_browser; }
    // Fetches and shows the page (the window does it when shown).
    void Navigate();
    // Whether a link of the page may go to the desktop's handler: web
    // addresses only, never files, mail or program schemes.
    static bool MayOpenLink(const QUrl &url);
    // What the page area says of a page over MaxPageBytes.
    static QString TooLargeText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openLink(const QUrl &link);

    QString m_url;
    QTextBrowser *m_browser;
    QNetworkAccessManager *m_network;
    bool m_navigated = false;
};

} // namespace quellix
