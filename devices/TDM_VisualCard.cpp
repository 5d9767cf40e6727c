/*
 * Runs a visual-card printer from the [VisualCard] section of the config file and turns a settled
 * bill into text on a card. Open comes first: it loads the settings, creates one of two printer
 * drivers and marks the device usable; until that succeeds the card operations raise an error.
 * Printer setters store a change in the file and, where the open driver has a matching property,
 * pass it on. For printing, bill values from the database pass through the category 1 format rows
 * to become lines, which the driver prints row by row.
 */
#include "TDM_VisualCard.h"

#include "IVisualCardDialogs.h"

#include "TRCPV11_VCDL.h"
#include "TSMJVisualCard.h"

#include "core/sys/DbConnection.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

namespace {

// Not owned; the destructor withdraws it when it still points at the dying object.
TDM_VisualCard *g_visualCardInstance = nullptr;
const QString kVisualCardSection = QStringLiteral("VisualCard");
// The getter and the setter of the print-empty-rows option must use the same profile id.
constexpr int kPrintRowSettingId = 513;

// The printable fields of a settled sale bill, in the order they are offered.
const QStringList &saleBillFieldNames()
{
    // The spelling matters: format rows store these names and SaleBillValues fills its map under
    // them, so a name changed here no longer matches saved formats or its own value.
    static const QStringList names = {
        QStringLiteral("会员卡号"), QStringLiteral("顾客姓名"), QStringLiteral("可用余额"), QStringLiteral("本次消费"),
        QStringLiteral("现金支付"), QStringLiteral("存款支付"), QStringLiteral("银行卡支付"), QStringLiteral("积分支付"),
        QStringLiteral("优惠券支付"), QStringLiteral("免单支付"), QStringLiteral("挂账支付"), QStringLiteral("本次积分"),
        QStringLiteral("单据号"), QStringLiteral("消费日期"), QStringLiteral("单位名称"), QStringLiteral("地址"),
        QStringLiteral("联系人"), QStringLiteral("联系电话")};
    return names;
}

QString moneyText(const QVariant &v)
{
    // A null amount stays empty instead of turning into 0.00; 12.5 gives "12.50".
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

} // namespace

TDM_VisualCard::TDM_VisualCard(QString configFile, DbConnection &db, TDM_Model_BasicData_SystemProfile &profile,
                               Rcpv11Library *rcpv11, SmjVisualCardControl *smj)
    : m_configFile(std::move(configFile)), m_db(db), m_profile(profile), m_rcpv11Lib(rcpv11), m_smjControl(smj)
{
}

TDM_VisualCard::~TDM_VisualCard()
{
    if (g_visualCardInstance == this)
        g_visualCardInstance = nullptr;
}

TDM_VisualCard *TDM_VisualCard::Instance() { return g_visualCardInstance; }
void TDM_VisualCard::SetInstance(TDM_VisualCard *visualCard) { g_visualCardInstance = visualCard; }

// Tells a missing key from an empty one. With emptyIsDefault an empty entry also yields the
// default; without it the caller gets the empty text and decides itself.
QString TDM_VisualCard::readText(const QString &key, const QString &defaultValue, bool emptyIsDefault)
{
    IniFile ini(m_configFile);
    const std::optional<QString> value = ini.value(kVisualCardSection, key);
    if (!value) {
        // The key is added empty, not with its default, so the file shows that the setting exists
        // while the default stays in the code.
        ini.write(kVisualCardSection, key, QString());
        return defaultValue;
    }
    return emptyIsDefault && value->isEmpty() ? defaultValue : *value;
}

// Text that is no whole number gives the default. That covers the empty entry readText leaves
// behind for a missing key, so a second start reads the same value as the first.
int TDM_VisualCard::readInt(const QString &key, int defaultValue)
{
    bool ok = false;
    const int v = readText(key, QString::number(defaultValue), false).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

// Accepts numbers and words: "1" and "-1" are true, "0" is false, "TRUE" is true, and an empty or
// unknown text gives the default.
bool TDM_VisualCard::readBool(const QString &key, bool defaultValue)
{
    const QString text = readText(key, QString(), false).trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        return v != 0;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

void TDM_VisualCard::write(const QString &key, const QString &value)
{
    IniFile(m_configFile).write(kVisualCardSection, key, value);
}

// Settings are loaded into the members first, then handed to the driver that Device selects: 1 for
// TSMJVisualCard, 2 for TRCPV11_VCDL. Another number, or a null library for the chosen printer,
// creates no driver and leaves the device unusable without raising an error.
void TDM_VisualCard::Open()
{
    m_device = readInt(QStringLiteral("Device"), 0);
    m_comIndex = readInt(QStringLiteral("ComIndex"), 1);
    m_baudRate = readInt(QStringLiteral("BaudRate"), 9600);
    m_byteSize = readInt(QStringLiteral("ByteSize"), 8);
    m_parityIndex = readInt(QStringLiteral("ParityIndex"), 1);
    m_timeOut = readInt(QStringLiteral("TimeOut"), 8000);
    m_dsrCheck = readBool(QStringLiteral("DsrCheck"), true);
    m_printMode = readInt(QStringLiteral("PrintMode"), 0);
    m_originX = readInt(QStringLiteral("PrintOriginX"), 8);
    m_originY = readInt(QStringLiteral("PrintOriginY"), 25);
    m_rowHeight = readInt(QStringLiteral("PrintRowHeight"), 30);
    m_trackNo = readInt(QStringLiteral("TrackNO"), 1);
    m_printer = readText(QStringLiteral("Printer"), QStringLiteral("RDPrinter1.1"), true);
    m_fontName = readText(QStringLiteral("FontName"), QStringLiteral("黑体"), true);
    m_fontSize = readInt(QStringLiteral("FontSize"), 10);
    m_useRfidCard = readBool(QStringLiteral("UseRfidCard"), false);

    // Reset before the choice, so a repeated Open that selects no driver does not keep the earlier
    // result.
    m_usable = false;
    m_commHandle = 0;
    if (m_device == 1 && m_smjControl) {
        m_smj = std::make_unique<TSMJVisualCard>(*m_smjControl);
        m_usable = m_smj->Open(m_comIndex, m_baudRate, m_byteSize, m_parityIndex);
        // These are set whatever Open answered; the port settings, by contrast, are needed as its
        // arguments.
        m_smj->TimeOut = m_timeOut;
        m_smj->DsrCheck = m_dsrCheck;
        m_smj->PrintMode = m_printMode;
        m_smj->PrintOriginX = m_originX;
        m_smj->PrintOriginY = m_originY;
        m_smj->PrintRowHeight = m_rowHeight;
    } else if (m_device == 2 && m_rcpv11Lib) {
        m_rcpv11 = std::make_unique<TRCPV11_VCDL>(*m_rcpv11Lib);
        m_usable = m_rcpv11->Open(m_comIndex, m_baudRate);
        m_commHandle = m_rcpv11->Handle();
        m_rcpv11->PrinterName = m_printer;
        m_rcpv11->PrintMode = m_printMode;
        m_rcpv11->PrintOriginX = m_originX;
        m_rcpv11->PrintOriginY = m_originY;
        m_rcpv11->FontName = m_fontName;
        m_rcpv11->FontSize = m_fontSize;
    }
    // Formats are seeded only when category 1 has none, so a layout the user has edited survives
    // later starts.
    if (m_usable && !HasPrintFormats())
        PrintDefaultFormats();
}

// Choosing a printer only changes the file; Device() and the driver follow at the next Open. Kind
// 0 is the exception, as it blocks the card operations at once.
void TDM_VisualCard::SetDevice(int kind)
{
    write(QStringLiteral("Device"), QString::number(kind));
    if (kind == 0)
        m_usable = false;
}

// The port settings reach a driver only as arguments of its Open, so a change to the port, baud
// rate, byte size or parity takes effect at the next Open.
void TDM_VisualCard::SetComIndex(int v) { m_comIndex = v; write(QStringLiteral("ComIndex"), QString::number(v)); }
void TDM_VisualCard::SetBaudRate(int v) { m_baudRate = v; write(QStringLiteral("BaudRate"), QString::number(v)); }
void TDM_VisualCard::SetByteSize(int v) { m_byteSize = v; write(QStringLiteral("ByteSize"), QString::number(v)); }
void TDM_VisualCard::SetParityIndex(int v)
{
    m_parityIndex = v;
    write(QStringLiteral("ParityIndex"), QString::number(v));
}

// Unlike the port settings, the timeout also goes to the driver already open and needs no new
// Open.
void TDM_VisualCard::SetTimeOut(int v)
{
    m_timeOut = v;
    write(QStringLiteral("TimeOut"), QString::number(v));
    if (m_smj)
        m_smj->TimeOut = v;
}

void TDM_VisualCard::SetDsrCheck(bool v)
{
    m_dsrCheck = v;
    write(QStringLiteral("DsrCheck"), v ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_smj)
        m_smj->DsrCheck = v;
}

// Both drivers have this property; the one that was not created is a null pointer and is skipped.
void TDM_VisualCard::SetPrintMode(int v)
{
    m_printMode = v;
    write(QStringLiteral("PrintMode"), QString::number(v));
    if (m_smj)
        m_smj->PrintMode = v;
    if (m_rcpv11)
        m_rcpv11->PrintMode = v;
}

void TDM_VisualCard::SetPrintOriginX(int v)
{
    m_originX = v;
    write(QStringLiteral("PrintOriginX"), QString::number(v));
    if (m_smj)
        m_smj->PrintOriginX = v;
    if (m_rcpv11)
        m_rcpv11->PrintOriginX = v;
}

void TDM_VisualCard::SetPrintOriginY(int v)
{
    m_originY = v;
    write(QStringLiteral("PrintOriginY"), QString::number(v));
    if (m_smj)
        m_smj->PrintOriginY = v;
    if (m_rcpv11)
        m_rcpv11->PrintOriginY = v;
}

// Only the SMJ driver takes a row height; PrintSaleBill derives the RCPV11's spacing from the font
// size.
void TDM_VisualCard::SetPrintRowHeight(int v)
{
    m_rowHeight = v;
    write(QStringLiteral("PrintRowHeight"), QString::number(v));
    if (m_smj)
        m_smj->PrintRowHeight = v;
}

// No driver keeps the track number; it is read from the member at each read and write, so a change
// applies to the next card.
void TDM_VisualCard::SetTrackNO(int v) { m_trackNo = v; write(QStringLiteral("TrackNO"), QString::number(v)); }

// Printer name and font belong to the RCPV11 driver alone.
void TDM_VisualCard::SetPrinter(const QString &v)
{
    m_printer = v;
    write(QStringLiteral("Printer"), v);
    if (m_rcpv11)
        m_rcpv11->PrinterName = v;
}

void TDM_VisualCard::SetFontName(const QString &v)
{
    m_fontName = v;
    write(QStringLiteral("FontName"), v);
    if (m_rcpv11)
        m_rcpv11->FontName = v;
}

void TDM_VisualCard::SetFontSize(int v)
{
    m_fontSize = v;
    write(QStringLiteral("FontSize"), QString::number(v));
    if (m_rcpv11)
        m_rcpv11->FontSize = v;
}

void TDM_VisualCard::SetUseRfidCard(bool v)
{
    m_useRfidCard = v;
    // Here true is stored as -1, where DsrCheck stores 1; readBool takes any non-zero number as
    // true.
    write(QStringLiteral("UseRfidCard"), v ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool TDM_VisualCard::PrintRowIfFieldNotValue() const
{
    return m_profile.GetBool(kPrintRowSettingId, false);
}

void TDM_VisualCard::SetPrintRowIfFieldNotValue(bool v)
{
    m_profile.SetBool(kPrintRowSettingId, QStringLiteral("Print"), QStringLiteral("PrintRowIfFieldNotValue"), v);
}

// The guard of the card operations. m_usable becomes true only from a driver created in Open, so
// once this passes, m_smj or m_rcpv11 is set.
void TDM_VisualCard::CheckDeviceUsable() const
{
    if (!m_usable)
        throw Exception(QStringLiteral("设备不能使用"));
}

// The SMJ driver is asked first, then the RCPV11. The last false only completes the expression,
// since the check above guarantees a driver. CardOut, EraseCard and CleanHead are routed the same
// way.
bool TDM_VisualCard::CardIn()
{
    CheckDeviceUsable();
    return m_smj ? m_smj->CardIn() : m_rcpv11 ? m_rcpv11->CardIn() : false;
}

bool TDM_VisualCard::CardOut()
{
    CheckDeviceUsable();
    return m_smj ? m_smj->CardOut() : m_rcpv11 ? m_rcpv11->CardOut() : false;
}

bool TDM_VisualCard::EraseCard()
{
    CheckDeviceUsable();
    return m_smj ? m_smj->EraseCard() : m_rcpv11 ? m_rcpv11->EraseCard() : false;
}

bool TDM_VisualCard::CleanHead()
{
    CheckDeviceUsable();
    return m_smj ? m_smj->CleanHead() : m_rcpv11 ? m_rcpv11->CleanHead() : false;
}

// The check here raises before a dialog appears. The dialog then calls ReadNumberFromDevice for
// each attempt, which checks again because the device may be switched off meanwhile. SetDialogs
// must have run before.
QString TDM_VisualCard::ReadCardNO()
{
    CheckDeviceUsable();
    return m_dialogs->ReadCardNO([this] { return ReadNumberFromDevice(); });
}

// The callback uses this object for every card, so it must outlive the dialog.
void TDM_VisualCard::ShowWriteCardNO()
{
    CheckDeviceUsable();
    m_dialogs->WriteCardNO([this](const QString &number) { return WriteNumberToDevice(number); });
}

void TDM_VisualCard::ShowOptions(int kind)
{
    // Only the two printer kinds have options; kind 0 and unknown kinds open nothing.
    if (kind != 1 && kind != 2)
        return;
    m_dialogs->ShowOptions(kind);
}

void TDM_VisualCard::ShowPrintFmtSetting(int category)
{
    m_dialogs->ShowPrintFmt(category);
}

// One reading attempt without a dialog. The SMJ reads the configured track and its text is
// returned as it comes; on the RCPV11 an empty number counts as a failure and raises the printer's
// status text.
QString TDM_VisualCard::ReadNumberFromDevice()
{
    QString number;
    CheckDeviceUsable();
    if (m_smj) {
        // The end command goes out also after a failed read; its own failure
        // then wins.
        try {
            number = m_smj->ReadTrack(m_trackNo);
        } catch (...) {
            m_smj->EndCommand();
            throw;
        }
        m_smj->EndCommand();
    } else if (m_rcpv11) {
        number = m_rcpv11->ReadCardNumber(true);
        if (number.isEmpty()) {
            QString status;
            m_rcpv11->GetStatus(status);
            throw Exception(status);
        }
    }
    return number;
}

// Both printers report a failure by exception, not by false: the SMJ passes on the error of
// WriteTracks, the RCPV11 raises the text WriteFailureCause finds. After a good write the RCPV11
// card is ejected, while the SMJ gets its end command.
bool TDM_VisualCard::WriteNumberToDevice(const QString &number)
{
    CheckDeviceUsable();
    if (m_smj) {
        // One bit for each track: track 1 gives 1, track 2 gives 2, and track 3 or any other
        // number gives 4.
        const int mask = m_trackNo == 1 ? 1 : m_trackNo == 2 ? 2 : 4;
        try {
            m_smj->WriteTracks(mask, number);
        } catch (...) {
            m_smj->EndCommand();
            throw;
        }
        m_smj->EndCommand();
        return true;
    }
    if (m_rcpv11) {
        if (!m_rcpv11->WriteCardNumber(number))
            throw Exception(WriteFailureCause());
        m_rcpv11->CardOut();
        return true;
    }
    return false;
}

// Called only from the RCPV11 branch, so m_rcpv11 is set. A positive code falls through to the
// printer's own status text.
QString TDM_VisualCard::WriteFailureCause()
{
    QString status;
    const int code = m_rcpv11->GetStatus(status);
    // An idle printer after a failed write had no card to write; a library
    // that answers with no status code never reached the printer.
    if (code == 0)
        return QStringLiteral("打印机中没有卡,请插入卡.");
    if (code < 0)
        return QStringLiteral("打印机没有应答,请检查打印机的连接和电源.");
    return status;
}

// Replaces all category 1 rows: twelve bill fields at index 1 to 12, labelled with their own
// names, then a dashed line at 13 and a thank-you text at 14.
void TDM_VisualCard::PrintDefaultFormats()
{
    static const QStringList fields = {
        QStringLiteral("会员卡号"), QStringLiteral("顾客姓名"), QStringLiteral("可用余额"), QStringLiteral("本次消费"),
        QStringLiteral("现金支付"), QStringLiteral("存款支付"), QStringLiteral("银行卡支付"), QStringLiteral("积分支付"),
        QStringLiteral("优惠券支付"), QStringLiteral("免单支付"), QStringLiteral("本次积分"), QStringLiteral("消费日期")};
    // Deleting and inserting share one transaction, so the face is not left without formats
    // halfway.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from VisualCard_PrintFmt where intCategory=1"));
    const QString insert = QStringLiteral("insert into VisualCard_PrintFmt (intCategory, vhrFieldName, vhrDisplayLabel, "
                                          "vhrValue, intIndex) values (1, ?, ?, ?, ?)");
    int index = 0;
    for (const QString &field : fields)
        m_db.exec(insert, {field, field, QString(""), ++index});
    // An empty field name marks fixed text, which SaleBillLines prints as it stands.
    m_db.exec(insert, {QString(""), QString(""), QString(21, QLatin1Char('-')), ++index});
    m_db.exec(insert, {QString(""), QString(""), QStringLiteral("谢谢惠顾,欢迎再次光临!"), ++index});
    tx.commit();
}

bool TDM_VisualCard::HasPrintFormats()
{
    return m_db.scalar(QStringLiteral("select count(*) from VisualCard_PrintFmt where intCategory=1")).toInt() > 0;
}

// Appends to the list without clearing it. Fixed-text rows have no field name and are left out.
void TDM_VisualCard::GetUsedPrintFields(int category, QStringList &list)
{
    QSqlQuery q = m_db.query(QStringLiteral("select vhrFieldName from VisualCard_PrintFmt where intCategory=? "
                                            "and ifnull(vhrFieldName,'')<>'' order by intIndex, intID"),
                             {category});
    while (q.next())
        list << q.value(0).toString();
}

// Only category 1 has fields to offer. Names are appended in the order of saleBillFieldNames, and
// excludeUsed drops those that a format row already shows.
void TDM_VisualCard::GetPrintFields(int category, bool excludeUsed, QStringList &list)
{
    if (category != 1)
        return;
    QStringList used;
    if (excludeUsed)
        GetUsedPrintFields(category, used);
    for (const QString &name : saleBillFieldNames())
        if (!used.contains(name, Qt::CaseInsensitive))
            list << name;
}

// One past the highest index, so gaps are not filled: no rows give 1, rows at 1, 2 and 5 give 6.
int TDM_VisualCard::NextPrintIndex(int category)
{
    return m_db.scalar(QStringLiteral("select ifnull(max(intIndex),0)+1 from VisualCard_PrintFmt where intCategory=?"),
                       {category}).toInt();
}

// Moves a row by rotating the indexes between its old and new place. With delta -2, the row at 5
// goes to 3 while 3 and 4 become 4 and 5; with +2, the row at 3 goes to 5 while 4 and 5 become 3
// and 4. The answer is the row's new index, or 0 when nothing moved.
int TDM_VisualCard::MovePrintFmt(int index, int delta)
{
    if (delta == 0)
        return 0;
    // SQL's between needs the smaller bound first, whichever way the row moves.
    const int from = delta < 0 ? index + delta : index;
    const int to = delta < 0 ? index : index + delta;
    QList<QPair<qint64, int>> rows;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intIndex from VisualCard_PrintFmt where intIndex between ? and ? "
                                            "order by intIndex, intID"),
                             {from, to});
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toInt()});
    // A single row has no neighbour to change places with, as at the top or bottom of the list.
    if (rows.size() < 2)
        return 0;
    // The ends come from rows that exist, so a delta reaching past the list stops at its first or
    // last row.
    const int low = rows.first().second;
    const int high = rows.last().second;
    DbTransaction tx(m_db);
    // The new index is worked out from the values read before the first update, so updates cannot
    // disturb one another.
    for (const auto &[id, at] : rows) {
        int next;
        if (delta < 0)
            next = at == high ? low : at + 1;
        else
            next = at == low ? high : at - 1;
        m_db.exec(QStringLiteral("update VisualCard_PrintFmt set intIndex=? where intID=?"), {next, id});
    }
    tx.commit();
    return delta < 0 ? low : high;
}

// Answers every printable field in the fixed order, empty where nothing was found. An unknown bill
// id is no error: only the company fields are then filled.
QList<QPair<QString, QString>> TDM_VisualCard::SaleBillValues(int billId)
{
    QHash<QString, QString> v;
    QSqlQuery bill = m_db.query(QStringLiteral("select vhrBuyerCardCode, iif(intBuyerType=3, vhrBuyerName, ''), "
                                               "decAccountReceivable, decJF, vhrBillCode, dtmFillDate "
                                               "from Sale_Bill where intID=?"),
                                {billId});
    if (bill.next()) {
        v[QStringLiteral("会员卡号")] = bill.value(0).toString();
        v[QStringLiteral("顾客姓名")] = bill.value(1).toString();
        v[QStringLiteral("本次消费")] = moneyText(bill.value(2));
        // Points of zero or less stay empty and do not become a 0.00 row.
        if (bill.value(3).toDouble() > 0)
            v[QStringLiteral("本次积分")] = moneyText(bill.value(3));
        v[QStringLiteral("单据号")] = bill.value(4).toString();
        v[QStringLiteral("消费日期")] = bill.value(5).toString();
        // The query groups by pay mode, so a bill paid with two cash entries of 10 and 5 gives one
        // amount, 15.00.
        QSqlQuery pays = m_db.query(QStringLiteral("select intPayMode, sum(decPayMoney) from Sale_BillPayDetails "
                                                   "where intType=1 and intBillID=? group by intPayMode"),
                                    {billId});
        // Maps the stored pay mode to the field it prints under; a mode without an entry yields an
        // empty name and is skipped below.
        const QHash<int, QString> modeField = {
            {1, QStringLiteral("现金支付")}, {2, QStringLiteral("存款支付")}, {6, QStringLiteral("银行卡支付")},
            {5, QStringLiteral("优惠券支付")}, {8, QStringLiteral("免单支付")}, {10, QStringLiteral("挂账支付")}};
        while (pays.next()) {
            const QString field = modeField.value(pays.value(0).toInt());
            if (!field.isEmpty())
                v[field] = moneyText(pays.value(1));
        }
    }
    QSqlQuery company = m_db.query(QStringLiteral("select vhrName, vhrAddress, vhrLinkMan, vhrLinkTel from UseCompany limit 1"));
    if (company.next()) {
        v[QStringLiteral("单位名称")] = company.value(0).toString();
        v[QStringLiteral("地址")] = company.value(1).toString();
        v[QStringLiteral("联系人")] = company.value(2).toString();
        v[QStringLiteral("联系电话")] = company.value(3).toString();
    }
    QList<QPair<QString, QString>> values;
    for (const QString &name : saleBillFieldNames())
        values.append({name, v.value(name)});
    return values;
}

// Builds the text only and touches no printer, so it works without a usable device. A field that
// is not among the bill's values counts as empty.
QStringList TDM_VisualCard::SaleBillLines(int billId)
{
    QHash<QString, QString> values;
    for (const auto &[name, value] : SaleBillValues(billId))
        values.insert(name, value);
    const bool printEmpty = PrintRowIfFieldNotValue();
    QStringList lines;
    QSqlQuery q = m_db.query(QStringLiteral("select vhrFieldName, vhrDisplayLabel, vhrValue from VisualCard_PrintFmt "
                                            "where intCategory=1 order by intIndex, intID"));
    while (q.next()) {
        const QString field = q.value(0).toString();
        const QString title = q.value(1).toString();
        // Fixed text is printed even when empty, which allows a blank spacing row.
        if (field.isEmpty()) {
            lines << title + q.value(2).toString();
            continue;
        }
        const QString value = values.value(field);
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        // Empty values and numeric zeros drop their whole row, label included, unless the option
        // asks for them: "0.00" is skipped, while a name is kept because it is no number.
        if (!printEmpty && (value.isEmpty() || (isNumber && number == 0)))
            continue;
        // Without a label the colon goes too, so the value stands alone.
        lines << (title.isEmpty() ? value : title + QStringLiteral(":") + value);
    }
    return lines;
}

void TDM_VisualCard::PrintSaleBill(int billId)
{
    CheckDeviceUsable();
    // Composed before a card is fed, so a failing database query does not leave a card in the
    // printer.
    const QStringList lines = SaleBillLines(billId);
    // The order counts: erasing is not tried when no card could be fed.
    if (!CardIn() || !EraseCard())
        throw Exception(QStringLiteral("操作失败"));
    // The RCPV11 prints in its font; its rows are spaced by the font's height.
    const int rowHeight = m_smj ? m_rowHeight : qRound(m_fontSize * 254.0 / 72.0 * 1.3);
    int y = m_originY;
    for (const QString &line : lines) {
        const bool printed = m_smj ? m_smj->PrintText(m_originX, y, line) : m_rcpv11->PrintText(m_originX, y, line);
        if (!printed)
            throw Exception(QStringLiteral("操作失败"));
        y += rowHeight;
    }
    CardOut();
}

} // namespace quellix
