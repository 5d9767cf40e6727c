// The generic remote call of Tdm_RemoteSvr with its local answers while the
// shop works semi-offline, the record upload and the key-map check verbs.
#include "Tdm_RemoteSvr.h"
#include "RemoteAmountCheck.h"
#include "TServerRefusalException.h"

#include "RemoteSvrText.h"

#include "TRemoteSvrException.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"

namespace quellix {
namespace {

using remotesvr::messageOf;
using remotesvr::kBasicPath;

// Stands in for a server reply to card_canfund, so it carries Succeed="True" beside Can="True". It
// goes straight back to the caller and does not pass through LoadReply.
QDomDocument fixedCanFundAnswer()
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Result"));
    root.setAttribute(QStringLiteral("Can"), QStringLiteral("True"));
    root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("True"));
    doc.appendChild(root);
    return doc;
}

// The local answer of a card verb, or nothing when the server must answer.
std::optional<QDomDocument> localAnswer(ILocalReduCall &mirror, const QString &verb, const QString &args)
{
    // The verb is lowered before it is compared, so "Card_CanFund" and "card_canfund" get the same
    // answer.
    const QString v = verb.toLower();
    if (v == QLatin1String("card_canfund"))
        return fixedCanFundAnswer();
    // Null marks a verb the mirror has no method for: card_moneyaccountwithdrawal, for instance,
    // leaves it null, yields nullopt and so goes on to the server.
    QDomDocument (ILocalReduCall::*method)(const QString &) = nullptr;
    if (v == QLatin1String("card_batchpay"))
        method = &ILocalReduCall::Card_BatchPay;
    else if (v == QLatin1String("card_batchpaycancel"))
        method = &ILocalReduCall::Card_BatchPayCancel;
    else if (v == QLatin1String("card_gettimeitemaccountinfoset"))
        method = &ILocalReduCall::Card_GetTimeItemAccountInfoSet;
    else if (v == QLatin1String("card_moneyaccountfund"))
        method = &ILocalReduCall::Card_MoneyAccountFund;
    if (!method)
        return std::nullopt;
    // The two named exceptions mean that the mirror declines, so control falls through to nullopt
    // and the server is asked. Another error from the mirror is rethrown and ends the call without
    // reaching the server.
    try {
        return (mirror.*method)(args);
    } catch (const TCardNoNotFoundException &) {
    } catch (const TCannotDisposeException &) {
    } catch (const std::exception &e) {
        throw Exception(messageOf(e));
    }
    return std::nullopt;
}

} // namespace

// The invoker handed to CallWithTimeout, so it may run on a call worker and may run twice when a
// log-in is renewed. It reads args by position: shop number, verb, argument text. A missing entry
// reads as 0 or an empty string, since QVariantList::value does not fail on a bad index.
QVariant Tdm_RemoteSvr::InvokeCommonRemoteCall(SoapClient &client, const QVariantList &args)
{
    // The verbs that move money or points by an amount the caller gives.
    static const QHash<QString, QStringList> amounts = {
        {QStringLiteral("card_moneyaccountfund"), {QStringLiteral("AccountMoney"), QStringLiteral("FundMoney")}},
        {QStringLiteral("card_moneyaccountwithdrawal"), {QStringLiteral("Money")}},
        {QStringLiteral("membercredit_withdrawalandcreditback"), {QStringLiteral("Money")}},
    };
    // The table's keys are lower case, so the verb is lowered for the look-up:
    // "Card_MoneyAccountFund" has both AccountMoney and FundMoney checked. The check stands before
    // Invoke so that it comes before anything is sent.
    if (const auto it = amounts.constFind(args.value(1).toString().toLower()); it != amounts.constEnd())
        RequireSendableAmounts(args.value(2).toString(), *it);
    return client.Invoke(QStringLiteral("CommonRemoteCall"),
                         {SoapArg::integer(QStringLiteral("nShopID"), args.value(0).toInt()),
                          SoapArg::text(QStringLiteral("sCallName"), args.value(1).toString()),
                          SoapArg::text(QStringLiteral("sArgs"), args.value(2).toString())});
}

