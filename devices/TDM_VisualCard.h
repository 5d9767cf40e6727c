#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quellix {

class DbConnection;
class IVisualCardDialogs;
class Rcpv11Library;
class SmjVisualCardControl;
class TDM_Model_BasicData_SystemProfile;
class TRCPV11_VCDL;
class TSMJVisualCard;

// One line of a card face's print format (a row of VisualCard_PrintFmt).
struct VisualCardPrintFmt
{
    qint64 id = 0;
    int category = 0;
    QString fieldName;
    QString displayLabel;
    QString value;
    int index = 0;
};

// The one way to the shop's visual-card printer: the machine's [VisualCard]
// settings, the printer object they choose, the card operations routed to it,
// the print formats of the card face and printing a settled bill on a card.
// The dialogs live in the forms library, which fills the dialog slots.
class TDM_VisualCard
{
public:
    // The printers' libraries may be null when the machine has none.
    TDM_VisualCard(QString configFile, DbConnection &db, TDM_Model_BasicData_SystemProfile &profile,
                   Rcpv11Library *rcpv11, SmjVisualCardControl *smj);
    ~TDM_VisualCard();
    TDM_VisualCard(const TDM_VisualCard &) = delete;
    TDM_VisualCard &operator=(const TDM_VisualCard &) = delete;

    // The run's instance that forms use (start-up publishes it).
    static TDM_VisualCard *Instance();
    static void SetInstance(TDM_VisualCard *visualCard);

    void Open();
    void SetDevice(int kind);
    int Device() const { return m_device; }
    bool DeviceUsable() const { return m_usable; }
    quint32 CommHandle() const { return m_commHandle; }
    void CheckDeviceUsable() const;

    int ComIndex() const { return m_comIndex; }
    void SetComIndex(int v);
    int BaudRate() const { return m_baudRate; }
    void SetBaudRate(int v);
    int ByteSize() const { return m_byteSize; }
    void SetByteSize(int v);
    int ParityIndex() const { return m_parityIndex; }
    void SetParityIndex(int v);
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int v);
    bool DsrCheck() const { return m_dsrCheck; }
    void SetDsrCheck(bool v);
    int PrintMode() const { return m_printMode; }
    void SetPrintMode(int v);
    int PrintOriginX() const { return m_originX; }
    void SetPrintOriginX(int v);
    int PrintOriginY() const { return m_originY; }
    void SetPrintOriginY(int v);
    int PrintRowHeight() const { return m_rowHeight; }
    void SetPrintRowHeight(int v);
    int TrackNO() const { return m_trackNo; }
    void SetTrackNO(int v);
    QString Printer() const { return m_printer; }
    void SetPrinter(const QString &v);
    QString FontName() const { return m_fontName; }
    void SetFontName(const QString &v);
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int v);
    bool UseRfidCard() const { return m_useRfidCard; }
    void SetUseRfidCard(bool v);
    bool PrintRowIfFieldNotValue() const;
    void SetPrintRowIfFieldNotValue(bool v);

    bool CardIn();
    bool CardOut();
    bool EraseCard();
    bool CleanHead();
    QString ReadCardNO();
    void ShowWriteCardNO();
    void ShowOptions(int kind);
    void ShowPrintFmtSetting(int category);
    QString ReadNumberFromDevice();
    // True when the number was written; a printer that did not write it
    // raises why (no card, no answer, its own status).
    bool WriteNumberToDevice(const QString &number);

    void PrintDefaultFormats();
    bool HasPrintFormats();
    void GetPrintFields(int category, bool excludeUsed, QStringList &list);
    void GetUsedPrintFields(int category, QStringList &list);
    int NextPrintIndex(int category);
    int MovePrintFmt(int index, int delta);
    // The format editor's rows: a category's lines in print order, one line,
    // saving one (a new line takes the category given and the next index when
    // it has none; answers the line's id) and deleting one.
    QList<VisualCardPrintFmt> PrintFmtRows(int category);
    std::optional<VisualCardPrintFmt> PrintFmtRow(qint64 id);
    qint64 SavePrintFmt(VisualCardPrintFmt row, int category);
    void DeletePrintFmt(qint64 id);

    // The printable fields of a settled sale bill, by field name.
    QList<QPair<QString, QString>> SaleBillValues(int billId);
    // The face lines of the bill under the category 1 formats.
    QStringList SaleBillLines(int billId);
    // Feeds a card, erases and prints the bill's lines, ejects it.
    void PrintSaleBill(int billId);

    // The dialogs of the device forms, handed over once by start-up.
    void SetDialogs(IVisualCardDialogs &dialogs) { m_dialogs = &dialogs; }
    IVisualCardDialogs *Dialogs() const { return m_dialogs; }

private:
    QString WriteFailureCause();
    IVisualCardDialogs *m_dialogs = nullptr;
    QString readText(const QString &key, const QString &defaultValue, bool emptyIsDefault);
    int readInt(const QString &key, int defaultValue);
    bool readBool(const QString &key, bool defaultValue);
    void write(const QString &key, const QString &value);

    QString m_configFile;
    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    Rcpv11Library *m_rcpv11Lib;
    SmjVisualCardControl *m_smjControl;
    std::unique_ptr<TSMJVisualCard> m_smj;
    std::unique_ptr<TRCPV11_VCDL> m_rcpv11;

    int m_device = 0;
    bool m_usable = false;
    quint32 m_commHandle = 0;
    int m_comIndex = 1;
    int m_baudRate = 9600;
    int m_byteSize = 8;
    int m_parityIndex = 1;
    int m_timeOut = 8000;
    bool m_dsrCheck = true;
    int m_printMode = 0;
    int m_originX = 8;
    int m_originY = 25;
    int m_rowHeight = 30;
    int m_trackNo = 1;
    QString m_printer = QStringLiteral("RDPrinter1.1");
    QString m_fontName = QStringLiteral("黑体");
    int m_fontSize = 10;
    bool m_useRfidCard = false;
};

} // namespace quellix
