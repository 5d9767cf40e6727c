// The member data layer's tables, its calling pattern and the converters
// between the tables and the member services' documents. The operations
// themselves are in TDM_MemberCalls.cpp.
#include "TDM_Member.h"

#include "MemberCreditBalance.h"
#include "MemberReplyValues.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/Money.h"

#include <QDomElement>

namespace quellix {
namespace {

// Sets only name, type and size; the other properties keep MemField's own defaults until a caller
// such as recordNumber or secret changes them. The name is read as Latin-1, so it must be plain
// ASCII.
MemField field(const char *name, FieldType type, int size = 0)
{
    MemField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// A text field declared without a size gets 20, as Code and Tel do; a longer column has to state
// its size, as Address does with 50.
MemField text(const char *name, int size = 20) { return field(name, FieldType::WideString, size); }
MemField integer(const char *name) { return field(name, FieldType::Integer); }
MemField real(const char *name) { return field(name, FieldType::Float); }
MemField memo(const char *name) { return field(name, FieldType::Memo); }
MemField dateTime(const char *name) { return field(name, FieldType::DateTime); }

// Every table's own record number, ahead of the record's fields.
MemField recordNumber()
{
    // RecNo is local to the table: none of the documents built below writes it, and the services
    // know a record by its ID.
    MemField f = field("RecNo", FieldType::AutoInc);
    f.visible = false;
    f.readOnly = true;
    return f;
}

// A card's password and protection code stay in the record for the calls
// that need them, but no grid shows them and so no export carries them.
MemField secret(const char *name)
{
    MemField f = text(name);
    f.visible = false;
    return f;
}

// The fields that member and join-member tables have in common. Both shapes append to this list,
// so a field added here turns up in both.
QList<MemField> memberHead()
{
    return {recordNumber(),       integer("ID"),    integer("ShopID"),  text("Code"),     text("Name"),
            text("Sex", 5),       text("CardID", 30), text("Address", 50), text("PostCode"), text("Birth"),
            integer("IsCNBirth"), text("Tel"),      text("MobilePhone"), text("Introducer"), memo("Remark"),
            text("CreateMan"),    dateTime("CreateTime"), text("EditMan"), dateTime("EditTime")};
}


// Tells a malformed reply from an empty value: a missing element throws with its name in the
// message, while an element that is there but empty is returned as it is.
QDomElement requiredChild(const QDomElement &parent, const QString &name)
{
    const QDomElement e = parent.firstChildElement(name);
    if (e.isNull())
        throw Exception(QStringLiteral("返回数据缺少项目: ") + name);
    return e;
}

// QDomElement::attribute gives an empty string when the attribute is absent, so only a missing
// element is an error here; a missing Value reads the same as an empty one.
QString valueOf(const QDomElement &row, const char *name)
{
    return requiredChild(row, QString::fromLatin1(name)).attribute(QStringLiteral("Value"));
}

// A date-time when the text reads as one; otherwise nothing.
QVariant readDateTime(const QString &text)
{
    // Blank text and text that cannot be converted both end as a null QVariant, so an odd date
    // costs the row that one value and not the whole record. Only EConvertError is caught; other
    // exceptions still reach the caller.
    if (text.trimmed().isEmpty())
        return QVariant();
    try {
        return Tvx_DateTimeTools::StrToDateTimeStd(text);
    } catch (const EConvertError &) {
        return QVariant();
    }
}

// Appends one row filled by `fill`; a row that fails is dropped and the
// failure goes on, leaving the rows appended before it.
template <class Fill>
void appendRow(MemTable &dataset, Fill fill)
{
    // The new row is pending from here until post. The cancel in the handler is needed because a
    // half-filled row would otherwise still be pending when the caller next touches the table.
    // Every exception type is caught, and the bare throw passes on the original one.
    dataset.append();
    try {
        fill();
        dataset.post();
    } catch (...) {
        dataset.cancel();
        throw;
    }
}

// Builds the XML declaration and the frame Data/Rows/Row, and hands the empty Row back through the
// parameter. Qt's DOM objects are handles to shared nodes, so fields added to row later show up in
// the returned document even though it is returned by value.
QDomDocument newDocument(QDomElement &row)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Data"));
    doc.appendChild(root);
    QDomElement rows = doc.createElement(QStringLiteral("Rows"));
    root.appendChild(rows);
    row = doc.createElement(QStringLiteral("Row"));
    rows.appendChild(row);
    return doc;
}

// One element per field: the value in its attribute "Value", or as its text.
class RowWriter
{
public:
    // The style must be the one the receiving side reads. In this code members, cards and card
    // types use Attribute, while logs and fingerprint enrolments use Text.
    enum class Style { Attribute, Text };
    RowWriter(QDomElement row, Style style) : m_row(std::move(row)), m_style(style) {}

