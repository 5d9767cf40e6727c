#pragma once

#include "ISMSClient.h"
#include "ISMSSendDialogs.h"

#include <QByteArray>
#include <QDate>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace quellix {

// The web helpers of the system module: the handler addresses built from the
// service addresses, a plain HTTP download, the shop's WeChat QR code, the
// scrambler of the protected values and the one call that sends an SMS text
// with the usual checks and messages. Start-up keeps one beside TDMSys.
class TDMSysWeb
{
public:
    // `dialogs` asks and tells the user around an interactive send.
    explicit TDMSysWeb(ISMSSendDialogs &dialogs) : m_dialogs(dialogs) {}
    TDMSysWeb(const TDMSysWeb &) = delete;
    TDMSysWeb &operator=(const TDMSysWeb &) = delete;

    // --- Addresses ------------------------------------------------------------
    // "http://" in front of an address that names no scheme; an address that
    // has one ("https://", "HTTP://") is kept as it is; '' stays ''.
    static QString WithHttpScheme(const QString &url);
    // shopSvrWSUrl + "/UpLoad.ashx" when set, else hostUrl + "/UpLoad.ashx".
    static QString GetUploadUrl(const QString &shopSvrWSUrl, const QString &hostUrl);
    static QString GetCommandUrl(const QString &shopSvrWSUrl, const QString &hostUrl);

    // --- HTTP -----------------------------------------------------------------
    // A GET of the address; every error is ignored and answers what arrived
    // (possibly nothing). Any thread.
    static QByteArray HttpGet(const QString &url, int timeoutMSec = 15000);
    // The same into a stream, which is positioned at its start afterwards.
    static void HttpGetToStream(const QString &url, QIODevice &stream, int timeoutMSec = 15000);
    // A document loaded from the body of a GET, its encoding taken from its
    // own declaration; HTTP, connection and parse errors raise.
    static QDomDocument HttpGetXml(const QString &url, int timeoutMSec = 15000);

    // --- Protected values ------------------------------------------------------
    // The keyed scrambler under the key kept in secrets.ini.
    static QString EncodeProtected(const QString &text);
    static QString DecodeProtected(const QString &text);

    // "MsgCate=" + the category modulo 256.
    static QString MakeMsgCateParam(int category);

    // --- WeChat shop QR code ------------------------------------------------------
    // The makers' WeChat web host (no trailing "/").
    QString WeChatHostUrl = QStringLiteral("http://127.0.0.1:18080");
    // The page address of a shop's QR code on a business date.
    QString WeChatQRCodeUrl(int shopId, const QDate &businessDate) const;
    // Downloads the picture into WeChatQRCodeStream (empty when the host
    // cannot be reached).
    void GetWeChatShopQRCode(int shopId, const QDate &businessDate);
    const QByteArray &WeChatQRCodeStream() const { return m_weChatQRCode; }

    // --- SMS ---------------------------------------------------------------------
    // The SMS client, made by the messaging modules after this; start-up
    // refuses to run without it.
    ISMSClient *SMSClient = nullptr;

    // Never raises; resultText says what happened. `numbersSent`, when
    // given, receives the numbers sent to, as the user left them in the dialog.
    bool SendSMS(QStringList mobiles, QString content, double &chargedPoints, QString &resultText, bool interactive,
                 const QString &helpText = QString(), QStringList *numbersSent = nullptr);

private:
    void show(const QString &text) const;

    ISMSSendDialogs &m_dialogs;
    QByteArray m_weChatQRCode;
};

} // namespace quellix
