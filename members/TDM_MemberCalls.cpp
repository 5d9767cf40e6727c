// The operations of the member data layer: members, their logs and
// reminders, card types, member cards and card accounts on the member
// services, each through the remote client (which asks the semi-offline
// mirror first where it may answer) behind the wait texts of its family.
#include "TDM_Member.h"

#include "CardCommonPassword.h"
#include "CardPasswordGuard.h"
#include "MemberReplyValues.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QDomElement>
#include <QRegularExpression>

namespace quellix {
namespace {

using W = TDM_Member::WaitTexts;

// Title passed to showMessage with each message raised here, whether its text is fixed or comes
// from a reply.
const QString kCaption = QStringLiteral("提示");


// A number as plain decimal text: no exponent, no trailing zeros.
QString plainNumber(double value)
{
    // Rounds to six decimals, then cuts zeros and the point from the right. 100 becomes
    // "100.000000" and ends as "100"; 0.5 ends as "0.5". The loop needs a point in the text, so it
    // stops once the point is gone and the zeros of 100 stay.
    QString s = QString::number(value, 'f', 6);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is cut to "-0", which goes out
    // as a plain zero.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Builds the look-up text that narrows a card search to one member. GetMemberCardCount and
// LoadMemberCardsTo both use it, so the count and the pages rest on the same condition.
QString lookUpOfMember(int memberId)
{
    QString lookUp;
    Tvx_StrTools::SetParamValue(lookUp, QStringLiteral("MemberID"), QString::number(memberId));
    return lookUp;
}

// The element of a value reply's Rows, null when the reply has none.
QDomElement rowsValue(const QDomDocument &doc, const char *name)
{
    // A missing Rows needs no check of its own: firstChildElement on a null QDomElement returns
    // another null element, so the result is null whichever level is absent.
    return doc.documentElement().firstChildElement(QStringLiteral("Rows")).firstChildElement(QString::fromLatin1(name));
}

// Reads one value of a reply into out, converted by read. When the reply lacks the element, out
// keeps what the caller put there, so callers must set a sensible value beforehand. An element
// without a Value attribute does count as present and hands read an empty text.
template <class T, class Read>
void readPresent(const QDomDocument &doc, const char *name, T &out, Read read)
{
    const QDomElement e = rowsValue(doc, name);
    if (!e.isNull())
        out = read(e.attribute(QStringLiteral("Value")));
}

QString identity(const QString &v) { return v; }

// Takes both spellings of a truth value: the words true and false in any letter case, and numbers,
// where anything but 0 is true. So " TRUE " and "1" give true, "False" and "0" give false.
bool truthValue(const QString &value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return MemberReplyValues::toFloat(v) != 0.0;
}

} // namespace

// ---- members -------------------------------------------------------------------

int TDM_Member::GetMemberTotalRecordsByLookUp(const QString &lookUp)
{
    return m_remote.GetMemberTotalRecordsByLookUpNoWait(shopId(), lookUp);
}

void TDM_Member::GetMemberByLookUp(const QString &lookUp, int firstRow, int pageSize)
{
    // The page is loaded into the shared dxMD_Member, so an edit still open there is given up
    // before the load replaces its rows.
    dxMD_Member.cancel();
    GetMemberByLookUpTo(lookUp, firstRow, pageSize, dxMD_Member);
}

void TDM_Member::GetMemberByLookUpTo(const QString &lookUp, int firstRow, int pageSize, MemTable &dataset)
{
    ReadRecordSetReply(dataset, m_remote.GetMemberByLookUp(shopId(), lookUp, firstRow, pageSize));
}

void TDM_Member::LoadMember(int memberId, MemTable &dataset)
{
    XmlToMember(dataset, m_remote.GetMemberXMLString(shopId(), memberId));
}

// Fills both tables from a single reply: the member and the enrolment are read out of the same
// XML, so they belong to the same state of the record and cost one remote call.
void TDM_Member::LoadMemberWithEnroll(int memberId, MemTable &member, MemTable &enroll)
{
    // Both tables are reopened before the id is looked at, so a call with 0 or a negative id still
    // resets them, and returns without asking the server.
    reopen(member);
    reopen(enroll);
    if (memberId <= 0)
        return;
    Wait wait(*this, W::PrepareDownload());
    const QString reply = m_remote.GetMemberXMLString(shopId(), memberId);
    XmlToMember(member, reply);
    XmlToMemberEnroll(enroll, reply);
}

// Loads the whole member into the shared dxMD_Member to read one field, so whatever record that
// table held before the call is replaced. A member that is not found gives a null text.
QString TDM_Member::GetMemberMobilePhone(int memberId)
{
    LoadMember(memberId, dxMD_Member);
    return dxMD_Member.isEmpty() ? QString() : dxMD_Member.asString(QStringLiteral("MobilePhone"));
}

void TDM_Member::GetMemberMaxCode(QString &code)
{
    // The session holds the wanted code length under this exact Chinese key; card types use a key
    // of their own in GetCardTypeMaxCode. The text is a lookup key, not a caption, and must not be
    // translated.
    const int length = m_session.CodeLength(QStringLiteral("顾客编码"));
    code = m_remote.GetMemberMaxCode(shopId(), length);
}

// Member and enrolment travel in one XML text. enroll is a pointer because a caller may have no
// enrolment to send; it is handed to MemberToXml as it is. The result is the number read from the
// reply.
int TDM_Member::InsertMember(MemTable &member, MemTable *enroll)
{
    QString xml;
    MemberToXml(member, enroll, xml);
    return MemberReplyValues::toInt(m_remote.InsertMemberR(xml));
}

bool TDM_Member::UpdateMember(MemTable &member, MemTable *enroll)
{
    QString xml;
    MemberToXml(member, enroll, xml);
    return m_remote.UpdateMember(xml);
}

bool TDM_Member::DeleteMember(int memberId) { return m_remote.DeleteMember(shopId(), memberId); }

bool TDM_Member::CheckDeleteMember(int memberId)
{
    // The reply is compared as exact text: "True" alone allows the deletion. An empty reply,
    // "true" in small letters or any other text counts as no.
    return m_remote.CheckDeleteMember(shopId(), memberId) == QLatin1String("True");
}

bool TDM_Member::CheckMemberSameCode(int memberId, const QString &code)
{
    return m_remote.CheckMemberSameCode(shopId(), memberId, code);
}

bool TDM_Member::CheckMemberSameName(int memberId, const QString &name)
{
    return m_remote.CheckMemberSameName(shopId(), memberId, name);
}

void TDM_Member::LoadJoinMemberList()
{
    ReadRecordSetReply(dxMD_JoinMember, m_remote.GetJoinMemberListXMLString(shopId()));
}

// Collects the phones of members whose birthday matches the date in the solar or the lunar
// calendar, with one remote call for both. Numbers are appended to list, which is not cleared
// first, so a caller can gather several dates and must empty the list itself when it wants one.
void TDM_Member::GetBirthdayMobilePhones(QStringList &list, const QDate &date)
{
    const QString birthday = date.toString(QStringLiteral("yyyy-MM-dd"));
    int year = 0, month = 0, day = 0;
    bool leap = false;
    // The lunar date is padded like the solar one, four digits for the year and two each for month
    // and day: lunar year 2024, month 1, day 5 becomes "2024-01-05".
    Tvx_DateTimeTools::SolarToLunar(date, year, month, day, leap);
    // A birthday in a lunar leap month has no date to match every year.
    const QString lunar = leap ? QString()
                               : QStringLiteral("%1-%2-%3")
                                     .arg(year, 4, 10, QLatin1Char('0'))
                                     .arg(month, 2, 10, QLatin1Char('0'))
                                     .arg(day, 2, 10, QLatin1Char('0'));
    Wait wait(*this, W::PrepareDownload());
    wait.text(W::StartDownload());
    const QString reply = m_remote.GetMemberMobilePhoneListByBirthday2(shopId(), birthday, lunar);
    wait.text(W::Downloaded());
    if (reply.isEmpty())
        return;
    wait.text(W::StartParse());
    const QDomDocument doc = parseReply(reply);
    const QDomElement rows = doc.documentElement().firstChildElement(QStringLiteral("Rows"));
    // Each element below Rows carries one phone in its Value attribute, whatever the element is
    // called. Repeated numbers are kept as they come.
    for (QDomElement e = rows.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        list << e.attribute(QStringLiteral("Value"));
    wait.text(W::Parsed());
}

// Writes the condition for a credit range, for example CreditBegin "100" and CreditEnd "500.5" for
// the bounds 100 and 500.5. Bounds of 0 and 0 mean that no range was given and leave out empty,
// which GetCreditMemberCount relies on.
void TDM_Member::MakeCreditLookUp(QString &out, double lower, double upper)
{
    out.clear();
    if (lower == 0 && upper == 0)
        return;
    Tvx_StrTools::SetParamValue(out, QStringLiteral("LookUpType"), QStringLiteral("ByCredit"));
    Tvx_StrTools::SetParamValue(out, QStringLiteral("CreditBegin"), plainNumber(lower));
    Tvx_StrTools::SetParamValue(out, QStringLiteral("CreditEnd"), plainNumber(upper));
}

int TDM_Member::GetCreditMemberCount(double lower, double upper)
{
    QString lookUp;
    MakeCreditLookUp(lookUp, lower, upper);
    // No range was given, so the answer is 0 without a remote call; an empty look-up text must not
    // be sent on as if it were a condition.
    if (lookUp.isEmpty())
        return 0;
    return m_remote.GetMemberTotalRecordsByLookUpNoWait(shopId(), lookUp);
}

void TDM_Member::GetCreditMembers(int firstRow, int pageSize, MemTable &dataset, double lower, double upper)
{
    // Bounds 0 and 0 select every member here.
    QString lookUp;
    // The text is put together here instead of through MakeCreditLookUp, because that method
    // returns an empty text for 0 and 0, while this list has to send the condition even then.
    Tvx_StrTools::SetParamValue(lookUp, QStringLiteral("LookUpType"), QStringLiteral("ByCredit"));
    Tvx_StrTools::SetParamValue(lookUp, QStringLiteral("CreditBegin"), plainNumber(lower));
    Tvx_StrTools::SetParamValue(lookUp, QStringLiteral("CreditEnd"), plainNumber(upper));
    GetMemberByLookUpTo(lookUp, firstRow, pageSize, dataset);
}

// ---- consumption and picture logs ----------------------------------------------


void TDM_Member::LoadMemberLog(int memberId, int firstRow, int pageSize)
{
    // The page goes into the shared dxMD_MemberLog, the same table from which InsertMemberLog,
    // UpdateMemberLog and DeleteMemberLog take their data.
    loadPage(dxMD_MemberLog, [&] {
        return m_remote.GetMemberLogByMember(shopId(), memberId, firstRow, pageSize);
    });
}

int TDM_Member::GetMemberLogCount(int memberId) { return m_remote.GetMemberLogTotalRecordsByMember(shopId(), memberId); }

// The new id stands two levels below the root, in the ID child of the root's first element. The
// name of that first element does not matter. submitLog looks for the Message text at the same
// level.
int TDM_Member::insertLogReply(const QString &reply)
{
    const QDomDocument doc = parseReply(reply);
    const QDomElement result = doc.documentElement().firstChildElement();
    return MemberReplyValues::toInt(result.firstChildElement(QStringLiteral("ID")).text());
}

// Takes the log from dxMD_MemberLog, so the caller must have filled that table. submitLog runs the
// two lambdas in order: the first builds the XML, the second sends it.
int TDM_Member::InsertMemberLog()
{
    return submitLog([&](QString &xml) { MemberLogToXml(dxMD_MemberLog, xml); },
                     [&](const QString &xml) { return m_remote.InsertMemberLog(xml); });
}

bool TDM_Member::UpdateMemberLog()
{
    return changeLog([&](QString &xml) { MemberLogToXml(dxMD_MemberLog, xml); },
                     [&](const QString &xml) { return m_remote.UpdateMemberLog(xml); });
}

bool TDM_Member::DeleteMemberLog()
{
    // The id comes from the current record, so the table must stand on the log to be deleted. The
    // row itself is not taken out of the table here; a caller that shows the list has to refresh
    // it.
    const int id = dxMD_MemberLog.value(QStringLiteral("ID")).toInt();
    return deleteLog([&] { return m_remote.DeleteMemberLog(shopId(), id); });
}

void TDM_Member::LoadMemberImageLog(MemTable &dataset, int memberId, int firstRow, int pageSize)
{
    loadPage(dataset, [&] {
        return m_remote.GetMemberImageLogByMember(shopId(), memberId, firstRow, pageSize);
    });
}

int TDM_Member::GetMemberImageLogCount(int memberId)
{
    return m_remote.GetMemberImageLogTotalRecordsByMember(shopId(), memberId);
}

int TDM_Member::InsertMemberImageLog(MemTable &dataset)
{
    return submitLog([&](QString &xml) { MemberImageLogToXml(dataset, xml); },
                     [&](const QString &xml) { return m_remote.InsertMemberImageLog(xml); });
}

bool TDM_Member::UpdateMemberImageLog(MemTable &dataset)
{
    return changeLog([&](QString &xml) { MemberImageLogToXml(dataset, xml); },
                     [&](const QString &xml) { return m_remote.UpdateMemberImageLog(xml); });
}

bool TDM_Member::DeleteMemberImageLog(int logId)
{
    return deleteLog([&] { return m_remote.DeleteMemberImageLog(shopId(), logId); });
}

// Common path of the paged log lists: call fetches the reply, and the wait texts are set around
// it. The call is passed as a function so that it runs after the download text is up.
void TDM_Member::loadPage(MemTable &dataset, const std::function<QString()> &call)
{
    Wait wait(*this, W::PrepareDownload());
    wait.text(W::StartDownload());
    const QString reply = call();
    wait.text(W::Downloaded());
    if (reply.isEmpty()) {
        // An empty reply still resets the table. Without this the rows of the page or member
        // loaded before would stay and look like the new result.
        reopen(dataset);
        return;
    }
    wait.text(W::StartParse());
    ReadRecordSetReply(dataset, reply);
    wait.text(W::Parsed());
}

// Common path for inserting a log: build writes the XML, call sends it, and the reply yields the
// new id. A result above 0 is the id; 0 or less means nothing was inserted. An empty reply returns
// 0 without a message, while a reply without a valid id has its Message text shown.
int TDM_Member::submitLog(const std::function<void(QString &)> &build, const std::function<QString(const QString &)> &call)
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::Organise());
    QString xml;
    build(xml);
    wait.text(W::StartSubmit());
    const QString reply = call(xml);
    if (reply.isEmpty())
        return 0;
    wait.text(W::StartParse());
    const int id = insertLogReply(reply);
    wait.text(W::Parsed());
    wait.text(W::Submitted());
    if (id <= 0) {
        // The wait is closed before the message is raised, so that the user is not asked to answer
        // a box while the wait text is still up.
        wait.close();
        const QDomDocument doc = parseReply(reply);
        showMessage(doc.documentElement().firstChildElement().firstChildElement(QStringLiteral("Message")).text(),
                    kCaption);
    }
    return id;
}

// Reads the replies of change and delete calls, where an empty text means success and any other
// text is the reason of the failure. The reason is shown to the user, so callers that get false
// need not report it again.
bool TDM_Member::textReplyOk(const QString &reply)
{
    if (reply.isEmpty())
        return true;
    showMessage(reply, kCaption);
    return false;
}

// Counterpart of submitLog for updates. The reply here is plain text rather than XML, so there is
// no parse step and textReplyOk judges it.
bool TDM_Member::changeLog(const std::function<void(QString &)> &build, const std::function<QString(const QString &)> &call)
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::Organise());
    QString xml;
    build(xml);
    wait.text(W::StartSubmit());
    const QString reply = call(xml);
    wait.text(W::Submitted());
    // Closed before the reply is judged, because textReplyOk may raise a message.
    wait.close();
    return textReplyOk(reply);
}

