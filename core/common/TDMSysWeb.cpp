/*
 * Builds web addresses, fetches replies over HTTP and puts the checks around an SMS send. HttpGet
 * is the base download: HttpGetToStream and GetWeChatShopQRCode go through it and get an empty
 * body when nothing arrives, while HttpGetXml takes a path of its own on which failures raise. The
 * QR picture is the one result kept in the object, until the next download replaces it. SendSMS
 * needs SMSClient to be set first; it goes from the dialogs through its own checks to the account
 * status, which decides whether a text is sent.
 */
#include "TDMSysWeb.h"

#include "BlockingHttpGet.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/sys/Secrets.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/USecuryity.h"
#include "core/tools/InputLimits.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

namespace quellix {

namespace {

// The key of the QR-code page, shared with the makers' WeChat host.
constexpr const char *kWeChatQRKeyName = "WeChatQRKey";
const QString kWeChatQRKeyDefault = QStringLiteral("6F3A2C1D-8B4E-4F7A-9C2D-1E5B7A9D3C40");

} // namespace

QString TDMSysWeb::WithHttpScheme(const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return text;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text;
}

QString TDMSysWeb::GetUploadUrl(const QString &shopSvrWSUrl, const QString &hostUrl)
{
    return (shopSvrWSUrl.isEmpty() ? hostUrl : shopSvrWSUrl) + QStringLiteral("/UpLoad.ashx");
}

QString TDMSysWeb::GetCommandUrl(const QString &shopSvrWSUrl, const QString &hostUrl)
{
    return (shopSvrWSUrl.isEmpty() ? hostUrl : shopSvrWSUrl) + QStringLiteral("/Command.ashx");
}

QByteArray TDMSysWeb::HttpGet(const QString &url, int timeoutMSec)
{
    const QUrl address(WithHttpScheme(url));
    // An empty address or one without a host ends here with an empty answer, and no request is
    // made.
    if (!address.isValid() || address.host().isEmpty())
        return {};
    BlockingHttpGet get(address, timeoutMSec, nullptr, InputLimits::MaxWebReplyBytes);
    // A reply past the cap is no answer.
    if (get.tooLarge())
        return {};
    // Whatever arrived before the time-out is the answer.
    return get.reply().readAll();
}

QDomDocument TDMSysWeb::HttpGetXml(const QString &url, int timeoutMSec)
{
    return Tvx_XMLTools::ParseXml(BlockingHttpGet::fetch(QUrl(WithHttpScheme(url)), timeoutMSec, InputLimits::MaxWebReplyBytes));
}

void TDMSysWeb::HttpGetToStream(const QString &url, QIODevice &stream, int timeoutMSec)
{
    const QByteArray body = HttpGet(url, timeoutMSec);
    // A stream that is already open keeps its mode and position, so the body is written from
    // wherever it stands; a closed one is opened for reading and writing.
    if (!stream.isOpen())
        stream.open(QIODevice::ReadWrite);
    stream.write(body);
    stream.seek(0);
}

QString TDMSysWeb::EncodeProtected(const QString &text)
{
    return USecuryity::EncodeStr(text, Secrets().value(QLatin1String(Secrets::ProtectKey)));
}

QString TDMSysWeb::DecodeProtected(const QString &text)
{
    return USecuryity::DecodeStr(text, Secrets().value(QLatin1String(Secrets::ProtectKey)));
}

QString TDMSysWeb::MakeMsgCateParam(int category)
{
    // The second modulo brings negative categories into 0..255: -1 % 256 is -1, plus 256 is 255,
    // so the result is "MsgCate=255". A category of 258 gives "MsgCate=2".
    return QStringLiteral("MsgCate=%1").arg(((category % 256) + 256) % 256);
}

QString TDMSysWeb::WeChatQRCodeUrl(int shopId, const QDate &businessDate) const
{
    // The business date goes in front of the shared key, so the same shop number scrambles under a
    // different key on another date. The receiving host has to build the key from the same date.
    const QString key = businessDate.toString(QStringLiteral("yyyyMMdd")) +
                        Secrets().value(QLatin1String(kWeChatQRKeyName), kWeChatQRKeyDefault);
    const QString scrambled = Tvx_StrTools::ScrambleToHex(QString::number(shopId), key);
    return WeChatHostUrl + QStringLiteral("/WeixinSample/WeiX/LogoEwm.aspx?E_ShopID=") + scrambled +
           QStringLiteral("&Version=1");
}

void TDMSysWeb::GetWeChatShopQRCode(int shopId, const QDate &businessDate)
{
    // A failed download stores an empty picture, so the code of an earlier shop or date does not
    // stay behind.
    m_weChatQRCode = HttpGet(WeChatQRCodeUrl(shopId, businessDate));
}

void TDMSysWeb::show(const QString &text) const
{
    m_dialogs.ShowMessage(text);
}

bool TDMSysWeb::SendSMS(QStringList mobiles, QString content, double &chargedPoints, QString &resultText,
                        bool interactive, const QString &helpText, QStringList *numbersSent)
{
    resultText.clear();
    try {
        if (interactive) {
            // The dialog works on this method's own copies of the list and the text; the caller
            // learns of changed numbers through numbersSent alone. A cancel returns false with
            // resultText empty, which sets it apart from a refusal.
            if (!m_dialogs.EditSMSContent(mobiles, content, helpText))
                return false;
        }
        QStringList numbers;
        for (const QString &m : std::as_const(mobiles))
            if (!m.trimmed().isEmpty())
                numbers.append(m.trimmed());
        if (numbers.isEmpty()) {
            resultText = QStringLiteral("没有发现电话号码 !");
            if (interactive)
                show(resultText);
            return false;
        }
        if (content.isEmpty()) {
            resultText = QStringLiteral("没有短信内容 !");
            if (!interactive)
                return false;
            if (!m_dialogs.AskQuestion(QStringLiteral("没有短信内容，是否继续发送？")))
                return false;
        }
        // Filled before the account is looked at, so the caller has the cleaned list even when
        // nothing is sent in the end.
        if (numbersSent)
            *numbersSent = numbers;
        // One number goes out under category 2, two or more under category 3.
        const QString category = MakeMsgCateParam(numbers.size() == 1 ? 2 : 3);
        Q_ASSERT(SMSClient);
        ISMSClient &client = *SMSClient;
        try {
            // The status is refreshed only when the client is not logged in; otherwise the switch
            // below uses the status the client already holds.
            if (!client.LoggedIn())
                client.RefreshAccountStatus();
            bool sent = false;
            switch (client.AccountStatus()) {
            case 0:
                resultText = QStringLiteral("短信账户尚未开通 !");
                break;
            case 1: {
                int sentCount = 0;
                client.SendSMS(category, numbers, chargedPoints, sentCount, content);
                resultText = QStringLiteral("短信发送完成 !");
                // True means that the client's SendSMS came back without raising; the other
                // account states leave it false.
                sent = true;
                break;
            }
            case 2:
                resultText = QStringLiteral("短信账户不可用 !");
                break;
            default:
                break;
            }
            if (interactive && !resultText.isEmpty())
                show(resultText);
            return sent;
        } catch (const Exception &e) {
            resultText = e.message();
            if (interactive)
                show(resultText);
            return false;
        }
    } catch (const Exception &e) {
        // A failure before the send is an answer the caller reads, not a
        // silent false.
        resultText = e.message();
        if (interactive)
            show(resultText);
        return false;
    }
}

} // namespace quellix
