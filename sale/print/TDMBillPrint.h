#pragma once

#include "core/common/ICardBillPrinting.h"
#include "core/sys/ProfileSetting.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QPagedPaintDevice;

namespace quellix {

class DbConnection;
class ReceiptPrinterPort;
class TDM_Model_BasicData_SystemProfile;

// The shop's printing service: the receipt settings held in memory, the
// receipt formats and the data they read, the card bills whose values come
// from the member layer, and the cash drawer behind the receipt printer.
// One instance lives for the whole run; it paints with QtGui only and shows
// nothing itself: its failures are exceptions the forms show.
class TDMBillPrint : public ICardBillPrinting
{
public:
    // What printing takes from the rest of the program: the run parameters
    // (the deposit bill's margins), the log and the general name of a pay
    // mode (the extra modes' own names). Start-up answers from the common
    // and system modules; tests give their own.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual QString GetRunParam(const QString &name, const QString &defaultValue) = 0;
        virtual void SetRunParam(const QString &name, const QString &defaultValue, const QString &value) = 0;
        virtual void Log(const QString &text) = 0;
        virtual QString PayModeName(int payMode) = 0;
    };

    // A card-bill template asks its filler for each variable by name and
    // tells it when the document is done.
    using ValueRequest = ICardBillPrinting::ValueRequest;
    using DocumentEnd = ICardBillPrinting::DocumentEnd;

    // The receipt formats of row 507.
    enum ReceiptFormat { OldFormat = 0, Format58One = 1, Format60 = 2, Format58Two = 3, Format80 = 4 };

    // What a sale receipt reads: "收银单主表" (one row), "收银单明细表" (the
    // lines of the bill and its merged bills), "会员卡剩余次数" and the
    // serving employees by line id.
    struct SaleReceiptData
    {
        QVariantMap bill;
        QList<QVariantMap> lines;
        QList<QVariantMap> timeRests;
        QList<QVariantMap> employees;   // intID, vhrEmployeeName, bitIsAssigner
    };

    TDMBillPrint(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, ReceiptPrinterPort &port, Host &host);
    ~TDMBillPrint();
    TDMBillPrint(const TDMBillPrint &) = delete;
    TDMBillPrint &operator=(const TDMBillPrint &) = delete;

    // The run's instance that forms use (start-up publishes it).
    static TDMBillPrint *Instance();
    static void SetInstance(TDMBillPrint *printing);

    // ---- settings ---------------------------------------------------------
    // Rows 501-523 and the deposit bill's margins, once at start-up.
    void LoadSettings();
    double GetSaleBill_Width() const { return m_width; }
    void SetSaleBill_Width(double cm);
    double GetSaleBill_TopMargin() const { return m_top; }
    void SetSaleBill_TopMargin(double cm);
    double GetSaleBill_BottomMargin() const { return m_bottom; }
    void SetSaleBill_BottomMargin(double cm);
    double GetSaleBill_LeftMargin() const { return m_left; }
    void SetSaleBill_LeftMargin(double cm);
    double GetSaleBill_RightMargin() const { return m_right; }
    void SetSaleBill_RightMargin(double cm);
    int GetSaleBill_NullRow() const { return m_nullRow; }
    void SetSaleBill_NullRow(int rows);
    int GetSaleBill_DefaultPrintFMT() const { return m_format; }
    void SetSaleBill_DefaultPrintFMT(int format);
    QString GetPrintSaleAssignerStr() const { return m_assignerStr; }
    void SetPrintSaleAssignerStr(const QString &text);
    QString GetPrintSaleFooterText() const { return m_footer; }
    void SetPrintSaleFooterText(const QString &text);
    QString GetOpenCashdrawerCommand() const { return m_drawerCommand; }
    void SetOpenCashdrawerCommand(const QString &text);
    QString GetPrintSaleEmployeeTitle() const { return m_employeeTitle; }
    void SetPrintSaleEmployeeTitle(const QString &text);
    // The switches 512 and 514-523, by their declared row.
    bool GetVisible(const ProfileSetting &s) const;
    void SetVisible(const ProfileSetting &s, bool on);