bool TDM_Member::deleteLog(const std::function<QString()> &call)
{
    Wait wait(*this, W::PrepareDelete());
    wait.text(W::StartDelete());
    const QString reply = call();
    wait.text(W::Deleted());
    wait.close();
    return textReplyOk(reply);
}

// ---- reminders -------------------------------------------------------------------

void TDM_Member::LoadMemberRemind(int memberId, MemTable &dataset, const QDate &date)
{
    reopen(dataset);
    // MinDate() stands for "no date" and is sent as an empty text; a real date goes out as
    // yyyy-MM-dd.
    const QString rdate = date == MinDate() ? QString() : date.toString(QStringLiteral("yyyy-MM-dd"));
    Wait wait(*this, W::PrepareDownload());
    wait.text(W::StartDownload());
    const QString reply = m_remote.GetMemberRemind(memberId, shopId(), rdate);
    wait.text(W::Downloaded());
    if (reply.isEmpty())
        return;
    wait.text(W::StartParse());
    const QDomDocument doc = parseReply(reply);
    const QDomElement first = doc.documentElement().firstChildElement();
    // The reply is loaded only if the root's first element has something in it. For a set without
    // rows the table stays as reopened above.
    if (!first.isNull() && !first.firstChildElement().isNull())
        ReadRecordSetReply(dataset, reply);
    wait.text(W::Parsed());
}