    // With "Code" and "A1" the Attribute style gives <Code Value="A1"/> and the Text style
    // <Code>A1</Code>. An empty value still produces the element, so the receiver can tell an
    // empty field from one that was not sent.
    void add(const QString &name, const QString &value)
    {
        QDomElement e = m_row.ownerDocument().createElement(name);
        if (m_style == Style::Attribute)
            e.setAttribute(QStringLiteral("Value"), value);
        else if (!value.isEmpty())
            e.appendChild(m_row.ownerDocument().createTextNode(value));
        m_row.appendChild(e);
    }
    // The field's text form; a field the table lacks is sent empty.
    void add(const MemTable &table, const char *name)
    {
        const QString n = QString::fromLatin1(name);
        const int i = table.fieldIndex(n);
        add(n, i < 0 ? QString() : MemTable::textOf(table.field(i).type, table.value(i)));
    }

private:
    QDomElement m_row;
    Style m_style;
};

// Formats a time that is not read from a table field by the same rule as the DateTime fields, so a
// document holds one date form throughout.
QString textOfDateTime(const QDateTime &dt) { return MemTable::textOf(FieldType::DateTime, dt); }

// The shop of a record: a record of no shop yet belongs to this one.
QString shopOf(const MemTable &table, int installationShop)
{
    // A missing field, a null and a 0 all count as no shop. With installation shop 7, a record
    // with ShopID 0 is sent as "7" and one with ShopID 3 as "3".
    const int i = table.fieldIndex(QStringLiteral("ShopID"));
    const int shop = i < 0 || table.isNull(i) ? 0 : table.value(i).toInt();
    return QString::number(shop == 0 ? installationShop : shop);
}

// Only a missing or null field becomes "1". A stored 0 is sent as "0", so a flag that was switched
// off on purpose stays off.
QString emptyAsOne(const MemTable &table, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return table.hasField(n) && !table.isNull(n) ? table.asString(n) : QStringLiteral("1");
}

// CreateTime, EditMan and EditTime of a record being sent: a changed record
// keeps the time it was created; only a new one is created now. The edit
// time is the time of sending.
void addAuditTimes(RowWriter &w, const MemTable &table, const QDateTime &sent)
{
    // A null CreateTime is the whole test for a new record, so the table must have that field. The
    // caller reads the clock once and passes it in, which gives a new record identical create and
    // edit times. For a record created at 09:00 and sent at 10:00, the document says 09:00 and
    // 10:00. The table itself is not changed.
    const bool isNew = table.isNull(QStringLiteral("CreateTime"));
    w.add(QStringLiteral("CreateTime"), textOfDateTime(isNew ? sent : table.asDateTime(QStringLiteral("CreateTime"))));
    w.add(table, "EditMan");
    w.add(QStringLiteral("EditTime"), textOfDateTime(sent));
}

} // namespace

// ---- the calling pattern -------------------------------------------------------

TDM_Member::Wait::Wait(TDM_Member &module, const QString &firstText) : m_module(module)
{
    // The wait display lasts as long as this object. Declared at the start of a call, it is taken
    // down on every way out of the scope, an exception included.
    m_module.m_progress.WaitShow(firstText);
}

TDM_Member::Wait::~Wait() { close(); }

void TDM_Member::Wait::text(const QString &text)
{
    // A text arriving after close is dropped, so it cannot reach a wait display that has already
    // been taken down.
    if (!m_closed)
        m_module.m_progress.WaitText(text);
}

void TDM_Member::Wait::close()
{
    // May be called early, for instance before showing a message; the destructor's own call then
    // finds the flag set and does nothing. The flag is set before WaitClose so that a nested call
    // cannot close the display twice.
    if (m_closed)
        return;
    m_closed = true;
    m_module.m_progress.WaitClose();
}

// Gives the tables their shapes and opens them, so the converters can use them at once. The
// session, the progress display and the password guard are not owned; they are used after
// construction and must outlive this object.
TDM_Member::TDM_Member(Tdm_RemoteSvr &remote, IMemberSession &session, IMemberProgress &progress,
                       CardPasswordGuard &guard)
    : m_remote(remote), m_session(session), m_progress(progress), m_passwordGuard(&guard)
{
    // Shapes come before open: the loop below opens tables whose fields are already defined. The
    // two card tables get different shapes from the same function.
    dxMD_Member.setFields(MemberFields());
    dxMD_JoinMember.setFields(JoinMemberFields());
    dxMD_MemberLog.setFields(MemberLogFields());
    dxMD_MemberCardType.setFields(CardTypeFields());
    dxMD_MemberCard.setFields(CardFields(false));
    dxMD_MemberCard2.setFields(CardFields(true));
    for (MemTable *t : {&dxMD_Member, &dxMD_JoinMember, &dxMD_MemberLog, &dxMD_MemberCardType, &dxMD_MemberCard,
                        &dxMD_MemberCard2})
        t->open();
    // A new card type may be topped up, without service charges, from the
    // first day of the charge cycle.
    dxMD_MemberCardType.onNewRecord = [](MemTable &t) {
        // The zeros are positions in ServiceChargeCycleNames and DeductSChargeModeNames, namely
        // 不收取 and 收费周期首日为收费基准日. XmlToCardType writes these three fields itself for each row, so
        // there the reply decides and a missing cycle ends as null, not as this 0.
        t.setValue(QStringLiteral("ServiceChargeCycle"), 0);
        t.setValue(QStringLiteral("DeductSChargeMode"), 0);
        t.setValue(QStringLiteral("intCanFundAgain"), 1);
    };
}

// These three ask the session on each call and keep nothing, so a change in the session is seen by
// the next document sent.
int TDM_Member::shopId() const { return m_session.ShopID(); }
QString TDM_Member::userName() const { return m_session.UserName(); }
QDateTime TDM_Member::now() const { return m_session.Now(); }

void TDM_Member::showMessage(const QString &text, const QString &caption)
{
    m_progress.ShowMessage(text, caption);
}

// Drops a pending edit and restarts the table. The readers below call this before they parse, so
// the reset has already happened when a reply turns out to be unusable.
void TDM_Member::reopen(MemTable &dataset)
{
    dataset.cancel();
    dataset.close();
    dataset.open();
    // Tables are recognised by address. A table handed in from outside, or dxMD_JoinMember and
    // dxMD_MemberLog, is reopened without a setSort call.
    if (&dataset == &dxMD_Member || &dataset == &dxMD_MemberCardType || &dataset == &dxMD_MemberCard)
        dataset.setSort(QString());
    if (&dataset == &dxMD_MemberCard2)
        dxMD_MemberCard.setSort(QString());
}

// An empty reply fails this check too and throws, which is why ReadRecordSetReply handles an empty
// one before it gets here.
QDomDocument TDM_Member::parseReply(const QString &reply)
{
    // Every reply of the services starts with its XML declaration; one
    // without it is not a reply of theirs.
    if (!reply.trimmed().startsWith(QLatin1String("<?xml")))
        throw Exception(QStringLiteral("返回数据不是有效的XML文档"));
    return Tvx_XMLTools::ParseXml(reply);
}

// ---- record shapes -------------------------------------------------------------

QList<MemField> TDM_Member::MemberFields()
{
    QList<MemField> f = memberHead();
    // MemberCreditAccountID is also the mark by which ReadCreditBalances recognises a member
    // table; without it MoneySurplus and decCreditAccountSurplus would not be converted. Birthday
    // is a real date beside the text field Birth, and XmlToMember fills each from its own element.
    f << integer("CardCount") << text("SketchImage", 50) << text("MainImage", 50) << text("ShortCode", 10)
      << integer("MemberCreditAccountID") << real("MoneySurplus") << text("vhrShortCode", 10)
      << real("decCreditLimitMoney") << real("decValidLimitMoney") << real("decCreditAccountSurplus")
      << dateTime("Birthday");
    return f;
}

QList<MemField> TDM_Member::JoinMemberFields()
{
    QList<MemField> f = memberHead();
    // There is no MemberCreditAccountID here, so ReadCreditBalances leaves such a table alone.
    f << integer("CardCount");
    return f;
}

QList<MemField> TDM_Member::MemberLogFields()
{
    // MemberLogToXml looks these fields up by name, and RowWriter sends a name it cannot find as
    // empty. A field renamed only here would therefore go out blank without any error; the same
    // holds for the other shapes and their writers.
    return {recordNumber(),      integer("ID"),         integer("ShopID"),       integer("MemberID"),
            text("MemberName"),  dateTime("RegDate"),   text("Item", 50),        real("ItemMoney"),
            text("AddProduct", 50), text("Employee", 50), text("FeedBack", 200), text("CreateMan"),
            dateTime("CreateTime"), text("EditMan"),    dateTime("EditTime")};
}

QList<MemField> TDM_Member::MemberImageLogFields()
{
    return {recordNumber(),        integer("ID"),       integer("ShopID"),   integer("MemberID"),
            text("MemberName"),    dateTime("RegDate"), text("CreateMan"),   dateTime("CreateTime"),
            text("EditMan"),       dateTime("EditTime"), integer("HasImage"), text("MainImage", 50),
            text("SketchImage", 50), text("ImageRemark", 100)};
}

QList<MemField> TDM_Member::MemberRemindFields()
{
    return {recordNumber(),          integer("intID"),          integer("intShopID"),
            integer("intMemberID"),  integer("intRemindType"),  dateTime("dtmOneOffTime"),
            integer("intRemindDay"), text("vhrRemindContent", 250), dateTime("dtmCreateTime")};
}

QList<MemField> TDM_Member::MemberEnrollFields()
{
    // State is not part of the exchanged document: XmlToMemberEnroll does not fill it and
    // MemberEnrollToXml only tests it to decide whether a row is sent.
    return {recordNumber(), integer("ID"), integer("MemberID"), integer("EnrollID"), integer("EnrollNO"),
            integer("State")};
}

QList<MemField> TDM_Member::CardTypeFields()
{
    return {recordNumber(),
            integer("ID"),
            integer("ShopID"),
            text("Code"),
            text("Name", 50),
            integer("SaleType"),
            real("TimeMoney"),
            real("TimeRate"),
            real("Discount"),
            real("JFRate"),
            integer("ShowNO"),
            text("Remark", 200),
            integer("IsStop"),
            real("BaseValue"),
            integer("IsGlobal"),
            integer("LifeDays"),
            real("GainMoneyRote"),
            real("AccountMinimumMoney"),
            integer("ServiceChargeCycle"),
            real("ServiceChargePrice"),
            integer("AddCentToParentCard"),
            integer("DeductSChargeMode"),
            integer("intCanFundAgain")};
}

// One list serves both card tables: a common body, a middle part that depends on second, and a
// common end. The middle has two fields in one shape and six in the other, so the fields after it
// sit at different positions and have to be found by name.
QList<MemField> TDM_Member::CardFields(bool second)
{
    QList<MemField> f{recordNumber(),
                      integer("ID"),
                      integer("ShopID"),
                      text("CardNO"),
                      integer("MemberID"),
                      text("MemberCode"),
                      text("MemberName"),
                      text("Sex", 5),
                      text("Birth"),
                      integer("IsCNBirth"),
                      text("Tel"),
                      text("MobilePhone"),
                      text("PostCode"),
                      text("CardID", 50),
                      text("Address", 50),
                      secret("Password"),
                      secret("SafeKey"),
                      integer("CardTypeID"),
                      text("CardTypeCode"),
                      text("CardTypeName", 50),
                      real("Discount"),
                      real("Credit"),
                      integer("SaleType"),
                      real("TimeMoney"),
                      real("TimeRate"),
                      integer("Time"),
                      integer("Time2"),
                      real("Balance"),
                      real("Balance2"),
                      real("FundSurplus"),
                      real("FundSurplus2"),
                      real("JF"),
                      integer("Status"),
                      text("StatusReason", 50),
                      memo("Remark"),
                      text("CreateMan"),
                      dateTime("CreateTime"),
                      text("EditMan"),
                      dateTime("EditTime"),
                      real("JFRate"),
                      text("SketchImage", 50),
                      text("MainImage", 50),
                      text("ShopName", 50),
                      integer("CardProperty"),
                      text("ShortCode", 10),
                      real("MoneySurplus"),
                      real("CreditLimitMoney"),
                      integer("AccountID"),
                      dateTime("LiftTerminateTime"),
                      real("TotalAccountMoney"),
                      real("ValidSurplusFundMoney"),
                      real("GainMoneyRote"),
                      real("AccountMinimumMoney")};
    if (!second) {
        MemField parentNo = text("vhrParentCardNo", 50);
        parentNo.displayLabel = QStringLiteral("主卡卡号");
        f << parentNo << integer("intParentCardID");
    } else {
        // decMemberCreditBalance exists only in this shape, so it is the only card table whose
        // credit balance ReadCreditBalances converts. MoneySurplus in the common body is left as
        // received.
        f << real("MoneyAccountBalance") << real("MoneyAccountBalance2") << integer("intAlonePresent")
          << integer("CardTypeID2") << real("decMemberCreditBalance") << real("decPresentMoneyBalance");
    }
    f << integer("ShopUnknownCardType") << integer("intCanDeductSCharge") << integer("intCanSendNotifySMS")
      << integer("intCanFundAgain");
    return f;
}

QStringList TDM_Member::ServiceChargeCycleNames()
{
    // A name's position is its stored number, so 0 is 不收取 and 3 is 每年收取. New entries belong at the
    // end.
    return {QStringLiteral("不收取"), QStringLiteral("每月收取"), QStringLiteral("每季收取"), QStringLiteral("每年收取")};
}

QStringList TDM_Member::DeductSChargeModeNames()
{
    // Indexed like the list above: DeductSChargeMode 0 is the first entry and 2 the last.
    return {QStringLiteral("收费周期首日为收费基准日"), QStringLiteral("新开卡当日为收费基准日"),
            QStringLiteral("新开卡后过一周期当日为基准日")};
}

QString TDM_Member::SelMemberSql()
{
    // The members live on the server; their numbers come from the mirror's
    // local copy of them.
    QString sql = QStringLiteral("select a.*, b.vhrName, b.vhrMobilePhone, b.vhrTel from Sel_Member a"
                                 " left join Member_Info b on a.intMemberID=b.intID");
    // Swaps the table name after the join, so "left join Member_Info b" becomes "left join
    // su_Member_Info b". Sel_Member does not contain the searched text and stays. Because it is a
    // left join, a selected member without a local copy is still returned, with null name and
    // phone numbers.
    return sql.replace(QStringLiteral("Member_Info"), QStringLiteral("su_Member_Info"));
}

// ---- reading replies -------------------------------------------------------------

void TDM_Member::ReadRecordSetReply(MemTable &dataset, const QString &reply)
{
    // An empty reply is a valid answer and leaves the table just reopened. Anything else has to
    // parse and contain a RecordSet, or it throws.
    reopen(dataset);
    if (reply.isEmpty())
        return;
    const QDomDocument doc = parseReply(reply);
    // The RecordSet is looked for under the root's first child element, whatever that is called.
    // If either level is missing, the lookups give null elements and the test below reports it.
    const QDomElement set = doc.documentElement().firstChildElement().firstChildElement(QStringLiteral("RecordSet"));
    if (set.isNull())
        throw Exception(QStringLiteral("返回数据缺少项目: RecordSet"));
    Tvx_XMLTools::LoadDataSetFromXmlEx(set, dataset, {}, QString(), true);
    // Has to come after the load, since it rewrites the loaded values in place. It also leaves the
    // cursor past the last row, hence the first() that follows.
    ReadCreditBalances(dataset);
    dataset.first();
}

void TDM_Member::ReadCreditBalances(MemTable &dataset)
{
    // A member's row names her credit balance MoneySurplus, a card's row
    // decMemberCreditBalance (its MoneySurplus is the card's own money).
    QStringList fields;
    if (dataset.hasField(QStringLiteral("decMemberCreditBalance")))
        fields << QStringLiteral("decMemberCreditBalance");
    // Both member and card tables have a MoneySurplus, so its presence alone proves nothing. Only
    // together with MemberCreditAccountID is it a member's credit balance.
    if (dataset.hasField(QStringLiteral("MemberCreditAccountID"))) {
        for (const QString &name : {QStringLiteral("MoneySurplus"), QStringLiteral("decCreditAccountSurplus")})
            if (dataset.hasField(name))
                fields << name;
    }
    if (fields.isEmpty())
        return;
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        dataset.edit();
        // A null balance stays null; converting it would turn an unknown amount into a figure.
        for (const QString &name : fields)
            if (!dataset.isNull(name))
                dataset.setValue(name, MemberCreditBalance::OfSurplus(dataset.asFloat(name)));
        dataset.post();
    }
}

