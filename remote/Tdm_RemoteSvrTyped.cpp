// The typed operations of the member services: each packs its parameters in
// the operation's order, asks the semi-offline mirror first where it may
// answer, runs one of the call engines and hands back the reply, reading the
// result documents of the bookings itself. Beside them, the small services
// other modules reach through the generic call.
#include "Tdm_RemoteSvr.h"

#include "RemoteAmountCheck.h"
#include "RemoteSvrText.h"

#include "core/tools/DelphiFormat.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"

#include <QLocale>

namespace quellix {
namespace {

using remotesvr::messageOf;

// The engine decides how a call reaches the server. Sync goes through CallSync, whose callback is
// given a server kind and leases its own client. Waited and Direct both go through
// CallWithTimeout, which hands the callback a client; they differ in the time-out passed,
// CallTimeoutMSec() for Waited and 0 for Direct.
enum class Engine { Sync, Waited, Direct };
// Selects the SoapClient method that reads the answer: Invoke, InvokeInt or InvokeBool. It has to
// fit the wrapper the operation is passed to, text(), integer() or boolean(), because these
// convert the QVariant without complaint.
enum class Reply { Text, Integer, Boolean };

// One server operation as data, so that a typed method needs little more than a name list and an
// argument list. The two lists are matched by position alone: swapping two entries in one of them
// sends a value under the wrong element name, and nothing here notices if the types agree.
struct Operation
{
    int service;
    // Borrowed, not owned: the engines' callbacks copy the Operation but not the characters. The
    // operations here use string literals, which live as long as the program; a pointer into a
    // temporary would dangle.
    const char *name;
    QStringList params; // element names on the wire, in the declared order
    Reply reply;
};

// Pairs name i with argument i and lets the QVariant's type choose the SOAP form. For the names
// nShopID, nMemberID, fMoney and the arguments 0, 25, 12.5 it yields two integers and the text
// "12.5". The name list sets the length: surplus arguments are dropped, and a missing one goes out
// as empty text.
QList<SoapArg> soapArgs(const QStringList &names, const QVariantList &args)
{
    QList<SoapArg> out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QVariant &v = args.value(i);
        switch (v.typeId()) {
        case QMetaType::Int:
            out << SoapArg::integer(names[i], v.toInt());
            break;
        case QMetaType::Double:
            // Shortest form that reads back as the same double, so 0.1 travels as "0.1" and not
            // with a tail of rounding digits. QString::number ignores the user's locale, which
            // keeps the decimal point a point on every machine.
            out << SoapArg::text(names[i], QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
            break;
        case QMetaType::Bool:
            out << SoapArg::boolean(names[i], v.toBool());
            break;
        // Strings land here, and so does the invalid QVariant that value(i) returns past the end
        // of the arguments; its toString() is empty. A new argument type such as a 64-bit integer
        // would also be sent as text unless it gets a case of its own.
        default:
            out << SoapArg::text(names[i], v.toString());
        }
    }
    return out;
}

// The last step of both engine paths: turns the operation into SOAP arguments and sends it on the
// client it is given. It neither chooses the client nor keeps it, so it can run wherever the
// engine calls its callback.
QVariant invoke(SoapClient &client, const Operation &op, const QVariantList &args)
{
    const QString name = QString::fromLatin1(op.name);
    const QList<SoapArg> a = soapArgs(op.params, args);
    switch (op.reply) {
    case Reply::Integer:
        // The cast makes the QVariant hold a plain int, which integer() then takes out again with
        // toInt().
        return int(client.InvokeInt(name, a));
    case Reply::Boolean:
        return client.InvokeBool(name, a);
    // Leaves the switch for the common return below. With no default case, a compiler can warn
    // when a new Reply value is left unhandled.
    case Reply::Text:
        break;
    }
    return client.Invoke(name, a);
}

// The gate through which the typed operations reach an engine. It checks the amounts first, then
// starts the engine, so an amount that RequireSendableAmount raises on stops the call before a
// request exists. Answers from the mirror do not come through here.
QVariant run(Tdm_RemoteSvr &svr, Engine engine, const Operation &op, const QVariantList &args)
{
    // Amounts are recognised by their element name, compared with case. An operation that carries
    // money under a name not listed here is sent unchecked by this step, so a new money parameter
    // has to be added to the list.
    static const QStringList amounts = {QStringLiteral("fMoney"), QStringLiteral("fAmount"), QStringLiteral("fFundMoney"),
                                        QStringLiteral("accountmoney"), QStringLiteral("fundmoney")};
    // Uses the same index for name and argument as soapArgs does. For
    // CardCent_GenerateAddCentDetail, params[2] is fAmount, so args[2] is the number checked.
    for (qsizetype i = 0; i < op.params.size(); ++i)
        if (amounts.contains(op.params[i]))
            RequireSendableAmount(op.params[i], args.value(i).toDouble());
    if (engine == Engine::Sync) {
        // The operation is captured by value because callers mostly pass a temporary, while the
        // service object is captured by reference and must outlive the callback. The lease is
        // taken inside, for the server kind that CallSync names, and stays in scope until invoke()
        // has returned.
        return svr.CallSync(args, [&svr, op](int serverKind, const QVariantList &a) {
            SoapClientLease client = svr.Lease(serverKind, op.service);
            return invoke(*client, op, a);
        });
    }
    // Here the engine supplies the client, so the service number goes along as an argument instead
    // of being used for a lease. The time-out argument is the whole difference between Waited and
    // Direct.
    return svr.CallWithTimeout(
        args, [op](SoapClient &client, const QVariantList &a) { return invoke(client, op, a); }, op.service,
        engine == Engine::Waited ? svr.CallTimeoutMSec() : 0);
}

QString text(Tdm_RemoteSvr &svr, Engine engine, const Operation &op, const QVariantList &args)
{
    return run(svr, engine, op, args).toString();
}
// Expects an operation with Reply::Integer. With Reply::Text a reply that is no number would
// quietly become 0, which a caller could take for a count of nothing.
int integer(Tdm_RemoteSvr &svr, Engine engine, const Operation &op, const QVariantList &args)
{
    return run(svr, engine, op, args).toInt();
}
// Passes the server's yes or no on as it came. A false answer is a return value and not an
// exception, so callers of the Boolean operations have to look at it.
bool boolean(Tdm_RemoteSvr &svr, Engine engine, const Operation &op, const QVariantList &args)
{
    return run(svr, engine, op, args).toBool();
}

constexpr int kMember = Tdm_RemoteSvr::ServiceMember;
constexpr int kCard = Tdm_RemoteSvr::ServiceMemberCard;
constexpr int kCardType = Tdm_RemoteSvr::ServiceMemberCardType;
constexpr int kBasic = Tdm_RemoteSvr::ServiceBasic;

// Shown to the user when a reply is empty; which of the two texts applies is chosen by the
// operation that calls readResult. kCallFailed also covers a reply that lacks an expected element.
const QString kCallFailed = QStringLiteral("远程调用失败");
const QString kRequestFailed = QStringLiteral("远程请求失败");

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

// The spelling is part of the wire format and differs between operations: "shopid" here, "nShopID"
// in the next list. The lists are therefore not interchangeable, even where the meaning looks the
// same.
const QStringList kShopId = names({"shopid", "id"});
const QStringList kShopCredit = names({"nShopID", "nMemberID"});

// A booking's reply: empty is the failure text of the operation; a refusal
// raises the server's Cause.
QDomDocument readResult(const QString &reply, const QString &emptyText, bool checkSucceed = true)
{
    // Tested before parsing, so that an empty reply gives the operation's own failure text and not
    // whatever the XML parser makes of an empty string.
    if (reply.isEmpty())
        throw Exception(emptyText);
    const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
    QString cause;
    // CheckResult supplies the Cause that becomes the exception's text. Member_AccountConsume
    // passes checkSucceed as false, because its reply tells a refusal in another way, by a detail
    // number of 0.
    if (checkSucceed && !Tvx_XMLTools::CheckResult(doc, cause))
        throw Exception(remotesvr::RefusalText(cause));
    return doc;
}

// Strict on purpose of its callers' needs: " 42 " gives 42, while "", "12a" or a number too large
// for an int raise EConvertError with the value as received. QString::toInt alone would return 0
// for these, which could pass for a shop or detail number.
int toInt(const QString &value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return n;
}

// A reply without the DetailID attribute yields an empty string, so toInt raises. A caller
// therefore never receives a made-up 0 for a booking whose number could not be read.
int detailIdOf(const QDomDocument &doc)
{
    return toInt(doc.documentElement().attribute(QStringLiteral("DetailID")));
}

// The Value of Rows/<name>; a reply without it cannot be read.
QString rowsValue(const QDomDocument &doc, const QString &name)
{
    // With the name ADID the path is "/Rows/ADID". A missing element raises, but an element
    // without a Value attribute gives an empty string, which the caller then has to judge; for
    // ADID, toInt refuses it.
    const QDomElement e = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Rows/") + name, false);
    if (e.isNull())
        throw Exception(kCallFailed);
    return e.attribute(QStringLiteral("Value"));
}

// A booking's key goes as one more argument, and only when there is one:
// a request without a key is the one an older server reads alike. The
// GUID of the bill it pays goes with the key.
Operation keyed(Operation op, QVariantList &args, const QString &bookingKey, const QString &billGuid = QString())
{
    // Names and arguments grow in step, as soapArgs pairs them by position. The operation is a
    // copy and comes back changed, but args is changed in place, so the same list must go to the
    // engine afterwards. With key "K1", nShopID and nDetailID with 0 and 17 become nShopID,
    // nDetailID, sBookingKey with 0, 17, "K1".
    if (!bookingKey.isEmpty()) {
        op.params << QStringLiteral("sBookingKey");
        args << bookingKey;
        // Nested under the key on purpose of the format: a bill GUID given without a booking key
        // is not sent.
        if (!billGuid.isEmpty()) {
            op.params << QStringLiteral("sBillGUID");
            args << billGuid;
        }
    }
    return op;
}

// A look-up that books nothing: the server answers the key's booking, or
// closes the key.
Operation findOnlyOf(Operation op, QVariantList &args, const QString &bookingKey, bool findOnly)
{
    op = keyed(op, args, bookingKey);
    // The flag depends on the key, since the key is what the server looks up. Without a key no
    // bFindOnly is sent and the request is the ordinary one, so a caller that wants a look-up must
    // have a key at hand.
    if (findOnly && !bookingKey.isEmpty()) {
        op.params << QStringLiteral("bFindOnly");
        // A string and not a bool, so soapArgs sends it as text; bDoTest, a C++ bool, goes out
        // through SoapArg::boolean instead.
        args << QStringLiteral("true");
    }
    return op;
}

} // namespace

// Raises EConvertError when ShopID() is empty or no number. Falling back to 0 would be wrong,
// since 0 is a value that several operations here send in its own right.
int Tdm_RemoteSvr::GetShopIDInt() const
{
    return toInt(ShopID());
}

// ---- WSMember ------------------------------------------------------------------

QString Tdm_RemoteSvr::GetMemberXMLString(int shopid, int id)
{
    // The pattern of the plain operations: service, name, element names and reply kind in one
    // list, the values in the same order in the other. The reply text is handed back unread, so an
    // empty or refusing reply is the caller's to recognise.
    return text(*this, Engine::Sync, {kMember, "GetMemberXMLString", kShopId, Reply::Text}, {shopid, id});
}

QString Tdm_RemoteSvr::GetJoinMemberListXMLString(int shopid)
{
    return text(*this, Engine::Sync, {kMember, "GetJoinMemberListXMLString", names({"shopid"}), Reply::Text},
                {shopid});
}

// Both birthdays travel as the text they arrive in; no date is parsed or formatted here, so the
// caller has to supply the form the server reads.
QString Tdm_RemoteSvr::GetMemberMobilePhoneListByBirthday2(int shopid, const QString &birthday,
                                                           const QString &cnbirthday)
{
    return text(*this, Engine::Sync,
                {kMember, "GetMemberMobilePhoneListByBirthday2", names({"shopid", "birthday", "cnbirthday"}),
                 Reply::Text},
                {shopid, birthday, cnbirthday});
}

QString Tdm_RemoteSvr::GetMemberMaxCode(int shopid, int codelength)
{
    return text(*this, Engine::Sync, {kMember, "GetMemberMaxCode", names({"shopid", "codelength"}), Reply::Text},
                {shopid, codelength});
}

// The reply is text, unlike the bool of UpdateMember, and goes back to the caller unparsed.
QString Tdm_RemoteSvr::InsertMemberR(const QString &memberxml)
{
    return text(*this, Engine::Sync, {kMember, "InsertMemberR", names({"memberxml"}), Reply::Text}, {memberxml});
}

bool Tdm_RemoteSvr::UpdateMember(const QString &memberxml)
{
    return boolean(*this, Engine::Sync, {kMember, "UpdateMember", names({"memberxml"}), Reply::Boolean},
                   {memberxml});
}

bool Tdm_RemoteSvr::DeleteMember(int shopid, int id)
{
    return boolean(*this, Engine::Sync, {kMember, "DeleteMember", kShopId, Reply::Boolean}, {shopid, id});
}

bool Tdm_RemoteSvr::CheckMemberSameCode(int shopid, int id, const QString &code)
{
    return boolean(*this, Engine::Sync,
                   {kMember, "CheckMemberSameCode", names({"shopid", "id", "code"}), Reply::Boolean},
                   {shopid, id, code});
}

bool Tdm_RemoteSvr::CheckMemberSameName(int shopid, int id, const QString &name)
{
    return boolean(*this, Engine::Sync,
                   {kMember, "CheckMemberSameName", names({"shopid", "id", "name"}), Reply::Boolean},
                   {shopid, id, name});
}

// Answers with text although it is a check: the caller has to read the reply, where
// CheckMemberSameCode and its like give a plain bool.
QString Tdm_RemoteSvr::CheckDeleteMember(int shopid, int id)
{
    return text(*this, Engine::Sync, {kMember, "CheckDeleteMember", kShopId, Reply::Text}, {shopid, id});
}

// Fetches one page: limitfirstrow is where it starts and limitmaxrowcount how many rows it may
// hold. GetMemberLogTotalRecordsByMember takes the same shop and member and gives the count to
// page against.
QString Tdm_RemoteSvr::GetMemberLogByMember(int shopid, int memberid, int limitfirstrow, int limitmaxrowcount)
{
    return text(*this, Engine::Sync,
                {kMember, "GetMemberLogByMember",
                 names({"shopid", "memberid", "limitfirstrow", "limitmaxrowcount"}), Reply::Text},
                {shopid, memberid, limitfirstrow, limitmaxrowcount});
}

int Tdm_RemoteSvr::GetMemberLogTotalRecordsByMember(int shopid, int memberid)
{
    return integer(*this, Engine::Sync,
                   {kMember, "GetMemberLogTotalRecordsByMember", names({"shopid", "memberid"}), Reply::Integer},
                   {shopid, memberid});
}

QString Tdm_RemoteSvr::InsertMemberLog(const QString &xmlmemberloginfo)
{
    return text(*this, Engine::Sync, {kMember, "InsertMemberLog", names({"xmlmemberloginfo"}), Reply::Text},
                {xmlmemberloginfo});
}

QString Tdm_RemoteSvr::UpdateMemberLog(const QString &xmlmemberloginfo)
{
    return text(*this, Engine::Sync, {kMember, "UpdateMemberLog", names({"xmlmemberloginfo"}), Reply::Text},
                {xmlmemberloginfo});
}

QString Tdm_RemoteSvr::DeleteMemberLog(int shopid, int id)
{
    return text(*this, Engine::Sync, {kMember, "DeleteMemberLog", kShopId, Reply::Text}, {shopid, id});
}

QString Tdm_RemoteSvr::GetMemberImageLogByMember(int shopid, int memberid, int limitfirstrow, int limitmaxrowcount)
{
    return text(*this, Engine::Sync,
                {kMember, "GetMemberImageLogByMember",
                 names({"shopid", "memberid", "limitfirstrow", "limitmaxrowcount"}), Reply::Text},
                {shopid, memberid, limitfirstrow, limitmaxrowcount});
}

int Tdm_RemoteSvr::GetMemberImageLogTotalRecordsByMember(int shopid, int memberid)
{
    return integer(*this, Engine::Sync,
                   {kMember, "GetMemberImageLogTotalRecordsByMember", names({"shopid", "memberid"}), Reply::Integer},
                   {shopid, memberid});
}

QString Tdm_RemoteSvr::InsertMemberImageLog(const QString &xmlmemberimageloginfo)
{
    return text(*this, Engine::Sync,
                {kMember, "InsertMemberImageLog", names({"xmlmemberimageloginfo"}), Reply::Text},
                {xmlmemberimageloginfo});
}

QString Tdm_RemoteSvr::UpdateMemberImageLog(const QString &xmlmemberimageloginfo)
{
    return text(*this, Engine::Sync,
                {kMember, "UpdateMemberImageLog", names({"xmlmemberimageloginfo"}), Reply::Text},
                {xmlmemberimageloginfo});
}

QString Tdm_RemoteSvr::DeleteMemberImageLog(int shopid, int id)
{
    return text(*this, Engine::Sync, {kMember, "DeleteMemberImageLog", kShopId, Reply::Text}, {shopid, id});
}

QString Tdm_RemoteSvr::GetMemberRemind(int memberid, int shopid, const QString &rdate)
{
    // The one operation of the service that takes the member before the shop.
    return text(*this, Engine::Sync,
                {kMember, "GetMemberRemind", names({"memberid", "shopid", "rdate"}), Reply::Text},
                {memberid, shopid, rdate});
}

// Takes the shop first, whereas GetMemberRemind takes the member first. Both leading parameters
// there are ints, so the compiler does not catch a mix-up.
int Tdm_RemoteSvr::GetMemberRemindCount(int shopid, const QString &rdate)
{
    return integer(*this, Engine::Sync,
                   {kMember, "GetMemberRemindCount", names({"shopid", "rdate"}), Reply::Integer}, {shopid, rdate});
}

QString Tdm_RemoteSvr::UpdateMemberRemind(int shopid, const QString &strxml)
{
    return text(*this, Engine::Sync, {kMember, "UpdateMemberRemind", names({"shopid", "strxml"}), Reply::Text},
                {shopid, strxml});
}

QString Tdm_RemoteSvr::DeleteMemberRemind(int shopid, int mrid)
{
    return text(*this, Engine::Sync, {kMember, "DeleteMemberRemind", names({"shopid", "mrid"}), Reply::Text},
                {shopid, mrid});
}

// Goes to the mirror or to the server through AnswerLocallyOrRemote; both branches give an int, so
// the caller need not know which one answered. The lambdas capture the arguments by reference and
// rely on being run before this method returns.
int Tdm_RemoteSvr::GetMemberTotalRecordsByLookUp(int shopid, const QString &lookup)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberTotalRecordsByLookUp(shopid, lookup); },
        [&] {
            return integer(*this, Engine::Waited,
                           {kMember, "GetMemberTotalRecordsByLookUp", names({"shopid", "lookup"}), Reply::Integer},
                           {shopid, lookup});
        });
}