int TDM_Member::GetMemberRemindCount(const QDate &date)
{
    return m_remote.GetMemberRemindCount(shopId(), date.toString(QStringLiteral("yyyy-MM-dd")));
}

namespace {
// Turns a text reply into a usable id or count: " 7 " gives 7, while "-1", "0", an empty text or
// an error text gives 0. Callers can therefore test for failure with one comparison.
int positiveOrZero(const QString &reply)
{
    bool ok = false;
    const int n = reply.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}
} // namespace

// Sends the current record of dataset as XML and returns the id in the reply. A result of 0 means
// the save failed, and the user has already been told.
int TDM_Member::SaveMemberRemind(MemTable &dataset)
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::Organise());
    // Has to come before the record is written out, so that the table is out of edit mode when its
    // values are read.
    dataset.checkBrowseMode();
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Data"));
    doc.appendChild(root);
    QDomElement row = doc.createElement(QStringLiteral("Row"));
    // appendChild returns the node it added, so the chain puts Rows under Data and then Row under
    // Rows, giving Data/Rows/Row.
    root.appendChild(doc.createElement(QStringLiteral("Rows"))).appendChild(row);
    RecordSetWriteOptions options;
    options.nullMarkers = true;
    // Other rows loaded in the table must not be sent: this call saves one reminder and gets one
    // id back.
    options.currentOnly = true;
    Tvx_XMLTools::SaveDataSetToXml(row, dataset, options);
    wait.text(W::StartSubmit());
    // With an indent of -1 QDomDocument writes no line breaks or padding between the elements.
    const int id = positiveOrZero(m_remote.UpdateMemberRemind(shopId(), doc.toString(-1)));
    wait.text(W::Submitted());
    wait.close();
    if (id <= 0)
        showMessage(QStringLiteral("提交数据失败！"), kCaption);
    return id;
}