// Turns reply text into a document; an empty or unparsable reply raises Exception. With
// raiseOnFailure a refusal raises TServerRefusalException in the words of RefusalText:
// "Err_No_Token" becomes its table text, while a cause without the Err_ prefix is passed on
// unchanged. Without the flag a refusal comes back as a document, and the caller must check the
// result itself.
QDomDocument Tdm_RemoteSvr::LoadReply(const QString &reply, bool raiseOnFailure)
{
    if (reply.isEmpty())
        throw Exception(QStringLiteral("远程调用失败"));
    QDomDocument doc;
    try {
        doc = Tvx_XMLTools::ParseXml(reply);
    } catch (const std::exception &e) {
        throw Exception(messageOf(e));
    }
    QString cause;
    if (raiseOnFailure && !Tvx_XMLTools::CheckResult(doc, cause))
        throw TServerRefusalException(remotesvr::RefusalText(cause));
    return doc;
}

QDomDocument Tdm_RemoteSvr::CommonRemoteCall(const QString &verb, const QString &args)
{
    return CommonRemoteCall(verb, args, ReplyCallback());
}

// Tries the local mirror first, then the server through a queued call. Without a callback it waits
// and returns the checked reply; with one, the server call returns at once and its outcome comes
// later on this object's thread.
QDomDocument Tdm_RemoteSvr::CommonRemoteCall(const QString &verb, const QString &args, ReplyCallback callback)
{
    // A look-up under a booking's key books nothing: the mirror would book.
    const bool findOnly = !Tvx_StrTools::GetParamValue(args, QStringLiteral("FindOnly")).trimmed().isEmpty();
    if (m_localReduStatus == 1 && !findOnly) {
        // The local shared_ptr keeps the mirror alive until its answer is made, even if it is
        // replaced meanwhile.
        if (const std::shared_ptr<ILocalReduCall> mirror = LocalReduCall()) {
            if (auto answer = localAnswer(*mirror, verb, args))
                return *answer;
        }
    }
    const QVariantList callArgs{0, verb, args};
    if (callback) {
        CallWithTimeout(callArgs, &Tdm_RemoteSvr::InvokeCommonRemoteCall, ServiceBasic, m_callTimeoutMSec,
                        [callback](bool succeeded, const QString &errorText, const QVariant &reply) {
                            // The reply is passed on as raw text. succeeded means that the call
                            // itself went through; a refusal written inside the reply still
                            // arrives with true, because LoadReply has not looked at it.
                            callback(succeeded, errorText, reply.toString());
                        });
        // This empty document means "still pending" and is not an answer.
        return QDomDocument();
    }
    // If the wait dialog ends without a result, CallWithTimeout returns an empty QVariant. Its
    // text is empty too, and LoadReply then raises the failure.
    const QVariant reply = CallWithTimeout(callArgs, &Tdm_RemoteSvr::InvokeCommonRemoteCall, ServiceBasic,
                                           m_callTimeoutMSec);
    return LoadReply(reply.toString(), true);
}

// The timeout of 0 selects the direct path: the call runs on the caller's own thread, with no
// worker and no wait dialog, and a lost log-in is renewed by RunWithRelogin. The mirror is not
// asked here, whatever m_localReduStatus says.
QDomDocument Tdm_RemoteSvr::CommonRemoteCallSync(const QString &verb, const QString &args, bool raiseOnFailure)
{
    const QVariant reply = CallWithTimeout({0, verb, args}, &Tdm_RemoteSvr::InvokeCommonRemoteCall, ServiceBasic, 0);
    return LoadReply(reply.toString(), raiseOnFailure);
}

QString Tdm_RemoteSvr::RecordDocumentText(const QDomDocument &record)
{
    // The DOM's own writer puts attributes in an order that changes from run
    // to run; the record-set writer fixes version, Source, Records, Fields.
    return Tvx_XMLTools::DecodeXmlBytes(Tvx_XMLTools::XmlToBytes(record));
}

