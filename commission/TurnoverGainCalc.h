#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

namespace quellix {

class DbConnection;
class IDaoCommon;
class Tdm_DAO;
struct DbSettings;

// The monthly turnover-band commission of one employee, per item (or
// statistics) category and customer quadrant, with the line-by-line details
// of the last calculation. The wage sheet and the commission windows share
// it. A calculation reads only settled, not voided bills of the month.
class TurnoverGainCalc
{
public:
    // How the turnover is grouped and the bands applied (employee settings
    // 116, 108, 107, 112, 109 with 118, 123).
    struct Options
    {
        int calcMode = 1;          // 1 compatibility, 2 all lines, 3 services and products, 4 per category
        int sectionMode = 0;       // 0 the whole turnover in one band, 1 band by band
        bool distSpecify = false;  // designated customers apart
        bool distBillKind = false; // card bills apart
        bool distTurnoverMode = false;
        bool cardTurnover = false; // card operations count as turnover
    };
    // One customer quadrant: 1 non-card walk-in, 2 non-card designated, 3
    // card walk-in, 4 card designated.
    struct Quadrant
    {
        int guestCount = 0;
        double turnover = 0;
        double guestGain = 0; // by customer-count bands
        double gain = 0;      // by money bands
    };
    struct CategoryRow
    {
        int id = 0;
        QString code;
        QString name;
        int parentId = 0; // 3 services, 4 products, 100 statistics categories
        std::array<Quadrant, 4> quadrants{};
        int GuestCount() const;
        double TotalMoney() const;
        double GuestGain() const;
        double TurnoverGain() const;
        double GainTotal() const { return TurnoverGain() + GuestGain(); }
    };
    // One sale line or card-operation commission row as priced.
    struct DetailLine
    {
        int id = 0;
        int type = 1;     // 1 sale line, 2 card operation
        int detailId = 0; // the employee's sale line, or the card commission row
        QString billCode;
        QString addCode;
        QDate billDate;
        QString itemName;
        QString itemCateName;
        QString itemOperateName;
        int itemCate = 0;
        int itemType = 0; // 0 service, 1 product
        qint64 billKey = 0; // the bill, or the card operation: one customer
        QVariant afterDiscountMoney;
        double turnover = 0;
        bool specify = false;
        int billKind = 1;
        QVariant gainRate, gainValue, costRate, gainMoney;
        QVariant gainRate2, gainValue2, costRate2, gainMoney2;
        bool MemberBill() const { return billKind == 2; }
        double GainTotal() const { return gainMoney.toDouble() + gainMoney2.toDouble(); }
    };
    struct Result
    {
        std::vector<CategoryRow> categories;
        std::vector<DetailLine> details; // modes 2-4, in calculation order
    };
    // Called after each quadrant: (done, total).
    using Progress = std::function<void(int done, int total)>;

    explicit TurnoverGainCalc(Tdm_DAO &dao);

    // [start, start + 1 month) of a "yyyy-MM" month from its first day.
    static QDateTime MonthStart(const QString &month, int firstDay);
    static QDateTime MonthEnd(const QString &month, int firstDay) { return MonthStart(month, firstDay).addMonths(1); }
    // "2026-03 月(15日为月首日)".
    static QString PeriodText(const QString &month, int firstDay);
    // The month of `now` when the list has it, else the list's last month.
    static QString DefaultMonth(const QStringList &months, const QDateTime &now, int firstDay);

    bool HasStatisticsCategories();
    // The categories of the window's list: the active statistics categories,
    // else the active service (parent 3) and product (4) categories; an
    // employee above 0 limits them to those of the employee's month.
    std::vector<CategoryRow> Categories(int employeeId, const QDateTime &start, const QDateTime &end,
                                        bool cardTurnover);
    // Computes every category of the employee's month, quadrant by quadrant.
    Result Calculate(int employeeId, const QDateTime &start, const QDateTime &end, const Options &options,
                     const Progress &progress = {});
    // The same on a connection of the calling thread: a worker never shares
    // the connection another thread is using. The rows it prices live on
    // that connection only, so two calculations never mix.
    // The bills, days, items and operations of the lines, read when the
    // list is shown.
    void FillDetailTexts(std::vector<DetailLine> &lines);
    static Result CalculateOnOwnConnection(const DbSettings &settings, IDaoCommon &common, int employeeId,
                                           const QDateTime &start, const QDateTime &end, const Options &options,
                                           const Progress &progress = {});

    // The quadrants (0-based) the switches tell apart, with the designation
    // (0 any, 1 walk-in, 2 designated) and bill kind (0 any, 1, 2) of each.
    struct QuadrantFilter
    {
        int index;
        int specify;
        int billKind;
    };
    static std::vector<QuadrantFilter> QuadrantsOf(bool distSpecify, bool distBillKind);

private:
    std::vector<CategoryRow> categories(int employeeId, const QDateTime &start, const QDateTime &end,
                                        bool cardTurnover, bool byStatistics);
    // Sums the priced lines into every category's quadrants: customers are
    // the distinct bills of the matching lines.
    void sumDetails(Result &result, bool byStatistics, const std::vector<QuadrantFilter> &quadrants);

    Tdm_DAO &m_dao;
};

} // namespace quellix