// Like SaveMemberRemind, returns the positive number from the reply or 0 after showing the failure
// message. The local table is not touched.
int TDM_Member::DeleteMemberRemind(int remindId)
{
    Wait wait(*this, W::PrepareDelete());
    wait.text(W::StartDelete());
    const int n = positiveOrZero(m_remote.DeleteMemberRemind(shopId(), remindId));
    wait.text(W::Deleted());
    wait.close();
    if (n <= 0)
        showMessage(QStringLiteral("删除数据失败！"), kCaption);
    return n;
}

// ---- card types ------------------------------------------------------------------

void TDM_Member::LoadCardTypeList()
{
    // Reopened before the call, so an empty reply leaves no types from an earlier load behind.
    reopen(dxMD_MemberCardType);
    const QString reply = m_remote.GetMemberCardTypeListXMLString(shopId());
    if (!reply.isEmpty())
        XmlToCardType(dxMD_MemberCardType, reply);
}

// Loads a single type into the same table that LoadCardTypeList fills, so a list held there is
// replaced. Use LoadCardTypeTo with another table when the list must survive.
void TDM_Member::LoadCardType(int cardTypeId) { LoadCardTypeTo(cardTypeId, dxMD_MemberCardType); }

void TDM_Member::LoadCardTypeTo(int cardTypeId, MemTable &dataset)
{
    XmlToCardType(dataset, m_remote.GetMemberCardTypeXMLString(shopId(), cardTypeId));
}

// Goes through LoadCardType and so replaces the content of dxMD_MemberCardType; do not call it
// while walking that table. An unknown type gives a null text.
void TDM_Member::GetCardTypeName(int cardTypeId, QString &name)
{
    LoadCardType(cardTypeId);
    name = dxMD_MemberCardType.isEmpty() ? QString() : dxMD_MemberCardType.asString(QStringLiteral("Name"));
}