// Asks the mirror the same question and the server the same operation as
// GetMemberTotalRecordsByLookUp. Only the engine differs: Direct passes 0 where Waited passes
// CallTimeoutMSec().
int Tdm_RemoteSvr::GetMemberTotalRecordsByLookUpNoWait(int shopid, const QString &lookup)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberTotalRecordsByLookUp(shopid, lookup); },
        [&] {
            return integer(*this, Engine::Direct,
                           {kMember, "GetMemberTotalRecordsByLookUp", names({"shopid", "lookup"}), Reply::Integer},
                           {shopid, lookup});
        });
}

// Shares its lookup text with GetMemberTotalRecordsByLookUp; the two must be given the same text
// for the count to fit the pages.
QString Tdm_RemoteSvr::GetMemberByLookUp(int shopid, const QString &lookup, int limitfirstrow, int limitmaxrowcount)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberByLookUp(shopid, lookup, limitfirstrow, limitmaxrowcount); },
        [&] {
            return text(*this, Engine::Waited,
                        {kMember, "GetMemberByLookUp", names({"shopid", "lookup", "limitfirstrow", "limitmaxrowcount"}),
                         Reply::Text},
                        {shopid, lookup, limitfirstrow, limitmaxrowcount});
        });
}

// Books a credit purchase and returns its detail number; the part paid from funds comes back
// through fundMoney. It has no mirror branch, so it depends on the server. The leading 0 stands in
// the place of the shop number.
int Tdm_RemoteSvr::MemberCredit_GenerateConsumeDetail(int nMemberID, double fMoney, const QString &sBillCode,
                                                      bool bDoTest, double &fundMoney, const QString &bookingKey,
                                                      const QString &billGuid, bool findOnly)
{
    QVariantList args{0, nMemberID, fMoney, sBillCode, bDoTest};
    // A test run is sent without key and bill GUID, because it is not to be remembered as the
    // booking of that key. Otherwise the real booking would meet a key that is already in use.
    Operation op = keyed({kMember, "MemberCredit_GenerateConsumeDetail",
                          names({"nShopID", "nMemberID", "fMoney", "sBillCode", "bDoTest"}), Reply::Text},
                         args, bDoTest ? QString() : bookingKey, billGuid);
    // Added by hand, as findOnlyOf has no place for the bill GUID this operation also sends. The
    // conditions mirror those under which the key itself was sent, so the flag does not travel
    // without a key.
    if (findOnly && !bDoTest && !bookingKey.isEmpty()) {
        op.params << QStringLiteral("bFindOnly");
        args << QStringLiteral("true");
    }
    const QDomDocument doc = readResult(text(*this, Engine::Waited, op, args), kRequestFailed);
    // The detail number is read before fundMoney is touched. If the reply is empty, refused or
    // without a readable DetailID, an exception leaves the caller's fundMoney as it was.
    const int detailId = detailIdOf(doc);
    fundMoney = StrToFloat(doc.documentElement().attribute(QStringLiteral("FundMoney")));
    return detailId;
}