// Appends one row for each child of Rows. If a row fails, appendRow drops it and the exception
// ends the loop, so the rows before it remain and those after it are not read.
void TDM_Member::XmlToMember(MemTable &dataset, const QString &memberXml)
{
    reopen(dataset);
    const QDomDocument doc = parseReply(memberXml);
    const QDomElement rows = requiredChild(doc.documentElement(), QStringLiteral("Rows"));
    for (QDomElement row = rows.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        appendRow(dataset, [&] {
            dataset.setValue(QStringLiteral("ID"), MemberReplyValues::toInt(valueOf(row, "ID")));
            dataset.setValue(QStringLiteral("ShopID"), MemberReplyValues::toInt(valueOf(row, "ShopID")));
            for (const char *name : {"Code", "Name", "Sex", "CardID", "Address", "PostCode", "Tel", "MobilePhone",
                                     "Introducer", "Remark", "CreateMan", "EditMan"})
                dataset.setValue(QString::fromLatin1(name), valueOf(row, name));
            // These elements must be present, but their content may be blank or unreadable, which
            // gives null.
            for (const char *name : {"Birthday", "CreateTime", "EditTime"})
                dataset.setValue(QString::fromLatin1(name), readDateTime(valueOf(row, name)));
            // The services' empty date means "never changed" only for the edit time.
            if (dataset.asDateTime(QStringLiteral("EditTime")) == QDateTime(QDate(1, 1, 1), QTime(0, 0)))
                dataset.setNull(dataset.fieldIndex(QStringLiteral("EditTime")));
            // Optional elements: one that is absent leaves its field as the new row had it. The
            // list mixes text with numbers such as IsCNBirth and MoneySurplus, so the value is
            // handed over as a string through setAsString.
            for (const char *name : {"Birth", "IsCNBirth", "SketchImage", "MainImage", "ShortCode",
                                     "MemberCreditAccountID", "MoneySurplus"}) {
                const QDomElement e = row.firstChildElement(QString::fromLatin1(name));
                if (!e.isNull())
                    dataset.setAsString(QString::fromLatin1(name), e.attribute(QStringLiteral("Value")));
            }
        });
    }
}