// Reloads the type list and appends matching ids and names in step, so the same index in both
// lists means the same type. Neither list is cleared here.
void TDM_Member::GetCardTypeItems(int stopFilter, int saleType, QStringList &ids, QStringList &names)
{
    LoadCardTypeList();
    MemTable &t = dxMD_MemberCardType;
    for (t.first(); !t.eof(); t.next()) {
        // A stopFilter of 0 or 1 must equal IsStop; any other number, such as -1, lets both kinds
        // through. Likewise a saleType of 0 or less does not filter. With 0 and 2, a type passes
        // when IsStop is 0 and SaleType is 2.
        if ((stopFilter == 0 || stopFilter == 1) && t.asInteger(QStringLiteral("IsStop")) != stopFilter)
            continue;
        if (saleType > 0 && t.asInteger(QStringLiteral("SaleType")) != saleType)
            continue;
        names << t.asString(QStringLiteral("Name"));
        ids << t.asString(QStringLiteral("ID"));
    }
    // The loop leaves the table past its last row; it is put back on the first one, because other
    // methods act on its current record.
    t.first();
}

void TDM_Member::GetCardTypeMaxCode(QString &code)
{
    const int length = m_session.CodeLength(QStringLiteral("会员卡类型编码"));
    code = m_remote.GetMemberCardTypeMaxCode(shopId(), length);
}

// Sends the type held in dxMD_MemberCardType and returns the number read from the reply as the new
// id.
int TDM_Member::InsertCardType()
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::Organise());
    QString xml;
    CardTypeToXml(dxMD_MemberCardType, xml);
    wait.text(W::StartSubmit());
    const QString reply = m_remote.InsertMemberCardTypeR(xml);
    wait.text(W::StartParse());
    const int id = MemberReplyValues::toInt(reply);
    wait.text(W::Parsed());
    wait.text(W::Submitted());
    return id;
}

bool TDM_Member::UpdateCardType()
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::Organise());
    QString xml;
    CardTypeToXml(dxMD_MemberCardType, xml);
    wait.text(W::StartSubmit());
    const bool done = m_remote.UpdateMemberCardType(xml);
    wait.text(W::Submitted());
    return done;
}

bool TDM_Member::DeleteCardType()
{
    Wait wait(*this, W::PrepareDelete());
    wait.text(W::StartDelete());
    // The current row names the type to delete, and the same row is removed below after success,
    // so the table must not be moved in between.
    const bool done = m_remote.DeleteMemberCardType(shopId(), dxMD_MemberCardType.asInteger(QStringLiteral("ID")));
    wait.text(QStringLiteral("数据删除成功!"));
    // A type the server kept (cards still use it) stays in the list.
    if (done)
        dxMD_MemberCardType.remove();
    return done;
}

bool TDM_Member::StopCardType()
{
    Wait wait(*this, W::PrepareProcess());
    wait.text(W::StartProcess());
    // As in DeleteCardType, the type is the current row of dxMD_MemberCardType. The row's own
    // IsStop value is not changed here, so reload the list to see the new state.
    const bool done = m_remote.StopMemberCardType(shopId(), dxMD_MemberCardType.asInteger(QStringLiteral("ID")));
    wait.text(W::Processed());
    return done;
}

bool TDM_Member::CheckCardTypeSameCode(int cardTypeId, const QString &code)
{
    return m_remote.CheckMemberCardTypeSameCode(shopId(), cardTypeId, code);
}

bool TDM_Member::CheckCardTypeSameName(int cardTypeId, const QString &name)
{
    return m_remote.CheckMemberCardTypeSameName(shopId(), cardTypeId, name);
}

// Runs a named remote command behind a wait text and tells the user about a refusal itself. read
// sees the document only after CheckResult has accepted it, and may be empty when there is nothing
// to take from the reply. An empty doneText leaves the first wait text standing.
bool TDM_Member::callShownVerb(const QString &verb, const QString &args, const QString &firstText,
                               const std::function<void(const QDomDocument &)> &read, const QString &doneText)
{
    Wait wait(*this, firstText);
    const QDomDocument doc = m_remote.CommonRemoteCallSync(verb, args, false);
    if (!doneText.isEmpty())
        wait.text(doneText);
    QString cause;
    if (!Tvx_XMLTools::CheckResult(doc, cause)) {
        wait.close();
        showMessage(cause, kCaption);
        return false;
    }
    if (read)
        read(doc);
    return true;
}

void TDM_Member::GetCardTypeInfoSet(MemTable &dataset)
{
    // Emptied before the call, so a refused or empty answer does not leave the rows of an earlier
    // one. A table that is not open has nothing to empty and is opened once its fields are known.
    dataset.cancel();
    if (dataset.isActive())
        dataset.emptyTable();
    callShownVerb(QStringLiteral("cardtype_getinfoset"), QString(), QStringLiteral("开始下载数据,请稍等... ..."),
                  [&](const QDomDocument &doc) {
                      const QDomElement set =
                          doc.documentElement().firstChildElement(QStringLiteral("Rows")).firstChildElement();
                      if (set.isNull())
                          return;
                      // The set's columns are the server's; a table without
                      // fields of its own takes them.
                      if (dataset.fieldCount() == 0)
                          Tvx_XMLTools::DefineFieldsFromXml(set, dataset);
                      if (!dataset.isActive())
                          dataset.open();
                      Tvx_XMLTools::LoadDataSetFromXmlEx(set, dataset, {}, QString(), true);
                      dataset.first();
                  });
}

// ---- member cards ----------------------------------------------------------------

int TDM_Member::GetMemberCardTotalRecordsByLookUp(const QString &lookUp)
{
    return m_remote.GetMemberCardTotalRecordsByLookUp(shopId(), lookUp);
}

int TDM_Member::GetMemberCardCount(int memberId)
{
    // A member not saved yet has no id and thus no cards; the answer is 0 without a remote call.
    if (memberId <= 0)
        return 0;
    return GetMemberCardTotalRecordsByLookUp(lookUpOfMember(memberId));
}