void Tdm_RemoteSvr::MemberCredit_ConsumeCancel(int nDetailID, const QString &bookingKey)
{
    QVariantList args{0, nDetailID};
    const Operation op =
        keyed({kMember, "MemberCredit_ConsumeCancel", names({"nShopID", "nDetailID"}), Reply::Text}, args, bookingKey);
    // The document is not needed; readResult is called because it raises on an empty or refusing
    // reply. Without it a refused cancel would look like a done one.
    readResult(text(*this, Engine::Waited, op, args), kRequestFailed);
}

// Returns the detail number of the booking. With findOnly and a key, the same request becomes a
// look-up, and the number is that of the booking the key already has.
int Tdm_RemoteSvr::MemberCredit_AccountBackMoney(int nMemberID, double fMoney, const QString &sBillCode,
                                                  const QString &bookingKey, bool findOnly)
{
    QVariantList args{0, nMemberID, fMoney, sBillCode};
    const Operation op = findOnlyOf(
        {kMember, "MemberCredit_AccountBackMoney", names({"nShopID", "nMemberID", "fMoney", "sBillCode"}), Reply::Text}, args,
        bookingKey, findOnly);
    return detailIdOf(readResult(text(*this, Engine::Waited, op, args), kCallFailed));
}

// The mirror hands back a parameter string, the server an XML document, so the server branch
// rebuilds the string with the same keys. A key added for one side has to be given by the other
// too, or callers see a difference between the two.
QString Tdm_RemoteSvr::MemberCredit_GetInfo(int nMemberID)
{
    return AnswerLocallyOrRemote([&](ILocalReduCall &m) { return m.MemberCredit_GetInfo(nMemberID); },
                                 [&] {
                                     const QDomDocument doc = readResult(
                                         text(*this, Engine::Waited,
                                              {kMember, "MemberCredit_GetInfo", kShopCredit, Reply::Text},
                                              {0, nMemberID}),
                                         kCallFailed);
                                     const QDomElement info = Tvx_XMLTools::GetNodeByPath(
                                         doc, QStringLiteral("/AccountInfo"), false);
                                     // A reply may pass CheckResult and still carry no
                                     // AccountInfo. Raising here keeps a string of empty values
                                     // from passing for an account.
                                     if (info.isNull())
                                         throw Exception(kCallFailed);
                                     QString params;
                                     // Pairs of key in the result and attribute in the reply. They
                                     // are equal except for the last, where the attribute
                                     // CreditLimitMoney becomes the key LimitMoney. An attribute
                                     // the server leaves out becomes an empty value and does not
                                     // raise.
                                     static const std::pair<const char *, const char *> keys[] = {
                                         {"AccountID", "AccountID"},   {"AccountSurplus", "AccountSurplus"},
                                         {"MemberCode", "MemberCode"}, {"MemberName", "MemberName"},
                                         {"LimitMoney", "CreditLimitMoney"}};
                                     for (const auto &[key, attribute] : keys)
                                         Tvx_StrTools::SetParamValue(params, QString::fromLatin1(key),
                                                                     info.attribute(QString::fromLatin1(attribute)));
                                     // Not read from the reply: it is set for any account that got
                                     // this far, past the refusal check and the check for
                                     // AccountInfo.
                                     Tvx_StrTools::SetParamValue(params, QStringLiteral("CanUsed"),
                                                                 QStringLiteral("true"));
                                     return params;
                                 });
}

