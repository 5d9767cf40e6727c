#pragma once

#include "remote/ClientAccessIdentity.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QNetworkAccessManager;
class QTextBrowser;

namespace quellix {

// Where the makers' pages are and what goes in their addresses.
struct OnlinePageServices
{
    ClientAccessIdentity identity;            // its baseUrl: the online-services host + "/Halvorine"
    std::function<int()> shopId;
    QString weixinBaseUrl, zelvaneBaseUrl, lorvantBaseUrl;
    QString pageKey;                          // the agreed part of the daily key (secrets.ini)
    std::function<QDate()> businessDate;
    std::function<bool()> onlineVisible;
};

// A window over one of the makers' web pages: the online-services start
// page (709), the WeChat shop (719) and the two malls (721, 722). The page is
// fetched and shown as rich text; its links open in the system's browser.
class TfrmOnlinePage : public QDialog
{
    Q_OBJECT

public:
    enum Kind { ManageOnline = 709, WXOnline = 719, ZVSCOnline = 721, LorvantSCOnline = 722 };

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_url;
    QTextBrowser *m_browser;
    QNetworkAccessManager *m_network;
    bool m_navigated = false;
};

} // namespace quellix