void TDM_Member::GetMemberCardByLookUp(const QString &lookUp, int firstRow, int pageSize)
{
    dxMD_MemberCard.cancel();
    GetMemberCardByLookUpTo(lookUp, firstRow, pageSize, dxMD_MemberCard);
}

void TDM_Member::GetMemberCardByLookUpTo(const QString &lookUp, int firstRow, int pageSize, MemTable &dataset)
{
    ReadRecordSetReply(dataset, m_remote.GetMemberCardByLookUp(shopId(), lookUp, firstRow, pageSize));
}

void TDM_Member::LoadMemberCardsTo(int memberId, int firstRow, int pageSize, MemTable &dataset)
{
    // Reopened before the id is checked, so a call without a member resets the list as well.
    reopen(dataset);
    if (memberId > 0)
        GetMemberCardByLookUpTo(lookUpOfMember(memberId), firstRow, pageSize, dataset);
}

void TDM_Member::LoadCardByID(int cardId, MemTable &dataset)
{
    reopen(dataset);
    if (cardId <= 0)
        return;
    Wait wait(*this, W::PrepareDownload());
    const QString reply = m_remote.GetMemberCardXMLString(shopId(), cardId);
    wait.text(QStringLiteral("下载完成"));
    ReadRecordSetReply(dataset, reply);
}

// Loads the card into dxMD_MemberCard2, the table LoadCardForSaveMoney also works on, so a card
// prepared there is replaced by this call.
QString TDM_Member::GetCardMobilePhone(int cardId)
{
    LoadCard2ByID(cardId);
    return dxMD_MemberCard2.isEmpty() ? QString() : dxMD_MemberCard2.asString(QStringLiteral("MobilePhone"));
}

// An empty number resets the table and returns without a remote call; the caller then finds no
// card, as with an unknown number.
void TDM_Member::LoadCardByCardNO(const QString &cardNo, MemTable &dataset)
{
    reopen(dataset);
    if (cardNo.isEmpty())
        return;
    ReadRecordSetReply(dataset, m_remote.GetMemberCardByCardNO(shopId(), cardNo));
}

bool TDM_Member::CheckSameCardNO(int cardId, const QString &cardNo)
{
    return m_remote.CheckMemberSameCardNO(shopId(), cardId, cardNo);
}

bool TDM_Member::UnlockCardPassword(int cardId)
{
    return PasswordGuard().Unlock(cardId, m_session.UserName());
}

// Runs any proof of a card under the password guard. There are three outcomes: true for a passed
// proof, false for a wrong try that may be repeated, and ECardPasswordRefused when the guard
// refuses. Callers have to handle the exception as well as the result.
bool TDM_Member::CheckCardProof(int cardId, const QString &where, const std::function<bool()> &proof)
{
    CardPasswordGuard &guard = PasswordGuard();
    // Comes before the proof, so the guard decides about the card before the server is asked.
    // Moving it down would let tries go out during a lock or waiting time.
    guard.Admit(cardId);
    if (proof()) {
        guard.Succeeded(cardId);
        return true;
    }
    // Failed records the wrong try and returns true when this one brings the lock; the user then
    // gets the lock text instead of the usual wrong password message.
    if (guard.Failed(cardId, where))
        throw ECardPasswordRefused(CardPasswordGuard::LockedText());
    return false;
}

bool TDM_Member::CheckCardPassword(int cardId, const QString &password, const QString &where)
{
    // One check for both branches below: the non-empty password goes through CheckCardProof, where
    // a mismatch counts as a wrong try, and the empty one is checked directly, where it does not.
    const auto matches = [&] { return m_remote.CheckMemberCardPW(shopId(), cardId, password); };
    if (!password.isEmpty())
        return CheckCardProof(cardId, where, matches);
    // An empty entry is checked like any other, so a card without a password
    // passes with it; on a card that has one it is a password not typed yet,
    // never a wrong try: it is one single text, nothing to guess with.
    CardPasswordGuard &guard = PasswordGuard();
    guard.Admit(cardId);
    if (!matches())
        return false;
    guard.Succeeded(cardId);
    return true;
}

// Tries the shared password first and the card's own one after it. A text that is not the shared
// password goes on to CheckCardPassword, which applies the guard again and does its own counting.
bool TDM_Member::CheckCardPasswordOrCommon(int cardId, const QString &password, const QString &where)
{
    CardPasswordGuard &guard = PasswordGuard();
    guard.Admit(cardId);
    switch (CardCommonPassword::Check(m_session, cardId, password, where)) {
    case CardCommonPassword::Accepted:
        return true;
    case CardCommonPassword::Refused:
        // The shared password without the right: refused here, and the text
        // is not sent on to the card service.
        if (guard.Failed(cardId, where))
            throw ECardPasswordRefused(CardPasswordGuard::LockedText());
        return false;
    case CardCommonPassword::NotShared:
        break;
    }
    return CheckCardPassword(cardId, password, where);
}

bool TDM_Member::CheckCardSafeKey(const QString &cardNo, const QString &safeKey)
{
    const QDomDocument doc = parseReply(m_remote.CheckMemberCardSafeKey(shopId(), cardNo, safeKey));
    // Starts as false because readPresent leaves it alone when the reply has no Checked element,
    // so an empty or unexpected reply means not checked.
    bool checked = false;
    readPresent(doc, "Checked", checked, truthValue);
    // A password the reply might carry is left where it is: it is neither
    // shown nor kept.
    return checked;
}