// A negative uploadId selects TableRecordsUpload and returns its yes or no; 0 or more selects
// TableRecordsUpload2 and is overwritten with the number the server returns. A failed call gives
// false and errorText, but having no usable server raises an exception instead.
bool Tdm_RemoteSvr::TableRecordsUpload(const QString &tableTag, int action, const QDomDocument &record,
                                       int &uploadId, QString &errorText)
{
    // 0 stands for "no server found". Without an adapter the main server goes before the backup.
    // With one, just the backup counts, and that in mode 2: a reachable main server does not help
    // in mode 1.
    int serverKind = 0;
    if (!m_reduSvrIsAdapter) {
        if (m_mainSvrCanAccess)
            serverKind = MainServer;
        else if (m_reduSvrCanAccess)
            serverKind = ReduServer;
    } else if (m_reduSvrCanAccess && m_serviceAdapterMode == 2) {
        serverKind = ReduServer;
    }
    if (serverKind == 0)
        throw Exception(QStringLiteral("#Service cannot access#"));

    // The client is kept between uploads and set up once. The server may differ the next time, so
    // cookie store, name space and address are set again below on each call.
    if (!m_uploadClient) {
        m_uploadClient = std::make_unique<SoapClient>();
        SetupClient(*m_uploadClient, serverKind);
    }
    // The session belongs to the server: its cookies go with the address.
    m_uploadClient->setCookieStore(CookieStore(serverKind));
    m_uploadClient->setNameSpace(SoapNameSpace());
    m_uploadClient->setUrl(JoinUrl(serverKind == MainServer ? GetMainServiceURL() : GetReduServiceURL(), kBasicPath));

    const QList<SoapArg> args{SoapArg::integer(QStringLiteral("nShopID"), 0),
                              SoapArg::text(QStringLiteral("sTableName"), tableTag),
                              SoapArg::integer(QStringLiteral("nAction"), action),
                              SoapArg::text(QStringLiteral("sRecordContent"), RecordDocumentText(record))};
    auto fail = [&](const QString &message) {
        errorText = QStringLiteral("上传数据出错：%1").arg(message);
        return false;
    };
    // At most two sends. After the first failure a session still logged in means that the log-in
    // was not the cause, so the error is reported; otherwise the log-in is renewed on this same
    // client and the loop repeats. uploadId changes just on success, so the repeat uses the same
    // verb.
    bool renewed = false;
    for (;;) {
        try {
            if (uploadId < 0)
                return m_uploadClient->InvokeBool(QStringLiteral("TableRecordsUpload"), args);
            uploadId = int(m_uploadClient->InvokeInt(QStringLiteral("TableRecordsUpload2"), args));
            return true;
        } catch (const std::exception &e) {
            const QString message = messageOf(e);
            if (renewed)
                return fail(message);
            renewed = true;
            try {
                if (IsLogined(serverKind, m_uploadClient.get()))
                    return fail(message);
                Login(serverKind, m_uploadClient.get());
            } catch (const std::exception &loginError) {
                return fail(messageOf(loginError));
            }
        }
    }
}

// Raises until SetSvrKeyCorrCheckData has been called once, so a caller cannot take unset values
// for real ones. The lock makes count and checkWord come from the same report.
void Tdm_RemoteSvr::GetSvrKeyCorrCheckData(int &count, int &checkWord) const
{
    QMutexLocker lock(&m_lock);
    if (!m_hasSvrKeyCorrCheckData)
        throw Exception(QStringLiteral("Data not exists"));
    count = m_svrKeyCorrCount;
    checkWord = m_svrKeyCorrCheckWord;
}

void Tdm_RemoteSvr::SetSvrKeyCorrCheckData(int count, int checkWord)
{
    QMutexLocker lock(&m_lock);
    m_hasSvrKeyCorrCheckData = true;
    m_svrKeyCorrCount = count;
    m_svrKeyCorrCheckWord = checkWord;
}

// The reply is not read, so a refusal written in it goes unnoticed; a call that fails outright
// still raises.
void Tdm_RemoteSvr::ReportLocalKeyCorrCheckData(int count, int checkWord)
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("Count"), QString::number(count));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("CheckWord"), QString::number(checkWord));
    CallWithTimeout({0, QStringLiteral("shop_recordlocalglobalkeycorrsetcheckdata"), args},
                    &Tdm_RemoteSvr::InvokeCommonRemoteCall, ServiceBasic, 0);
}

QDomDocument Tdm_RemoteSvr::GetClientSvrDataCorrSet()
{
    const QVariant reply = CallWithTimeout({0, QStringLiteral("shop_getclientsvrdatacorrset"), QString()},
                                           &Tdm_RemoteSvr::InvokeCommonRemoteCall, ServiceBasic, 0);
    return LoadReply(reply.toString(), true);
}

} // namespace quellix