// Hands back the raw reply without readResult, so the caller must deal with an empty or refusing
// one; MemberCredit_ShopTimeRangeOptTotal does the same.
QString Tdm_RemoteSvr::MemberCredit_AccountDetails(int nMemberID)
{
    return text(*this, Engine::Waited, {kMember, "MemberCredit_AccountDetails", kShopCredit, Reply::Text},
                {0, nMemberID});
}

QString Tdm_RemoteSvr::MemberCredit_ShopTimeRangeOptTotal(const QString &sArgs)
{
    return text(*this, Engine::Waited,
                {kMember, "MemberCredit_ShopTimeRangeOptTotal", names({"nShopID", "sArgs"}), Reply::Text},
                {0, sArgs});
}

// ---- WSMemberCard --------------------------------------------------------------

QString Tdm_RemoteSvr::GetMemberCardXMLString(int shopid, int id)
{
    // The server branch runs on Engine::Sync, whereas the other look-ups with a mirror branch use
    // Waited or Direct. A change of engine here changes which client the call gets and how long it
    // may take.
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberCardXMLString(shopid, id); },
        [&] { return text(*this, Engine::Sync, {kCard, "GetMemberCardXMLString", kShopId, Reply::Text}, {shopid, id}); });
}

bool Tdm_RemoteSvr::CheckMemberSameCardNO(int shopid, int id, const QString &cardno)
{
    return boolean(*this, Engine::Sync,
                   {kCard, "CheckMemberSameCardNO", names({"shopid", "id", "cardno"}), Reply::Boolean},
                   {shopid, id, cardno});
}

