/*
 * Works out which reminder messages are still to be sent today by setting the candidates from
 * ISources against the rows of SMS_SendQueue sent today. The counting side subtracts the number
 * sent from the desk's figure, while BuildCategoryList makes the actual rows and leaves out what
 * was already sent. LogSentSMS writes the rows both sides read back, so a reminder counts as sent
 * only once it is logged there. Separately, a timer armed by ArmAutoShow waits for Init and then
 * emits AutoShowDue if the option is on and something is unsent.
 */
#include "TDM_SMSSendQueue.h"

#include "TSMSContentTemplate.h"
#include "core/sys/DbConnection.h"
#include "core/sys/ProfileSetting.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

namespace quellix {

namespace {

constexpr ProfileSetting kAutoShowSMSSendQueue{922, "System", "AutoShowSMSSendQueue", ProfileCoding::Bool10, "0"};

// Shared by the count and the load so that both mean the same rows. It takes the category first
// and then the day as yyyy-MM-dd: a row stamped "2024-05-01 09:30:00" matches "2024-05-01". Rows
// without a send time are left out.
const QString kSentToday = QStringLiteral("select * from SMS_SendQueue where dtmSendTime is not null\n"
                                          " and intCategory = ?\n"
                                          " and date(dtmSendTime) = ?");

} // namespace

// The timer is set up but not started; ArmAutoShow does that. It repeats, because a tick that
// comes before Init must be followed by another.
TDM_SMSSendQueue::TDM_SMSSendQueue(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, ISources &sources,
                                   QObject *parent)
    : QObject(parent), m_db(db), m_profile(profile), m_sources(sources)
{
    DefineQueueFields(dxMD_SMSSendQueue);
    m_timer.setInterval(3000);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &TDM_SMSSendQueue::timerFired);
}

void TDM_SMSSendQueue::DefineQueueFields(MemTable &table)
{
    table.setFields({
        {QStringLiteral("intID"), FieldType::Integer, 0, QStringLiteral("ID")},
        {QStringLiteral("intCategory"), FieldType::Integer, 0, QStringLiteral("分类")},
        {QStringLiteral("vhrSMSTel"), FieldType::String, 50, QStringLiteral("短信电话")},
        {QStringLiteral("vhrContent"), FieldType::String, 255, QStringLiteral("内容")},
        {QStringLiteral("dtmSendTime"), FieldType::DateTime, 0, QStringLiteral("发送时间")},
    });
    table.open();
}

// Ready is set last: if reading the option throws, the timer goes on idling instead of acting on a
// value that was never read.
void TDM_SMSSendQueue::Init()
{
    m_listOpen = false;
    m_shownCount = 0;
    m_autoShow = ProfileSettings::ReadBool(m_profile, kAutoShowSMSSendQueue);
    m_ready = true;
}

QString TDM_SMSSendQueue::GetCategoryName(int category)
{
    switch (category) {
    case Birthday: return QStringLiteral("会员生日提醒");
    case CustomerRemind: return QStringLiteral("顾客提醒");
    case CardBalance: return QStringLiteral("会员卡余额提醒");
    case CardTimes: return QStringLiteral("会员卡次数提醒");
    case LongAbsence: return QStringLiteral("顾客久未来店提醒");
    case StockAlarm: return QStringLiteral("库存报警");
    case MemberCredit: return QStringLiteral("顾客挂账");
    // An unknown category has no name; callers get a null string, not an error.
    default: return QString();
    }
}

// These numbers are Birthday, CustomerRemind, StockAlarm and MemberCredit, in the same order as
// GetAutoCategoryNames. The two lists, HasUnsent, GetUnsentCount and BuildCategoryList must change
// together when a category is added.
void TDM_SMSSendQueue::GetAutoCategories(QStringList &list)
{
    list << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("6") << QStringLiteral("7");
}

void TDM_SMSSendQueue::GetAutoCategoryNames(QStringList &list)
{
    for (int c : {Birthday, CustomerRemind, StockAlarm, MemberCredit})
        list << GetCategoryName(c);
}