void TDM_Member::XmlToMemberEnroll(MemTable &dataset, const QString &memberXml)
{
    reopen(dataset);
    const QDomDocument doc = parseReply(memberXml);
    // Unlike Rows elsewhere, Enroll may be absent: a null element has no children, the loop does
    // not run, and a member without fingerprints gives no rows. The numbers are read from the
    // element text, the form MemberEnrollToXml writes, and not from a Value attribute.
    const QDomElement enroll = doc.documentElement().firstChildElement(QStringLiteral("Enroll"));
    for (QDomElement row = enroll.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        appendRow(dataset, [&] {
            for (const char *name : {"ID", "MemberID", "EnrollID", "EnrollNO"})
                dataset.setValue(QString::fromLatin1(name),
                                 MemberReplyValues::toInt(requiredChild(row, QString::fromLatin1(name)).text()));
        });
    }
}

// Reads card types with three degrees of strictness. The basic fields must be there, BaseValue,
// IsGlobal and LifeDays may be missing, and the later fields may be missing or unreadable. What a
// missing field turns into is chosen field by field below.
void TDM_Member::XmlToCardType(MemTable &dataset, const QString &cardTypeXml)
{
    reopen(dataset);
    const QDomDocument doc = parseReply(cardTypeXml);
    const QDomElement rows = requiredChild(doc.documentElement(), QStringLiteral("Rows"));
    // The value of an element that may be missing; nothing when it is missing or empty.
    const auto optional = [](const QDomElement &row, const char *name) -> std::optional<QString> {
        // A null element simply has an empty attribute, so reading the value before the null test
        // does no harm.
        const QDomElement e = row.firstChildElement(QString::fromLatin1(name));
        const QString v = e.attribute(QStringLiteral("Value"));
        if (e.isNull() || v.isEmpty())
            return std::nullopt;
        return v;
    };
    // Text that is not a whole number counts as 0 instead of failing the row: " 3 " gives 3, "3.0"
    // gives 0.
    const auto lenientInt = [](const QString &v) {
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    const auto lenientFloat = [](const QString &v) { return Money::parse(v).value_or(0.0); };
    for (QDomElement row = rows.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        appendRow(dataset, [&] {
            for (const char *name : {"ID", "ShopID", "SaleType", "ShowNO", "IsStop"})
                dataset.setValue(QString::fromLatin1(name), MemberReplyValues::toInt(valueOf(row, name)));
            for (const char *name : {"TimeMoney", "TimeRate", "Discount", "JFRate"})
                dataset.setValue(QString::fromLatin1(name), MemberReplyValues::toFloat(valueOf(row, name)));
            for (const char *name : {"Code", "Name", "Remark"})
                dataset.setValue(QString::fromLatin1(name), valueOf(row, name));
            const auto set = [&](const char *name, const QVariant &v) { dataset.setValue(QString::fromLatin1(name), v); };
            // Missing or empty becomes null, so a card type without a base value stays different
            // from one whose base value is 0. A value that is present goes through the same
            // conversion as the required amounts.
            if (auto v = optional(row, "BaseValue"))
                set("BaseValue", MemberReplyValues::toFloat(*v));
            else
                set("BaseValue", QVariant());
            // Here a missing value means 0, not null.
            for (const char *name : {"IsGlobal", "LifeDays"}) {
                const auto v = optional(row, name);
                set(name, v ? MemberReplyValues::toInt(*v) : 0);
            }
            // Missing stays null and unreadable becomes 0.0. The QVariant on both branches is
            // needed, as a plain number could not express the null.
            for (const char *name : {"GainMoneyRote", "AccountMinimumMoney", "ServiceChargePrice"}) {
                const auto v = optional(row, name);
                set(name, v ? QVariant(lenientFloat(*v)) : QVariant());
            }
            const auto cycle = optional(row, "ServiceChargeCycle");
            set("ServiceChargeCycle", cycle ? QVariant(lenientInt(*cycle)) : QVariant());
            const auto mode = optional(row, "DeductSChargeMode");
            set("DeductSChargeMode", mode ? lenientInt(*mode) : 0);
            const auto toParent = optional(row, "AddCentToParentCard");
            set("AddCentToParentCard", toParent ? lenientInt(*toParent) : 0);
            // Missing means 1, that is, the card can be topped up again, in line with the default
            // for new card types. Text that is present but unreadable gives 0.
            const auto fundAgain = optional(row, "intCanFundAgain");
            set("intCanFundAgain", fundAgain ? lenientInt(*fundAgain) : 1);
        });
    }
    dataset.first();
}

// ---- documents sent --------------------------------------------------------------

void TDM_Member::MemberToXml(MemTable &member, MemTable *enroll, QString &out)
{
    QDomElement row;
    QDomDocument doc = newDocument(row);
    RowWriter w(row, RowWriter::Style::Attribute);
    w.add(member, "ID");
    w.add(QStringLiteral("ShopID"), shopOf(member, shopId()));
    for (const char *name : {"Code", "Name", "Sex", "CardID", "Address", "PostCode", "Birth", "IsCNBirth", "Tel",
                             "MobilePhone", "Introducer", "Remark", "CreateMan"})
        w.add(member, name);
    addAuditTimes(w, member, now());
    for (const char *name : {"SketchImage", "MainImage", "ShortCode", "MemberCreditAccountID", "MoneySurplus"})
        w.add(member, name);
    // Has to run before the document is turned into text, because it adds to doc. An indent of -1
    // in toString adds no whitespace at all between the elements.
    MemberEnrollToXml(enroll, doc);
    out = doc.toString(-1);
}

void TDM_Member::MemberEnrollToXml(MemTable *enroll, QDomDocument &doc)
{
    // The Enroll element is created before the checks, so it is present, though empty, for a null,
    // closed or empty table.
    QDomElement part = doc.createElement(QStringLiteral("Enroll"));
    doc.documentElement().appendChild(part);
    if (!enroll || !enroll->isActive() || enroll->isEmpty())
        return;
    enroll->checkBrowseMode();
    const int stateField = enroll->fieldIndex(QStringLiteral("State"));
    // The loop moves the table's own cursor, so the position is remembered and restored at the
    // end; a grid showing the table then stays on its row.
    const qint64 mark = enroll->bookmark();
    for (enroll->first(); !enroll->eof(); enroll->next()) {
        // Rows with State 3 are left out. A null State, or a table without that field, lets the
        // row through: of three rows with State null, 3 and 1, two are written.
        if (stateField >= 0 && !enroll->isNull(stateField) && enroll->value(stateField).toInt() == 3)
            continue;
        QDomElement row = doc.createElement(QStringLiteral("Row"));
        part.appendChild(row);
        RowWriter w(row, RowWriter::Style::Text);
        for (const char *name : {"ID", "MemberID", "EnrollID", "EnrollNO"})
            w.add(*enroll, name);
    }
    enroll->gotoBookmark(mark);
}

namespace {
// A document of one record: its ID, its shop, then the named fields in order.
QString recordDocument(const MemTable &table, RowWriter::Style style, const QString &shop,
                       std::initializer_list<const char *> names, const std::function<void(RowWriter &)> &tail = {})
{
    // Keeps the common start of the single-record documents in one place. The optional tail runs
    // after the named fields and is meant for values that are not a plain copy of a field; an
    // empty std::function tests false and is skipped.
    QDomElement row;
    const QDomDocument doc = newDocument(row);
    RowWriter w(row, style);
    w.add(table, "ID");
    w.add(QStringLiteral("ShopID"), shop);
    for (const char *name : names)
        w.add(table, name);
    if (tail)
        tail(w);
    return doc.toString(-1);
}
} // namespace

void TDM_Member::MemberLogToXml(MemTable &log, QString &out)
{
    // The log is sent under this installation's shop whatever its own ShopID says, whereas the
    // image log below keeps a shop already set. Create and edit times go out as the table holds
    // them, without addAuditTimes.
    out = recordDocument(log, RowWriter::Style::Text, QString::number(shopId()),
                         {"MemberID", "MemberName", "RegDate", "Item", "ItemMoney", "AddProduct", "Employee", "FeedBack",
                          "CreateMan", "CreateTime", "EditMan", "EditTime"});
}

void TDM_Member::MemberImageLogToXml(MemTable &log, QString &out)
{
    out = recordDocument(log, RowWriter::Style::Text, shopOf(log, shopId()),
                         {"MemberID", "MemberName", "RegDate", "CreateMan", "CreateTime", "EditMan", "EditTime",
                          "HasImage", "MainImage", "SketchImage", "ImageRemark"});
}

void TDM_Member::CardTypeToXml(MemTable &cardType, QString &out)
{
    // Uses the Attribute style, as XmlToCardType reads the Value attribute. A name added to this
    // list needs its counterpart in CardTypeFields and in that reader.
    out = recordDocument(cardType, RowWriter::Style::Attribute, shopOf(cardType, shopId()),
                         {"Code", "Name", "SaleType", "TimeMoney", "TimeRate", "Discount", "JFRate", "ShowNO", "Remark",
                          "IsStop", "BaseValue", "IsGlobal", "LifeDays", "GainMoneyRote", "AccountMinimumMoney",
                          "ServiceChargeCycle", "ServiceChargePrice", "AddCentToParentCard", "DeductSChargeMode"},
                         [&](RowWriter &w) {
                             // Sent as "1" when null, which matches the reader, where a missing or
                             // empty value also means 1.
                             w.add(QStringLiteral("intCanFundAgain"), emptyAsOne(cardType, "intCanFundAgain"));
                         });
}

// Every field named here lies in the part that both card shapes share, so either card table can be
// passed. The document is put together by hand because the audit times stand between the plain
// fields and the closing ones.
void TDM_Member::MemberCardToXml(MemTable &card, QString &out)
{
    QDomElement row;
    const QDomDocument doc = newDocument(row);
    RowWriter w(row, RowWriter::Style::Attribute);
    w.add(card, "ID");
    w.add(QStringLiteral("ShopID"), shopOf(card, shopId()));
    for (const char *name : {"CardNO", "MemberID", "MemberCode", "MemberName", "Sex", "CardID", "Birth", "IsCNBirth",
                             "Tel", "MobilePhone", "Address", "PostCode", "Password", "SafeKey", "CardTypeID",
                             "CardTypeCode", "CardTypeName", "Discount", "Credit", "SaleType", "TimeMoney",
                             "TimeRate", "Time", "Time2", "Balance", "Balance2", "FundSurplus", "FundSurplus2",
                             "JFRate", "JF", "Status", "StatusReason", "Remark", "CreateMan"})
        w.add(card, name);
    addAuditTimes(w, card, now());
    w.add(card, "LiftTerminateTime");
    // For both flags null counts as switched on and is sent as "1", while a stored 0 is sent
    // unchanged.
    w.add(QStringLiteral("intCanDeductSCharge"), emptyAsOne(card, "intCanDeductSCharge"));
    w.add(QStringLiteral("intCanSendNotifySMS"), emptyAsOne(card, "intCanSendNotifySMS"));
    out = doc.toString(-1);
}

} // namespace quellix