QString Tdm_RemoteSvr::CheckMemberCardSafeKey(int shopid, const QString &cardno, const QString &safekey)
{
    return text(*this, Engine::Sync,
                {kCard, "CheckMemberCardSafeKey", names({"shopid", "cardno", "safekey"}), Reply::Text},
                {shopid, cardno, safekey});
}

// Both amounts are sent under names in the list that run() checks, so they pass
// RequireSendableAmount before the card is created.
QString Tdm_RemoteSvr::InsertMemberCardR(const QString &membercardinfoxml, double accountmoney, double fundmoney)
{
    return text(*this, Engine::Sync,
                {kCard, "InsertMemberCardR", names({"membercardinfoxml", "accountmoney", "fundmoney"}), Reply::Text},
                {membercardinfoxml, accountmoney, fundmoney});
}

bool Tdm_RemoteSvr::UpdateMemberCard(const QString &membercardinfoxml)
{
    return boolean(*this, Engine::Sync, {kCard, "UpdateMemberCard", names({"membercardinfoxml"}), Reply::Boolean},
                   {membercardinfoxml});
}

bool Tdm_RemoteSvr::UpdatePWMemberCard(int shopid, int id, const QString &password)
{
    return boolean(*this, Engine::Sync,
                   {kCard, "UpdatePWMemberCard", names({"shopid", "id", "password"}), Reply::Boolean},
                   {shopid, id, password});
}

bool Tdm_RemoteSvr::UpdateSKMemberCard(int shopid, int id, const QString &safekey)
{
    return boolean(*this, Engine::Sync,
                   {kCard, "UpdateSKMemberCard", names({"shopid", "id", "safekey"}), Reply::Boolean},
                   {shopid, id, safekey});
}

bool Tdm_RemoteSvr::LossMemberCard(int shopid, int id, const QString &opman)
{
    return boolean(*this, Engine::Sync, {kCard, "LossMemberCard", names({"shopid", "id", "opman"}), Reply::Boolean},
                   {shopid, id, opman});
}

bool Tdm_RemoteSvr::ActiveMemberCard(int shopid, int id, const QString &opman)
{
    return boolean(*this, Engine::Sync,
                   {kCard, "ActiveMemberCard", names({"shopid", "id", "opman"}), Reply::Boolean}, {shopid, id, opman});
}

// Five values, three of them strings side by side: operator, new card number, new password. Their
// order must stay the same in the signature, the name list and the argument list, since a swap
// compiles.
bool Tdm_RemoteSvr::ChangeMemberCard(int shopid, int id, const QString &opman, const QString &newcardno,
                                     const QString &newcardpsw)
{
    return boolean(*this, Engine::Sync,
                   {kCard, "ChangeMemberCard", names({"shopid", "id", "opman", "newcardno", "newcardpsw"}),
                    Reply::Boolean},
                   {shopid, id, opman, newcardno, newcardpsw});
}

bool Tdm_RemoteSvr::BackMemberCard(int shopid, int id, const QString &opman)
{
    return boolean(*this, Engine::Sync, {kCard, "BackMemberCard", names({"shopid", "id", "opman"}), Reply::Boolean},
                   {shopid, id, opman});
}

QString Tdm_RemoteSvr::GetMemberCardByCardNO(int shopid, const QString &cardno)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberCardByCardNO(shopid, cardno); },
        [&] {
            return text(*this, Engine::Waited,
                        {kCard, "GetMemberCardByCardNO", names({"shopid", "cardno"}), Reply::Text}, {shopid, cardno});
        });
}

namespace {

// Shared by the raw and the typed booking, which each build their own argument list in this order;
// a change here has to be made in both. keyed() works on a copy, so the key of one call does not
// stay behind in the constant.
const Operation kConsume{kCard, "Member_AccountConsume",
                         names({"shopid", "id", "accountmoney", "nTime", "sBillCode", "opman", "sSignGUID", "bDoTest"}),
                         Reply::Text};
// Shared in the same way by the two cancel methods. The six names stand in the order in which both
// fill their arguments.
const Operation kConsumeCancel{kCard, "Member_AccountConsumeCancel",
                               names({"shopid", "id", "nADID", "sBillCode", "opman", "sSignGUID"}), Reply::Text};
} // namespace

// Returns the reply as text without judging it, so a refusal, told by an ADID of 0, is the
// caller's to find. The typed Member_AccountConsume does that reading itself.
QString Tdm_RemoteSvr::Member_AccountConsumeRaw(int shopid, int id, double accountmoney, int nTime,
                                                const QString &sBillCode, const QString &opman,
                                                const QString &sSignGUID, bool bDoTest, const QString &bookingKey)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) {
            return m.Member_AccountConsume(shopid, id, accountmoney, nTime, sBillCode, opman, sSignGUID, bDoTest);
        },
        [&] {
            QVariantList args{shopid, id, accountmoney, nTime, sBillCode, opman, sSignGUID, bDoTest};
            // sSignGUID is sent twice when there is a key: as the operation's own argument and as
            // the bill GUID beside the key. A test run drops the key and with it the second copy.
            const Operation op = keyed(kConsume, args, bDoTest ? QString() : bookingKey, sSignGUID);
            return text(*this, Engine::Waited, op, args);
        });
}

