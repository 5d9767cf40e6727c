/*
 * Keeps the receipt settings both in memory and in the profile, holds the callbacks that fill card
 * and stock bills, and sends the bytes that open the cash drawer. LoadSettings copies the stored
 * rows into the fields; from then on the getters answer from memory, and a setter writes its row
 * before it changes its field. The deposit bill's margins are the exception: they change in memory
 * and are stored together by SaveSaveMoneyBillMargins. Printing uses these same fields, so until
 * LoadSettings has run it works with the built-in defaults.
 */
#include "sale/print/TDMBillPrint.h"

#include "core/tools/Exceptions.h"
#include "core/tools/HexDigit.h"
#include "platform/ReceiptPrinterPort.h"
#include "sale/SaleSettings.h"

namespace quellix {

namespace {

namespace S = SaleSettings;
using P = ProfileSettings;

// Not owned here: the pointer is null until SetInstance is called and again after the published
// object is destroyed.
TDMBillPrint *g_billPrint = nullptr;

// This one lives in the host's run parameters, not in the profile: four numbers in cm joined by
// semicolons, in the order left, right, top, bottom.
const QString kSaveMoneyBillPageMargin = QStringLiteral("SaveMoneyBill_PageMargin");
const QString kSaveMoneyBillPageMarginDefault = QStringLiteral("0.2;0.2;0.2;0.2");

// The receipt's on/off rows, in row order.
const ProfileSetting *const kVisibleRows[] = {
    &S::MemberSignVisible, &S::PrintSaleBillRemarkVisible, &S::PrintSaleBillUnitVisible, &S::PrintSaleBillEmployeeVisible,
    &S::PrintSaleBillAddCodeVisible, &S::PrintSaleBillPreferentialMoneyVisible, &S::PrintSaleBillAccountReceivableVisible,
    &S::PrintSaleBillFillDateVisible, &S::PrintSaleBillLinkTelVisible, &S::PrintSaleBillAddressVisible,
    &S::PrintSaleBillWXShopQRCodeVisible};

bool isVisibleRow(const ProfileSetting &s)
{
    // Rows are matched by id, so a copy of a setting is recognised as well as the declared object.
    for (const ProfileSetting *row : kVisibleRows)
        if (row->id == s.id)
            return true;
    return false;
}

// A setter writes its row and holds what the next run's LoadSettings will
// read back, so an emptied text row holds its default at once.
void writeHeld(TDM_Model_BasicData_SystemProfile &profile, const ProfileSetting &s, double value, double &held)
{
    // The write comes first: if it throws, the held value still matches what was stored before.
    P::WriteReal(profile, s, value);
    held = value;
}

void writeHeld(TDM_Model_BasicData_SystemProfile &profile, const ProfileSetting &s, int value, int &held)
{
    P::WriteInt(profile, s, value);
    held = value;
}

void writeHeld(TDM_Model_BasicData_SystemProfile &profile, const ProfileSetting &s, const QString &text, QString &held)
{
    P::WriteText(profile, s, text);
    held = P::ReadText(profile, s);
}

} // namespace

TDMBillPrint::TDMBillPrint(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, ReceiptPrinterPort &port, Host &host)
    : m_db(db), m_profile(profile), m_port(port), m_host(host)
{
    // These values stand in until LoadSettings runs. The assigner mark and the employee title have
    // no such start value and stay empty until then.
    m_footer = QString::fromUtf8(S::PrintSaleFooterText.defaultText);
    m_drawerCommand = QString::fromUtf8(S::OpenCashdrawerCommand.defaultText);
    for (const ProfileSetting *row : kVisibleRows)
        m_visible.insert(row->id, QByteArray(row->defaultText) == "1");
}

TDMBillPrint::~TDMBillPrint()
{
    // Destroying an instance that is not the published one must leave the published pointer alone.
    if (g_billPrint == this)
        g_billPrint = nullptr;
}

TDMBillPrint *TDMBillPrint::Instance()
{
    return g_billPrint;
}

void TDMBillPrint::SetInstance(TDMBillPrint *printing)
{
    g_billPrint = printing;
}

// ---- settings ----------------------------------------------------------------

void TDMBillPrint::LoadSettings()
{
    m_width = P::ReadReal(m_profile, S::SaleBill_Width);
    m_top = P::ReadReal(m_profile, S::SaleBill_TopMargin);
    m_bottom = P::ReadReal(m_profile, S::SaleBill_BottomMargin);
    m_left = P::ReadReal(m_profile, S::SaleBill_LeftMargin);
    m_right = P::ReadReal(m_profile, S::SaleBill_RightMargin);
    m_nullRow = P::ReadInt(m_profile, S::SaleBill_NullRow);
    m_format = P::ReadInt(m_profile, S::SaleBill_DefaultPrintFMT);
    m_assignerStr = P::ReadText(m_profile, S::PrintSaleAssignerStr);
    m_footer = P::ReadText(m_profile, S::PrintSaleFooterText);
    m_drawerCommand = P::ReadText(m_profile, S::OpenCashdrawerCommand);
    m_employeeTitle = P::ReadText(m_profile, S::PrintSaleEmployeeTitle);
    for (const ProfileSetting *row : kVisibleRows)
        m_visible.insert(row->id, P::ReadBool(m_profile, *row));

    const QString margins =
        m_host.GetRunParam(kSaveMoneyBillPageMargin, kSaveMoneyBillPageMarginDefault);
    const QStringList parts = margins.split(QLatin1Char(';'));
    // Each part falls back by itself: value(i) gives an empty text past the end of the list, which
    // fails to parse like any bad number. "0.5;x;1" becomes 0.5, 0.2, 1, 0.2, and parts after the
    // fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double v = parts.value(i).trimmed().toDouble(&ok);
        m_saveMoneyMargins[i] = ok ? v : 0.2;
    }
}