// Takes the day from the sources' clock, not the computer's, in the form kSentToday compares with.
QString TDM_SMSSendQueue::today()
{
    return m_sources.Now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The shared select is wrapped as a derived table, so the count cannot drift from what
// LoadSentToday loads.
int TDM_SMSSendQueue::CountSentToday(int category)
{
    return m_db.scalar(QStringLiteral("select count(*) from (\n") + kSentToday + QStringLiteral("\n) z"),
                       {category, today()}, 0)
        .toInt();
}

// Whatever the table held is replaced. Fields are appended in the order of DefineQueueFields, and
// the send time is parsed from the same text form LogSentSMS writes.
void TDM_SMSSendQueue::LoadSentToday(int category, MemTable &table)
{
    table.open();
    table.emptyTable();
    QSqlQuery q = m_db.query(kSentToday, {category, today()});
    while (q.next())
        table.appendRecord({q.value(QStringLiteral("intID")).toInt(), q.value(QStringLiteral("intCategory")).toInt(),
                            q.value(QStringLiteral("vhrSMSTel")).toString(),
                            q.value(QStringLiteral("vhrContent")).toString(),
                            QDateTime::fromString(q.value(QStringLiteral("dtmSendTime")).toString(),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    table.first();
}

// A figure of 5 with 2 sent gives 3; a figure of 4 with 6 sent gives 0. An Exception from a source
// or the database also gives 0, so the display shows nothing waiting rather than failing.
int TDM_SMSSendQueue::GetUnsentCount(int category)
{
    try {
        switch (category) {
        case StockAlarm:
            if (m_sources.StockAlarmTel().trimmed().isEmpty())
                return 0;
            // With a mobile to send to, the stock alarm is counted like the other categories.
            [[fallthrough]];
        case Birthday:
        case CustomerRemind:
        case MemberCredit: {
            // More may have been sent today than the figure now counts (a
            // member's reminder removed since): the count stays at 0 then.
            const int figure = m_sources.RemindFigure(category);
            const int sent = CountSentToday(category);
            return figure > sent ? figure - sent : 0;
        }
        default:
            return 0;
        }
    } catch (const Exception &) {
        return 0;
    }
}

// Categories 3, 4 and 5 fall to the default of GetUnsentCount and add 0.
int TDM_SMSSendQueue::GetTotalUnsentCount()
{
    int total = 0;
    for (int c = 1; c <= 7; ++c)
        total += GetUnsentCount(c);
    return total;
}

// Stops at the first category with something waiting, which saves the queries of the rest.
bool TDM_SMSSendQueue::HasUnsent()
{
    for (int c : {Birthday, CustomerRemind, StockAlarm, MemberCredit})
        if (GetUnsentCount(c) >= 1)
            return true;
    return false;
}

// Fills the caller's table; dxMD_SMSSendQueue serves the builders as a work table for the rows
// sent today, and each build that loads it replaces its contents. An unknown category leaves the
// result empty.
void TDM_SMSSendQueue::BuildCategoryList(int category, MemTable &table)
{
    table.open();
    table.emptyTable();
    switch (category) {
    case Birthday: buildBirthday(table); break;
    case CustomerRemind: buildCustomerRemind(table); break;
    case StockAlarm: buildStockAlarm(table); break;
    case MemberCredit: buildMemberCredit(table); break;
    default: break;
    }
    table.first();
}

namespace {

// Looks for the number only, so `sent` must already hold the rows of the one category being built.
bool sentToday(MemTable &sent, const QString &number)
{
    return sent.findRow(sent.fieldIndex(QStringLiteral("vhrSMSTel")), number) >= 0;
}

// intID and dtmSendTime stay unset, since the row is only a proposal: LogSentSMS gives it both
// once it is sent.
void addQueueRow(MemTable &table, int category, const QString &number, const QString &content)
{
    table.append();
    table.setValue(QStringLiteral("intCategory"), category);
    table.setValue(QStringLiteral("vhrSMSTel"), number);
    table.setValue(QStringLiteral("vhrContent"), content);
    table.post();
}

} // namespace

// Everyone gets the same text, so it is formatted once. The birthdays are those of
// BirthRemindDate, which need not be today, while the sent rows are always today's.
void TDM_SMSSendQueue::buildBirthday(MemTable &table)
{
    LoadSentToday(Birthday, dxMD_SMSSendQueue);
    const QString text = Format(TSMSContentTemplate().BirthdayFormat, {m_sources.ShopName()});
    const QStringList numbers = m_sources.BirthdayMobiles(m_sources.BirthRemindDate());
    for (const QString &number : numbers)
        if (!sentToday(dxMD_SMSSendQueue, number))
            addQueueRow(table, Birthday, number, text);
}

// A number that already got a customer reminder today is skipped whatever the new text says. The
// sent rows do not change during the loop, so two reminders due for one member and not yet sent
// are both listed.
void TDM_SMSSendQueue::buildCustomerRemind(MemTable &table)
{
    LoadSentToday(CustomerRemind, dxMD_SMSSendQueue);
    const QString shop = m_sources.ShopName();
    MemTable reminders;
    m_sources.LoadMemberRemind(reminders, m_sources.Now().date());
    for (reminders.first(); !reminders.eof(); reminders.next()) {
        const QString number = m_sources.MemberMobile(reminders.asInteger(QStringLiteral("intMemberID")));
        if (!sentToday(dxMD_SMSSendQueue, number))
            addQueueRow(table, CustomerRemind, number,
                   reminders.asString(QStringLiteral("vhrRemindContent")) + QLatin1Char(' ') + shop);
    }
}

void TDM_SMSSendQueue::buildStockAlarm(MemTable &table)
{
    const QString tel = m_sources.StockAlarmTel();
    if (tel.isEmpty())
        return;
    LoadSentToday(StockAlarm, dxMD_SMSSendQueue);
    const QString shop = m_sources.ShopName();
    const QString format = TSMSContentTemplate().StockAlarmFormat;
    MemTable products;
    m_sources.LowStockProducts(products);
    // Looked up once, as the inner loop reads both fields for every sent row and every product.
    const int telField = dxMD_SMSSendQueue.fieldIndex(QStringLiteral("vhrSMSTel"));
    const int textField = dxMD_SMSSendQueue.fieldIndex(QStringLiteral("vhrContent"));
    for (products.first(); !products.eof(); products.next()) {
        const QString text = Format(format, {products.asString(QStringLiteral("vhrName")),
                                             products.asFloat(QStringLiteral("decTotalAmount")),
                                             products.asFloat(QStringLiteral("decLowerLimit")), shop});
        // Every product goes to the same number: only the same text sent
        // today counts as sent, so a changed stock is offered again.
        bool sent = false;
        // Compares number and whole text. If a product's stock drops from 5 to 4 after its alarm
        // went out, the text differs, no row matches and the alarm is listed again.
        for (int r = 0; r < dxMD_SMSSendQueue.rowCount() && !sent; ++r) {
            dxMD_SMSSendQueue.moveTo(r);
            sent = dxMD_SMSSendQueue.value(telField).toString() == tel &&
                   dxMD_SMSSendQueue.value(textField).toString() == text;
        }
        if (!sent)
            addQueueRow(table, StockAlarm, tel, text);
    }
}

// Reads the count first and then asks for one page from row 0 of exactly that size, which brings
// all members at once. The same begin and end go to both calls so that count and page cover the
// same range.
void TDM_SMSSendQueue::buildMemberCredit(MemTable &table)
{
    LoadSentToday(MemberCredit, dxMD_SMSSendQueue);
    const QString shop = m_sources.ShopName();
    const double begin = m_sources.CreditBegin();
    const double end = m_sources.CreditEnd();
    const int count = m_sources.CreditMemberCount(begin, end);
    MemTable members;
    if (count > 0)
        m_sources.CreditMembers(0, count, members, begin, end);
    const QString format = TSMSContentTemplate().MemberCreditFormat;
    // Without members owing in the range nothing was read at all.
    if (!members.isActive())
        return;
    for (members.first(); !members.eof(); members.next()) {
        const QString number = members.asString(QStringLiteral("MobilePhone"));
        if (!sentToday(dxMD_SMSSendQueue, number))
            addQueueRow(table, MemberCredit, number,
                   Format(format, {members.asString(QStringLiteral("Name")),
                                   members.asFloat(QStringLiteral("MoneySurplus")), shop}));
    }
}

// Updates the row when the id is positive and still in the table, otherwise inserts one. An id of
// 0, or 12 when row 12 is gone, therefore leads to an insert, and the answer is the new row's id,
// which the caller should keep in place of its own.
int TDM_SMSSendQueue::LogSentSMS(int id, int category, const QString &number, const QString &content,
                                 const QDateTime &sendTime)
{
    // This exact form is needed by the date comparison in kSentToday and by the parsing in
    // LoadSentToday.
    const QString time = sendTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (id > 0 && m_db.scalar(QStringLiteral("select count(*) from SMS_SendQueue where intID = ?"), {id}, 0).toInt() > 0) {
        m_db.exec(QStringLiteral("update SMS_SendQueue set intCategory = ?, vhrSMSTel = ?, vhrContent = ?,"
                                 " dtmSendTime = ? where intID = ?"),
                  {category, number, content, time, id});
        return id;
    }
    m_db.exec(QStringLiteral("insert into SMS_SendQueue (intCategory, vhrSMSTel, vhrContent, dtmSendTime)"
                             " values (?, ?, ?, ?)"),
              {category, number, content, time});
    // Read straight after the insert, before another statement on the connection can change it.
    return int(m_db.lastInsertId());
}

// The profile is written first: if that throws, the option in memory keeps its old value and the
// two still agree.
void TDM_SMSSendQueue::SetAutoShow(bool on)
{
    ProfileSettings::WriteBool(m_profile, kAutoShowSMSSendQueue, on);
    m_autoShow = on;
}

// One arming leads to one check, because timerFired stops the timer once Init has run. Another
// check needs another call.
void TDM_SMSSendQueue::ArmAutoShow() { m_timer.start(); }

void TDM_SMSSendQueue::timerFired()
{
    // Until start-up has read the option the timer keeps ticking idly.
    if (!m_ready)
        return;
    m_timer.stop();
    // HasUnsent comes last because it queries sources and database; the plain flags settle most
    // cases without it. A list that is open or was shown before keeps the signal from being
    // emitted.
    if (m_autoShow && m_shownCount == 0 && !m_listOpen && HasUnsent())
        emit AutoShowDue();
}

} // namespace quellix