int Tdm_RemoteSvr::Member_AccountConsume(int id, double accountmoney, int nTime, const QString &sBillCode,
                                         bool bDoTest, double &subFund, const QString &bookingKey,
                                         const QString &billGuid)
{
    // The own shop's booking: the server takes shop 0 and no operator.
    const QString reply = AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) {
            return m.Member_AccountConsume(0, id, accountmoney, nTime, sBillCode, QString(), QString(), bDoTest);
        },
        [&] {
            QVariantList args{0, id, accountmoney, nTime, sBillCode, QString(), QString(), bDoTest};
            const Operation op = keyed(kConsume, args, bDoTest ? QString() : bookingKey, billGuid);
            return text(*this, Engine::Waited, op, args);
        });
    // CheckResult is left out because this reply has its own form, with values under Rows; the
    // refusal is found below by the ADID. Replies of the mirror and of the server are read by the
    // same lines, so both need that form.
    const QDomDocument doc = readResult(reply, kCallFailed, false);
    const int detailId = toInt(rowsValue(doc, QStringLiteral("ADID")));
    // ADID 0 means nothing was booked, and Cause says why. With ADID 815 and SubFund 20 the method
    // returns 815 and sets subFund to 20; with ADID 0 it raises and leaves subFund alone.
    if (detailId == 0)
        throw Exception(remotesvr::RefusalText(rowsValue(doc, QStringLiteral("Cause"))));
    subFund = StrToFloat(rowsValue(doc, QStringLiteral("SubFund")));
    return detailId;
}

QString Tdm_RemoteSvr::Member_AccountConsumeCancelRaw(int shopid, int id, int nADID, const QString &sBillCode,
                                                      const QString &opman, const QString &sSignGUID,
                                                      const QString &bookingKey)
{
    // Kept as a named lambda because two paths need it: the one that must go to the server and the
    // fallback behind the mirror. It returns the reply unread, like the other raw operations.
    const auto server = [&] {
        QVariantList args{shopid, id, nADID, sBillCode, opman, sSignGUID};
        const Operation op = keyed(kConsumeCancel, args, bookingKey);
        return text(*this, Engine::Direct, op, args);
    };
    // A booking the server made under a key is the server's to take back:
    // the mirror keeps no keys, and its detail of the same number is
    // another booking's (a sale's pay line).
    if (nADID > 0 && !bookingKey.isEmpty())
        return server();
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) {
            return m.Member_AccountConsumeCancel(shopid, id, nADID, sBillCode, opman, sSignGUID);
        },
        server);
}

void Tdm_RemoteSvr::Member_AccountConsumeCancel(int nADID, const QString &bookingKey)
{
    AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) {
            return m.Member_AccountConsumeCancel(0, 0, nADID, QString(), QString(), QString());
        },
        [&] {
            // A refused cancel must not pass for a done one: the cashier
            // would believe the card had its money back.
            QVariantList args{0, 0, nADID, QString(), QString(), QString()};
            const Operation op = keyed(kConsumeCancel, args, bookingKey);
            // Kept in a variable so that it can be checked by readResult and then returned. The
            // return value is there to match the mirror branch, which gives a string as well; the
            // method itself drops it.
            const QString reply = text(*this, Engine::Waited, op, args);
            readResult(reply, kCallFailed);
            return reply;
        });
}

bool Tdm_RemoteSvr::CheckMemberCardPW(int shopid, int id, const QString &password)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.CheckMemberCardPW(shopid, id, password); },
        [&] {
            return boolean(*this, Engine::Waited,
                           {kCard, "CheckMemberCardPW", names({"shopid", "id", "password"}), Reply::Boolean},
                           {shopid, id, password});
        });
}

QString Tdm_RemoteSvr::Member_AccountSufficient(int shopid, int id, double fMoney, double fFundMoney,
                                                const QString &sBillCode, const QString &sOptPers,
                                                const QString &sSignGUID, const QString &bookingKey, bool findOnly)
{
    // Used on two paths: directly for a look-up and as the second choice behind the mirror. fMoney
    // and fFundMoney are both checked in run() before the request leaves.
    const auto server = [&] {
        QVariantList args{shopid, id, fMoney, fFundMoney, sBillCode, sOptPers, sSignGUID};
        const Operation op = findOnlyOf({kCard, "Member_AccountSufficient",
                                         names({"shopid", "id", "fMoney", "fFundMoney", "sBillCode", "sOptPers", "sSignGUID"}),
                                         Reply::Text},
                                        args, bookingKey, findOnly);
        return text(*this, Engine::Waited, op, args);
    };
    // A look-up books nothing: only the server can answer it, the mirror
    // would book the deposit once more.
    if (findOnly && !bookingKey.isEmpty())
        return server();
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) {
            return m.Member_AccountSufficient(shopid, id, fMoney, fFundMoney, sBillCode, sOptPers, sSignGUID);
        },
        server);
}

// Goes to the server without asking the mirror, which Member_AccountSufficient does ask. The reply
// comes back unread, so an empty or refusing one has to be handled by the caller.
QString Tdm_RemoteSvr::Member_AccountWithdrawal(int shopid, int id, double fMoney, const QString &sBillCode,
                                                const QString &sOptPers, const QString &sSignGUID,
                                                const QString &bookingKey, bool findOnly)
{
    QVariantList args{shopid, id, fMoney, sBillCode, sOptPers, sSignGUID};
    const Operation op = findOnlyOf({kCard, "Member_AccountWithdrawal",
                                     names({"shopid", "id", "fMoney", "sBillCode", "sOptPers", "sSignGUID"}), Reply::Text},
                                    args, bookingKey, findOnly);
    return text(*this, Engine::Waited, op, args);
}

int Tdm_RemoteSvr::GetMemberCardTotalRecordsByLookUp(int shopid, const QString &lookup)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberCardTotalRecordsByLookUp(shopid, lookup); },
        [&] {
            return integer(*this, Engine::Waited,
                           {kCard, "GetMemberCardTotalRecordsByLookUp", names({"shopid", "lookup"}), Reply::Integer},
                           {shopid, lookup});
        });
}

// One page of the cards that match lookup. GetMemberCardTotalRecordsByLookUp gives the total for
// the same text, so both should be called with the same shop and lookup.
QString Tdm_RemoteSvr::GetMemberCardByLookUp(int shopid, const QString &lookup, int limitfirstrow,
                                             int limitmaxrowcount)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberCardByLookUp(shopid, lookup, limitfirstrow, limitmaxrowcount); },
        [&] {
            return text(*this, Engine::Waited,
                        {kCard, "GetMemberCardByLookUp",
                         names({"shopid", "lookup", "limitfirstrow", "limitmaxrowcount"}), Reply::Text},
                        {shopid, lookup, limitfirstrow, limitmaxrowcount});
        });
}

namespace {
// One list for adding and for deducting: the two operations differ in their name and not in their
// parameters. The cancel list below is shared in the same way.
const QStringList kCentDetail = names({"nShopID", "nCardID", "fAmount", "sBillCode"});
const QStringList kCentCancel = names({"nShopID", "nDetailID"});
} // namespace

