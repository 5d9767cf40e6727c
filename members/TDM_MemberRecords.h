#pragma once

#include "core/data/MemTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quellix {

class DbConnection;

// The records around a customer that live in the local database: the
// weight-loss sheet, the serving employees a consumption log picks from and
// the settled sale lines of a card or a customer. The member services hold
// everything else.
class TDM_MemberRecords
{
public:
    explicit TDM_MemberRecords(DbConnection &db);
    TDM_MemberRecords(const TDM_MemberRecords &) = delete;
    TDM_MemberRecords &operator=(const TDM_MemberRecords &) = delete;

    // The names of the employees still at work, by code.
    QStringList ActiveEmployeeNames();

    // ---- weight-loss sheet ---------------------------------------------------
    // The numeric columns of the sheet, in the order of its form.
    static QStringList WeightLossNumberFields();
    static QStringList WeightLossTextFields();
    // The member's sheet into the table (its columns), put into editing: the
    // stored row, or a new empty one when the member has none.
    void OpenWeightLoss(int memberId, MemTable &sheet);
    // Writes the current row of the sheet (a new one when it has no intID);
    // an empty intMemberID takes the member id. Answers the row's intID.
    int SaveWeightLoss(int memberId, MemTable &sheet);
    void DeleteWeightLoss(int memberId);

    // ---- consumption history -------------------------------------------------
    struct SaleLogFilter
    {
        bool byCard = false;
        QString cardNo;
        bool byName = false;
        QString name;
        bool byItem = false;
        int itemId = 0;
        QString itemName;
        bool byDate = false;
        QDate start, end;
    };
    // The text that says what was asked: "卡号等于...;顾客等于...;" in the
    // order card, customer, item, dates.
    static QString SaleLogConditionText(const SaleLogFilter &filter);
    // The history's columns, in the order the grid shows them.
    static QList<MemField> SaleLogFields();
    // The settled, not voided sale lines matching the ticked conditions into
    // the table (columns 会员卡号 ... 项目备注), newest first within a card.
    void LoadSaleLog(const SaleLogFilter &filter, MemTable &lines);

private:
    DbConnection &m_db;
};

} // namespace quellix
