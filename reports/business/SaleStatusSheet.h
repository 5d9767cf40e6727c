#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

namespace quellix {

class DbConnection;
class IBusinessDaySources;
class IBusinessSheetShop;
class ISMSClient;

// The business status of a date range in four grids of lines (cashier
// summary, front-desk takings, total income and expenses, members and shop
// expenses), the receipt-style text printed from them, the text sent to the
// owner and the lines the print leaves out. The takings come from the same
// totals the daily figures keep; the extra pay modes from those figures.
class SaleStatusSheet
{
public:
    // One line of a grid: a main line has a code, a sub-line none (its item
    // begins with four spaces, eight for a further-indented one).
    struct Line
    {
        int code = 0;
        QString type;
        QString item;
        bool hasValue = true;
        bool isCount = false;
        double value = 0;

        // "#0.00" for money, a whole number for counts, empty without value.
        QString ValueText() const;
        // The value as a figure: a count whole (a qlonglong), money a
        // double, null without value.
        QVariant Value() const;
        // A figure as Value gives it, shown as ValueText shows it.
        static QString TextOf(const QVariant &value);
    };
    using Grid = QList<Line>;

    struct Sheet
    {
        QDate first, last;
        Grid grids[4];
    };

    static constexpr int PrintRangeType = 200;

    SaleStatusSheet(DbConnection &db, IBusinessDaySources &sources, IBusinessSheetShop &shop);
    SaleStatusSheet(const SaleStatusSheet &) = delete;
    SaleStatusSheet &operator=(const SaleStatusSheet &) = delete;

    // Read when the sheet opens.
    void ReadNewAccountStyle();
    bool NewAccountStyle() const { return m_newStyle; }
    void SetNewAccountStyle(bool on) { m_newStyle = on; }

    Sheet Load(const QDate &first, const QDate &last);
    // B(n): the Business_Day figures of the range summed by number.
    QMap<int, double> DayFigures(const QDate &first, const QDate &last);

    // The keys (grid number x 1000 + code) of main lines left out of the print.
    QSet<int> UnprintedKeys();
    void SaveUnprintedKeys(const QSet<int> &keys);
    // The body of the receipt print.
    static QString PrintBody(const Sheet &sheet, const QSet<int> &unprinted);
    // "统计范围" of the print: both dates as "yy-MM-dd".
    static QString RangeText(const QDate &first, const QDate &last);
    // What the owner is sent: the shop, the period and every line of grid 3
    // whose value is a number other than 0.
    static QString SmsText(const QString &shopName, const QString &firstText, const QString &lastText, const Grid &grid3);
    // Sends the owner's SMS through the client after the dialog: the text to
    // show afterwards (none when nothing is to be said). The empty-text
    // question is the caller's, before this.
    static QString SendOwnerSms(ISMSClient &client, const QStringList &numbers, const QString &content);
    QString ShopName();
    QString BossMobile();

    static const QString GridCaptions[4];

private:
    DbConnection &m_db;
    IBusinessDaySources &m_sources;
    IBusinessSheetShop &m_shop;
    bool m_newStyle = false;
};

} // namespace quellix