// The mirror answers with the detail number itself, the server with a document whose DetailID is
// read. An empty reply, a refusal or an unreadable number raises on the server path.
int Tdm_RemoteSvr::CardCent_GenerateAddCentDetail(int nCardID, double fAmount, const QString &sBillCode,
                                                  const QString &bookingKey, const QString &billGuid)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.CardCent_GenerateAddCentDetail(nCardID, fAmount, sBillCode); },
        [&] {
            QVariantList args{0, nCardID, fAmount, sBillCode};
            // Only the server branch carries the key and the bill GUID; the mirror's call has no
            // parameter for them.
            const Operation op = keyed({kCard, "CardCent_GenerateAddCentDetail", kCentDetail, Reply::Text}, args, bookingKey,
                                       billGuid);
            return detailIdOf(readResult(text(*this, Engine::Waited, op, args), kCallFailed));
        });
}

// Takes the same four values as the adding operation but has no mirror branch, so it raises where
// the server cannot be reached even if an addition could be answered locally.
int Tdm_RemoteSvr::CardCent_GenerateDescCentDetail(int nCardID, double fAmount, const QString &sBillCode,
                                                   const QString &bookingKey, const QString &billGuid)
{
    QVariantList args{0, nCardID, fAmount, sBillCode};
    const Operation op = keyed({kCard, "CardCent_GenerateDescCentDetail", kCentDetail, Reply::Text}, args, bookingKey,
                                   billGuid);
    return detailIdOf(readResult(text(*this, Engine::Waited, op, args), kCallFailed));
}

// nDetailID is the number that CardCent_GenerateAddCentDetail returned; deductions have their own
// cancel. A normal return means the server's reply was present and not a refusal.
void Tdm_RemoteSvr::CardCent_AddCentCancel(int nDetailID, const QString &bookingKey)
{
    QVariantList args{0, nDetailID};
    const Operation op = keyed({kCard, "CardCent_AddCentCancel", kCentCancel, Reply::Text}, args, bookingKey);
    readResult(text(*this, Engine::Waited, op, args), kCallFailed);
}

void Tdm_RemoteSvr::CardCent_DescCentCancel(int nDetailID, const QString &bookingKey)
{
    QVariantList args{0, nDetailID};
    const Operation op = keyed({kCard, "CardCent_DescCentCancel", kCentCancel, Reply::Text}, args, bookingKey);
    readResult(text(*this, Engine::Waited, op, args), kCallFailed);
}

// ---- WSMemberCardType ----------------------------------------------------------

QString Tdm_RemoteSvr::GetMemberCardTypeXMLString(int shopid, int id)
{
    return text(*this, Engine::Sync, {kCardType, "GetMemberCardTypeXMLString", kShopId, Reply::Text}, {shopid, id});
}

// Also the source of GetCardTypeParamList, which parses this reply and so depends on mirror and
// server giving the same XML form.
QString Tdm_RemoteSvr::GetMemberCardTypeListXMLString(int shopid)
{
    return AnswerLocallyOrRemote(
        [&](ILocalReduCall &m) { return m.GetMemberCardTypeListXMLString(shopid); },
        [&] {
            return text(*this, Engine::Waited,
                        {kCardType, "GetMemberCardTypeListXMLString", names({"shopid"}), Reply::Text}, {shopid});
        });
}

QString Tdm_RemoteSvr::GetMemberCardTypeMaxCode(int shopid, int codelength)
{
    return text(*this, Engine::Sync,
                {kCardType, "GetMemberCardTypeMaxCode", names({"shopid", "codelength"}), Reply::Text},
                {shopid, codelength});
}

QString Tdm_RemoteSvr::InsertMemberCardTypeR(const QString &membercardtypexml)
{
    return text(*this, Engine::Sync,
                {kCardType, "InsertMemberCardTypeR", names({"membercardtypexml"}), Reply::Text}, {membercardtypexml});
}

bool Tdm_RemoteSvr::UpdateMemberCardType(const QString &membercardtypexml)
{
    return boolean(*this, Engine::Sync,
                   {kCardType, "UpdateMemberCardType", names({"membercardtypexml"}), Reply::Boolean},
                   {membercardtypexml});
}

bool Tdm_RemoteSvr::DeleteMemberCardType(int shopid, int id)
{
    return boolean(*this, Engine::Sync, {kCardType, "DeleteMemberCardType", kShopId, Reply::Boolean}, {shopid, id});
}

bool Tdm_RemoteSvr::StopMemberCardType(int shopid, int id)
{
    return boolean(*this, Engine::Sync, {kCardType, "StopMemberCardType", kShopId, Reply::Boolean}, {shopid, id});
}

bool Tdm_RemoteSvr::CheckMemberCardTypeSameCode(int shopid, int id, const QString &code)
{
    return boolean(*this, Engine::Sync,
                   {kCardType, "CheckMemberCardTypeSameCode", names({"shopid", "id", "code"}), Reply::Boolean},
                   {shopid, id, code});
}

bool Tdm_RemoteSvr::CheckMemberCardTypeSameName(int shopid, int id, const QString &code)
{
    // The service takes the name in its parameter "code".
    return boolean(*this, Engine::Sync,
                   {kCardType, "CheckMemberCardTypeSameName", names({"shopid", "id", "code"}), Reply::Boolean},
                   {shopid, id, code});
}

// ---- fingerprint templates -----------------------------------------------------

namespace {
// The enrolment type that UpdateEnrollIdentity and FreeSpecifyEnroll let through to the server;
// for other types they make no call.
constexpr int kMemberEnrolment = 3;
} // namespace

// Sends the real shop number, so it raises before any request when ShopID() is not a number.
// EnrollLoad and GetEnrollCheckWordSet send 0 instead and do not depend on it.
int Tdm_RemoteSvr::EnrollSave(int nEnrollID, int nType, int nIdentityID, const QString &sEnrollData,
                              const QString &sEnrollImage)
{
    return integer(*this, Engine::Waited,
                   {kBasic, "EnrollSave",
                    names({"nShopID", "nEnrollID", "nType", "nIdentityID", "sEnrollData", "sEnrollImage"}),
                    Reply::Integer},
                   {GetShopIDInt(), nEnrollID, nType, nIdentityID, sEnrollData, sEnrollImage});
}

QString Tdm_RemoteSvr::EnrollLoad(int nEnrollID)
{
    return text(*this, Engine::Waited, {kBasic, "EnrollLoad", names({"nShopID", "nEnrollID"}), Reply::Text},
                {0, nEnrollID});
}

QString Tdm_RemoteSvr::GetEnrollCheckWordSet(int nType)
{
    return text(*this, Engine::Waited, {kBasic, "GetEnrollCheckWordSet", names({"nShopID", "nType"}), Reply::Text},
                {0, nType});
}

