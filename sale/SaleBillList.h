#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace quellix {

class DbConnection;
class MemTable;

// The bills listed beside the cashier: found by fill date and state, or by
// part of an additional number, or by a hand tag; never a bill merged into
// another, which its parent lists. Every condition is bound,
// so what the operator types is only ever compared, never run.
class SaleBillList
{
public:
    // Settlement state when "结算" is ticked.
    enum State { Open = 0, Settled = 1, All = 2 };

    struct Filter
    {
        enum Kind { DateState, AddCode, RotateCard };
        Kind kind = DateState;
        QDate from;
        QDate to;
        bool byState = true;   // "结算" ticked
        State state = Open;
        bool voided = false;   // "作废" ticked
        QString text;          // the additional number or hand tag searched
    };

    explicit SaleBillList(DbConnection &db);

    // Replaces `rows` with the matching bills, ordered by additional number
    // and bill number.
    void Load(const Filter &filter, MemTable &rows);
    int Count(const Filter &filter);

    static QString WhereOf(const Filter &filter, QVariantList &values);

    // The statements Load and Count run for `filter`, with their values:
    // one place builds them, so what is planned and counted elsewhere is
    // what the cashier's list runs.
    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    static Statement LoadStatement(const Filter &filter);
    static Statement CountStatement(const Filter &filter);

private:
    DbConnection &m_db;
};

} // namespace quellix