// The password may be skipped when the card itself lies in the reader. With "8001" in the reader,
// card "8001" needs none, while "8002" does; with no reader set up or no card in it, the password
// is asked for.
bool TDM_Member::CardNeedsPassword(const QString &cardNo)
{
    if (!m_cardReader)
        return true;
    const std::optional<QString> inReader = m_cardReader->CardInReader();
    return !(inReader && *inReader == cardNo);
}

// Loads the card into dxMD_MemberCard2 and decides whether money may be put on it. On false,
// message holds the text for the user. Go by the result and not by cardId: the id is already set
// when the password check fails, and is 0 only if an earlier step stopped.
bool TDM_Member::LoadCardForSaveMoney(const QString &cardNo, const QString &password, bool checkPassword,
                                      int &cardId, QString &message, const QString &where)
{
    message.clear();
    cardId = 0;
    LoadCard2ByCardNO(cardNo);
    MemTable &card = dxMD_MemberCard2;
    if (card.isEmpty()) {
        message = QStringLiteral("会员卡号不正确");
        return false;
    }
    // A null field does not block the card; it takes a stored value of 0 or less.
    if (!card.isNull(QStringLiteral("intCanFundAgain")) && card.asInteger(QStringLiteral("intCanFundAgain")) <= 0) {
        message = QStringLiteral("该卡已被设置为不能续卡充值");
        return false;
    }
    cardId = card.asInteger(QStringLiteral("ID"));
    if (!checkPassword)
        return true;
    try {
        // A locked card arrives as an exception and a plain mismatch as false. Both end as a text
        // in message, so the caller of this method does not have to catch the refusal.
        if (CheckCardPasswordOrCommon(cardId, password, where))
            return true;
        message = password.isEmpty() ? EmptyCardPasswordText() : QStringLiteral("会员卡密码输入不正确,请重试.");
    } catch (const ECardPasswordRefused &e) {
        // Locked, or the wait after wrong entries not over: the guard's text.
        message = e.message();
    }
    return false;
}

namespace {

// The wait texts of a card write: submit without the parse steps.
template <class Call>
auto submit(TDM_Member &, TDM_Member::Wait &wait, Call call)
{
    wait.text(W::Organise());
    wait.text(W::StartSubmit());
    auto result = call();
    wait.text(W::Submitted());
    return result;
}

} // namespace

// The two opening amounts go beside the card XML in the same call, not in a second booking. Both
// are doubles, so swapping them would compile without a warning; keep the order.
int TDM_Member::InsertMemberCard(MemTable &card, double accountMoney, double paidMoney)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait, [&] {
        QString xml;
        MemberCardToXml(card, xml);
        return MemberReplyValues::toInt(m_remote.InsertMemberCardR(xml, accountMoney, paidMoney));
    });
}

bool TDM_Member::UpdateMemberCard(MemTable &card)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait, [&] {
        QString xml;
        MemberCardToXml(card, xml);
        return m_remote.UpdateMemberCard(xml);
    });
}

bool TDM_Member::UpdateCardPassword(int cardId, const QString &password)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait, [&] { return m_remote.UpdatePWMemberCard(shopId(), cardId, password); });
}

bool TDM_Member::UpdateCardSafeKey(int cardId, const QString &safeKey)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait, [&] { return m_remote.UpdateSKMemberCard(shopId(), cardId, safeKey); });
}

// This and the three card operations below send userName() along with the card id, which the
// password and safe key updates above do not.
bool TDM_Member::LossCard(int cardId)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait, [&] { return m_remote.LossMemberCard(shopId(), cardId, userName()); });
}

bool TDM_Member::ActiveCard(int cardId)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait, [&] { return m_remote.ActiveMemberCard(shopId(), cardId, userName()); });
}

bool TDM_Member::ChangeCard(int cardId, const QString &newCardNo, const QString &newPassword)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait,
                  [&] { return m_remote.ChangeMemberCard(shopId(), cardId, userName(), newCardNo, newPassword); });
}

bool TDM_Member::BackCard(int cardId)
{
    Wait wait(*this, W::PrepareSubmit());
    return submit(*this, wait, [&] { return m_remote.BackMemberCard(shopId(), cardId, userName()); });
}

// parentCardId goes both ways: it is sent with the card number, then overwritten from the
// ParentCardID attribute of the reply's root. Unlike the values read by readPresent, it is
// overwritten even when the attribute is absent, so the old id does not survive the call.
void TDM_Member::SetParentCard(int cardId, int &parentCardId, const QString &parentCardNo)
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("CardID"), QString::number(cardId));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ParentCardID"), QString::number(parentCardId));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ParentCardNo"), parentCardNo);
    const QDomDocument doc = m_remote.CommonRemoteCall(QStringLiteral("card_setparentcard"), args);
    parentCardId = MemberReplyValues::toInt(doc.documentElement().attribute(QStringLiteral("ParentCardID")));
}

void TDM_Member::ClearParentCard(int cardId)
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("CardID"), QString::number(cardId));
    m_remote.CommonRemoteCall(QStringLiteral("card_clearparentcard"), args);
}