void TDMBillPrint::SetSaleBill_Width(double cm)
{
    writeHeld(m_profile, S::SaleBill_Width, cm, m_width);
}

void TDMBillPrint::SetSaleBill_TopMargin(double cm)
{
    writeHeld(m_profile, S::SaleBill_TopMargin, cm, m_top);
}

void TDMBillPrint::SetSaleBill_BottomMargin(double cm)
{
    writeHeld(m_profile, S::SaleBill_BottomMargin, cm, m_bottom);
}

void TDMBillPrint::SetSaleBill_LeftMargin(double cm)
{
    writeHeld(m_profile, S::SaleBill_LeftMargin, cm, m_left);
}

void TDMBillPrint::SetSaleBill_RightMargin(double cm)
{
    writeHeld(m_profile, S::SaleBill_RightMargin, cm, m_right);
}

void TDMBillPrint::SetSaleBill_NullRow(int rows)
{
    writeHeld(m_profile, S::SaleBill_NullRow, rows, m_nullRow);
}

void TDMBillPrint::SetSaleBill_DefaultPrintFMT(int format)
{
    // No choice made in the list stores the first 58 mm format.
    writeHeld(m_profile, S::SaleBill_DefaultPrintFMT, format < 0 ? int(Format58One) : format, m_format);
}

void TDMBillPrint::SetPrintSaleAssignerStr(const QString &text)
{
    writeHeld(m_profile, S::PrintSaleAssignerStr, text, m_assignerStr);
}

void TDMBillPrint::SetPrintSaleFooterText(const QString &text)
{
    writeHeld(m_profile, S::PrintSaleFooterText, text, m_footer);
}

void TDMBillPrint::SetOpenCashdrawerCommand(const QString &text)
{
    writeHeld(m_profile, S::OpenCashdrawerCommand, text, m_drawerCommand);
}

void TDMBillPrint::SetPrintSaleEmployeeTitle(const QString &text)
{
    writeHeld(m_profile, S::PrintSaleEmployeeTitle, text, m_employeeTitle);
}

bool TDMBillPrint::GetVisible(const ProfileSetting &s) const
{
    // A row outside the held switches answers with its declared default, not with what the profile
    // stores.
    return m_visible.value(s.id, QByteArray(s.defaultText) == "1");
}

void TDMBillPrint::SetVisible(const ProfileSetting &s, bool on)
{
    // Checked before the write, so a setting of another kind is neither stored nor added to the
    // held switches.
    if (!isVisibleRow(s))
        throw Exception(QStringLiteral("不是收银小票的显示设置：") + QString::fromLatin1(s.key));
    P::WriteBool(m_profile, s, on);
    m_visible.insert(s.id, on);
}

void TDMBillPrint::SaveSaveMoneyBillMargins()
{
    QStringList parts;
    // "%f" writes six decimals, so 0.2 is stored as 0.200000. Index order is kept, which
    // LoadSettings relies on when it splits the text.
    for (double m : m_saveMoneyMargins)
        parts << QString::asprintf("%f", m);
    m_host.SetRunParam(kSaveMoneyBillPageMargin, kSaveMoneyBillPageMarginDefault, parts.join(QLatin1Char(';')));
}

// ---- card-bill template events ----------------------------------------------

void TDMBillPrint::SetSaveMoneyBillEvents(ValueRequest value, DocumentEnd end)
{
    // Both halves are replaced together, so the end event of an earlier filler cannot run after
    // the values of a new one.
    m_saveMoneyValue = std::move(value);
    m_saveMoneyEnd = std::move(end);
}

void TDMBillPrint::SetWithdrawalEvents(ValueRequest value, DocumentEnd end)
{
    m_withdrawalValue = std::move(value);
    m_withdrawalEnd = std::move(end);
}

void TDMBillPrint::SetStockBillEvents(ValueRequest value, DocumentEnd end)
{
    m_stockValue = std::move(value);
    m_stockEnd = std::move(end);
}

// ---- cash drawer ---------------------------------------------------------------

QByteArray TDMBillPrint::CashDrawerBytes(const QString &command)
{
    // A command of blanks counts as empty and takes the default; otherwise only the outer blanks
    // are dropped.
    const QString text = command.trimmed().isEmpty() ? QString::fromUtf8(S::OpenCashdrawerCommand.defaultText) : command.trimmed();
    // A stray half pair or a letter that is no digit would pulse the drawer
    // with bytes nobody meant: refuse the whole command instead.
    if (text.size() % 2 != 0)
        throw Exception(QStringLiteral("打开钱箱出错!"));
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        // The even length checked above is what makes at(i + 1) valid in the last round.
        const int high = hexDigitValue(text.at(i).unicode());
        const int low = hexDigitValue(text.at(i + 1).unicode());
        if (high < 0 || low < 0)
            throw Exception(QStringLiteral("打开钱箱出错!"));
        // "1B" gives 1 * 16 + 11 = 27, and "70" gives 7 * 16 + 0 = 112.
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

void TDMBillPrint::OpenCashDrawer()
{
    try {
        // The command is converted completely before WriteRaw is called, so a malformed one sends
        // nothing to the printer.
        m_port.WriteRaw(CashDrawerBytes(m_drawerCommand));
    } catch (const std::exception &e) {
        // The cause goes to the log only; the caller gets the same fixed text whether the command
        // or the port failed.
        m_host.Log(QStringLiteral("打开钱箱出错!") + QString::fromUtf8(e.what()));
        throw Exception(QStringLiteral("打开钱箱出错!"));
    }
}

} // namespace quellix