QString Tdm_RemoteSvr::UpdateEnrollIdentity(int enrollType, int nEnrollID, int nIdentity)
{
    // Only members' templates are bound one by one on the server.
    if (enrollType != kMemberEnrolment)
        return QString();
    // The enrolment type was used for the test above and is not sent. For other types the caller
    // has already received an empty string, which must not be taken for a failed call.
    return text(*this, Engine::Waited,
                {kBasic, "UpdateEnrollIdentity", names({"nShopID", "nEnrollID", "nIdentity"}), Reply::Text},
                {GetShopIDInt(), nEnrollID, nIdentity});
}

// Frees by identity, so the type is sent along and is not tested here, unlike in the two methods
// that work on one template number.
QString Tdm_RemoteSvr::FreeIdentityEnroll(int nType, int nIdentityID)
{
    return text(*this, Engine::Waited,
                {kBasic, "FreeIdentityEnroll", names({"nShopID", "nType", "nIdentityID"}), Reply::Text},
                {GetShopIDInt(), nType, nIdentityID});
}

QString Tdm_RemoteSvr::FreeSpecifyEnroll(int enrollType, int nEnrollID)
{
    // Same rule as in UpdateEnrollIdentity: other types end here with an empty string and no
    // request.
    if (enrollType != kMemberEnrolment)
        return QString();
    return text(*this, Engine::Waited, {kBasic, "FreeSpecifyEnroll", names({"nShopID", "nEnrollID"}), Reply::Text},
                {0, nEnrollID});
}

// ---- the card-type choice list -------------------------------------------------

QStringList Tdm_RemoteSvr::GetCardTypeParamList(int shopId)
{
    // A shopId of 0 means the own shop, whose number is then looked up; with an unreadable
    // ShopID() this raises before the list is asked for.
    const QString reply = GetMemberCardTypeListXMLString(shopId != 0 ? shopId : GetShopIDInt());
    QStringList list;
    // An empty reply gives an empty list, without the two fixed entries below. A document that
    // parses but has no card types, or no Rows at all, still yields those two, as the loop simply
    // finds no element.
    if (reply.isEmpty())
        return list;
    const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
    const QDomElement rows = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Rows"), false);
    // Reads the Value of a child element. A missing child is a null element whose attribute is an
    // empty string, so an incomplete row gives empty fields and does not stop the list.
    auto value = [](const QDomElement &type, const char *field) {
        return type.firstChildElement(QString::fromLatin1(field)).attribute(QStringLiteral("Value"));
    };
    // Packs one choice as a parameter string. The server's rows and the fixed entries go through
    // the same keys, so users of the list can read both alike.
    auto entry = [](const QString &id, const QString &code, const QString &name, const QString &saleType) {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("intID"), id);
        Tvx_StrTools::SetParamValue(params, QStringLiteral("vhrCode"), code);
        Tvx_StrTools::SetParamValue(params, QStringLiteral("vhrName"), name);
        Tvx_StrTools::SetParamValue(params, QStringLiteral("intSaleType"), saleType);
        return params;
    };
    for (QDomElement type = rows.firstChildElement(); !type.isNull(); type = type.nextSiblingElement()) {
        // Exactly "1" marks a stopped type. A row without IsStop, or with another value, stays in
        // the list.
        if (value(type, "IsStop") == QLatin1String("1"))
            continue;
        list << entry(value(type, "ID"), value(type, "Code"), value(type, "Name"), value(type, "SaleType"));
    }
    // Cards sold by other shops of the chain, by their sale kind.
    list << entry(QStringLiteral("-1"), QString(), QStringLiteral("异店的储值卡类型"), QStringLiteral("1"));
    // The negative numbers keep the two fixed entries apart from types with positive ids. Here id
    // -2 goes with sale type 2, as -1 goes with 1 above, and both have an empty code.
    list << entry(QStringLiteral("-2"), QString(), QStringLiteral("异店的次卡类型"), QStringLiteral("2"));
    return list;
}

// ---- small services over the generic call -------------------------------------

void Tdm_RemoteSvr::GetNewItemGlobalCode(QString &code)
{
    // The code is assigned only once a reply has arrived, so a failed call leaves the caller's
    // string unchanged. A reply without the attribute sets it to an empty string. Errors derived
    // from std::exception are raised again with a text that says the request failed.
    try {
        const QDomDocument reply = CommonRemoteCall(QStringLiteral("Shop_GetNewItemGlobalCode"), QString());
        code = reply.documentElement().attribute(QStringLiteral("NewItemGlobalCode"));
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("请求服务器失败: ") + messageOf(e));
    }
}

void Tdm_RemoteSvr::UpdateServiceCorrData(const QString &name, const QString &value)
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("Name"), name);
    Tvx_StrTools::SetParamValue(args, QStringLiteral("Value"), value);
    // The empty handler drops the outcome on purpose of a call nobody waits for: whether the
    // update succeeded is neither reported nor kept. A caller that needs to know cannot learn it
    // from this method.
    CommonRemoteCall(QStringLiteral("Shop_UpdateServiceCorrData"), args, [](bool, const QString &, const QString &) {});
}

void Tdm_RemoteSvr::PostWeixinMessage(int sendKind, int id, const QString &content, bool wait)
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("SendCate"), QString::number(sendKind));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ID"), QString::number(id));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("Content"), content);
    // With wait, an exception of the call reaches the caller, but the returned document is
    // dropped, so a refusal inside it goes unseen. Without wait, the reply is examined in
    // PostWeixinMessageDone.
    if (wait) {
        CommonRemoteCall(QStringLiteral("weixin_postmessage"), args);
        return;
    }
    // The handler holds this, so the object has to be alive when the handler runs.
    CommonRemoteCall(QStringLiteral("weixin_postmessage"), args,
                     [this](bool succeeded, const QString &errorText, const QString &reply) {
                         PostWeixinMessageDone(succeeded, errorText, reply);
                     });
}

void Tdm_RemoteSvr::PostWeixinMessageDone(bool succeeded, const QString &, const QString &reply)
{
    // A call that did not go through is not reported: the message is a courtesy.
    if (!succeeded)
        return;
    QString cause;
    // Starts as false, so a reply that cannot be parsed counts as a failure. The exception is
    // caught, its text takes the place of the server's Cause, and nothing is thrown out of the
    // completion handler.
    bool ok = false;
    try {
        ok = Tvx_XMLTools::CheckResult(Tvx_XMLTools::ParseXml(reply), cause);
    } catch (const std::exception &e) {
        cause = messageOf(e);
    }
    // Separates two kinds of failure: a call that never went through ended the method above in
    // silence, while a reply that refuses the message is shown to the user with its reason.
    if (!ok)
        emit UserMessageArrived(2, QStringLiteral("通过微信发送信息给会员失败：%1").arg(remotesvr::RefusalText(cause)));
}

} // namespace quellix