// Works like SetParentCard but is asked with a card type instead of a card, so it can run before
// the card exists. parentCardId is again overwritten from the reply.
void TDM_Member::CheckParentCard(int cardTypeId, int &parentCardId, const QString &parentCardNo)
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("CardTypeID"), QString::number(cardTypeId));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ParentCardID"), QString::number(parentCardId));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ParentCardNo"), parentCardNo);
    const QDomDocument doc = m_remote.CommonRemoteCall(QStringLiteral("card_checkparentcard"), args);
    parentCardId = MemberReplyValues::toInt(doc.documentElement().attribute(QStringLiteral("ParentCardID")));
}

// ---- card accounts ---------------------------------------------------------------

namespace {
// Id of the account entry named by a reply. It is 0 when the reply has no ADID, which the account
// methods return as "nothing booked".
int detailIdOf(const QDomDocument &doc)
{
    int id = 0;
    readPresent(doc, "ADID", id, MemberReplyValues::toInt);
    return id;
}
} // namespace

// Books a payment onto a card account and returns the entry's id, or 0. The balances and cause
// change only where the reply has them: ADID 57 with AccountSurplus 120.5 returns 57 and sets
// moneyBalance, but leaves timesLeft as it was. Set them before the call.
int TDM_Member::AccountSufficient(int cardId, const QString &billCode, double accountMoney, double paidMoney,
                                  const QString &signGuid, double &moneyBalance, int &timesLeft, double &paidBalance,
                                  QString &cause, const QString &bookingKey, bool findOnly)
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::Organise());
    wait.text(W::StartSubmit());
    const QString reply = m_remote.Member_AccountSufficient(shopId(), cardId, accountMoney, paidMoney, billCode,
                                                            userName(), signGuid, bookingKey, findOnly);
    wait.text(W::Submitted());
    wait.text(W::ParseReturned());
    const QDomDocument doc = parseReply(reply);
    const int id = detailIdOf(doc);
    readPresent(doc, "AccountSurplus", moneyBalance, MemberReplyValues::toFloat);
    readPresent(doc, "TimeSurplus", timesLeft, MemberReplyValues::toInt);
    readPresent(doc, "FundSurplus", paidBalance, MemberReplyValues::toFloat);
    readPresent(doc, "Cause", cause, identity);
    return id;
}

// Same path as AccountSufficient, but takes money out and reads no balances. When the result is 0,
// cause holds the reason if the reply gave one, so clear it before the call.
int TDM_Member::AccountWithdrawal(int cardId, const QString &billCode, double amount, const QString &signGuid,
                                  QString &cause, const QString &bookingKey, bool findOnly)
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::Organise());
    wait.text(W::StartSubmit());
    const QString reply =
        m_remote.Member_AccountWithdrawal(shopId(), cardId, amount, billCode, userName(), signGuid, bookingKey, findOnly);
    wait.text(W::Submitted());
    wait.text(W::ParseReturned());
    const QDomDocument doc = parseReply(reply);
    const int id = detailIdOf(doc);
    readPresent(doc, "Cause", cause, identity);
    return id;
}

// Returns the id of the consumption entry, or 0; paidPart and cause keep their old values if the
// reply lacks them.
int TDM_Member::AccountConsume(int cardId, int times, double money, const QString &billCode, const QString &signGuid,
                               bool testOnly, double &paidPart, QString &cause, const QString &bookingKey)
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::StartSubmit());
    // The remote call takes money before times, the reverse of this method's own order. Since int
    // and double convert into each other silently, a mix-up would compile.
    const QString reply = m_remote.Member_AccountConsumeRaw(shopId(), cardId, money, times, billCode, userName(),
                                                            signGuid, testOnly, bookingKey);
    wait.text(W::ParseReturned());
    const QDomDocument doc = parseReply(reply);
    const int id = detailIdOf(doc);
    readPresent(doc, "SubFund", paidPart, MemberReplyValues::toFloat);
    readPresent(doc, "Cause", cause, identity);
    return id;
}

int TDM_Member::AccountConsumeCancel(int cardId, int accountDetailId, const QString &billCode, const QString &signGuid,
                                     const QString &bookingKey)
{
    Wait wait(*this, W::PrepareSubmit());
    wait.text(W::StartSubmit());
    const QString reply = m_remote.Member_AccountConsumeCancelRaw(shopId(), cardId, accountDetailId, billCode, userName(),
                                                                  signGuid, bookingKey);
    // The reply is plain text: digits alone are an id, so "57" gives 57. An empty reply, "-1" or
    // an error text gives 0, and so does a number too large for int, because toInt returns 0 then.
    // The expression is static so that it is built once.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(reply).hasMatch() ? reply.toInt() : 0;
}

// Has no result: callShownVerb shows a refusal to the user, and its bool is dropped here. The
// empty braces mean that nothing is read from the reply.
void TDM_Member::InitializeCardCent(int cardId)
{
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("nCardID"), QString::number(cardId));
    callShownVerb(QStringLiteral("account_initialize_cent"), args, QStringLiteral("开始提交数据,请稍等... ..."), {},
                  QStringLiteral("数据提交完成!"));
}

void TDM_Member::InitializeShopCent()
{
    callShownVerb(QStringLiteral("account_initialize_cent_shop"), QString(),
                  QStringLiteral("开始提交数据,请稍等... ..."), {}, QStringLiteral("数据提交完成!"));
}

// The whole amount is handed back in outAmount, and the 0 matches what AccountConsume returns when
// its reply names no entry.
int TDM_Member::LocalCardConsume(int cardId, const QString &billKey, int times, double amount, double &outAmount)
{
    // Card accounts live on the server only: nothing is booked here.
    outAmount = amount;
    return 0;
}

} // namespace quellix