    // The deposit bill's margins (cm): set in memory, written as a whole.
    double SaveMoneyBillMargin(int index) const { return m_saveMoneyMargins[index]; }   // 0 left, 1 right, 2 top, 3 bottom
    void SetSaveMoneyBillMargin1(double cm) { m_saveMoneyMargins[0] = cm; }
    void SetSaveMoneyBillMargin2(double cm) { m_saveMoneyMargins[1] = cm; }
    void SetSaveMoneyBillMargin3(double cm) { m_saveMoneyMargins[2] = cm; }
    void SetSaveMoneyBillMargin4(double cm) { m_saveMoneyMargins[3] = cm; }
    void SaveSaveMoneyBillMargins();

    // ---- card-bill template events ----------------------------------------
    // The member layer fills the deposit and withdrawal bills, the stock data
    // module its stock bills; an empty pair clears the registration.
    void SetSaveMoneyBillEvents(ValueRequest value, DocumentEnd end) override;
    void SetWithdrawalEvents(ValueRequest value, DocumentEnd end) override;
    void SetStockBillEvents(ValueRequest value, DocumentEnd end);

    // ---- cash drawer --------------------------------------------------------
    // Every two characters of the command are one hexadecimal byte; an empty
    // command is the default pulse 1B 70 00 41 FF.
    static QByteArray CashDrawerBytes(const QString &command);
    // Sends row 510 through the receipt printer; raises "打开钱箱出错!".
    void OpenCashDrawer();

    // ---- sale receipt -------------------------------------------------------
    // The cashier's prompts around printing.
    static QString AfterSettlePrompt() { return QStringLiteral("结算成功！是否打印小票？"); }
    static QString AfterSettleCaption() { return QStringLiteral("打印小票"); }
    // After settling (row 208): 0 ask, 1 print at once, other values none.
    int AfterSettlePrintMode() const;
    // Empty when the bill may be printed, else the text to show (an open bill
    // while row 216 is off, a bill that does not exist).
    QString SaleReceiptRefusal(int billId) const;
    SaleReceiptData LoadSaleReceipt(int billId) const;
    // Paints the receipt of the bill in the format of row 507, one page per
    // copy, on a printer or a PDF writer (also a print preview's printer).
    void RenderSaleReceipt(int billId, QPagedPaintDevice &device, int copies = 1) const;
    // On the default printer, row 229 copies; raises "打印机有问题：" + cause.
    void PrintSaleReceipt(int billId) const;
    void PrintSaleReceiptToPdf(int billId, const QString &fileName) const;

    // ---- card bills ---------------------------------------------------------
    // The member layer has opened the bill's row first; the values come from
    // its registered request and its end event closes it. On the default
    // printer, or on the given device.
    void PrintSaveMoneyBill(QPagedPaintDevice *device = nullptr) const override;
    void PrintWithdrawalBill(QPagedPaintDevice *device = nullptr) const override;

    // ---- stock bills --------------------------------------------------------
    // One Material_Bill row and its lines on a stock-bill template of
    // ReceiptTemplates::StockBillNames(); the names the data sets do not hold
    // are asked of the stock data module's filler.
    void PrintStockBill(const QString &templateName, int billId, QPagedPaintDevice *device = nullptr) const;

private:
    // On the device, or on the default printer when it is null.
    void PaintSaleReceipt(int billId, QPagedPaintDevice *device, int copies) const;

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    ReceiptPrinterPort &m_port;
    Host &m_host;

    double m_width = 5.6, m_top = 0.2, m_bottom = 0.2, m_left = 0.2, m_right = 0.2;
    int m_nullRow = 0;
    int m_format = 1;
    QString m_assignerStr, m_footer, m_drawerCommand, m_employeeTitle;
    QHash<int, bool> m_visible;
    double m_saveMoneyMargins[4] = {0.2, 0.2, 0.2, 0.2};

    ValueRequest m_saveMoneyValue, m_withdrawalValue, m_stockValue;
    DocumentEnd m_saveMoneyEnd, m_withdrawalEnd, m_stockEnd;
};

} // namespace quellix
