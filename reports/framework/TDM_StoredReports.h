#pragma once

#include "core/data/SheetRows.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quellix {

class DbConnection;
class IReportContext;

// One report of a function's report list.
struct StoredReportItem
{
    int id = 0;
    QString name;
    QString title;
    QString creator;
    QString createDate;
    QString modifier;
    QString modifyDate;
    QString describe;
};

// One condition of a report: the token its statement holds, the caption the
// user reads, the kind of value ("date", "datetime", "varchar", "int"), the
// value last entered and the statement of its pick list.
struct ReportParam
{
    int id = 0;
    QString token;
    QString caption;
    QString dataType;
    QString value;
    QString initSql;
};

// One result column as the report lays it out.
struct ReportColumn
{
    int colIndex = 0;
    bool visible = true;
    QString title;
    int width = 0;
    int alignment = 0;        // 0 left, 1 right, 2 centre
    int titleAlignment = 0;
    QString format;           // a number or date pattern; empty for none
};

// A font of the report's grid; an empty member keeps the grid's own.
struct ReportFont
{
    QString name;
    std::optional<int> size;
    std::optional<int> color;     // 0x00BBGGRR
    std::optional<int> charSet;
    std::optional<QString> style; // letters b, i, u, s
};

// The grid layout of a report; an empty member keeps the grid's default.
struct ReportLayout
{
    std::optional<int> titleRowHeight;
    std::optional<int> titleColor;
    std::optional<int> rowHeight;
    std::optional<int> gridColor;
    std::optional<bool> autoFitWidth;
    std::optional<bool> multiTitle;
    ReportFont titleFont;
    ReportFont rowFont;
};

// A report's statement ready to run: the stored text with every condition
// token turned into a bound value, and the conditions as the sheet shows
// them.
struct ReportStatement
{
    QString sql;
    QVariantList values;
    QString conditionText;
};

// The reports kept in the database: the list of a function's reports, a
// report's conditions (with the values the user entered last), its layout,
// and the run of its statement. A report's conditions are bound as values
// of their kind, never pasted into its text, and a stored statement runs
// only when it is one statement that reads.
class TDM_StoredReports
{
public:
    TDM_StoredReports(DbConnection &db, IReportContext &context);

    // The caption of the function's list: its right's name.
    QString FunctionCaption(int functionId);
    // The reports of a function in key order; raises "没有操作权限"
    // without the right. A report whose creator or modifier is no user is
    // left out.
    QList<StoredReportItem> LoadReports(int functionId);
    QString ReportSql(int reportId);
    ReportLayout Layout(int reportId);
    QList<ReportColumn> Columns(int reportId);

    // The report's conditions as the condition dialog shows them: dates set
    // to the business date, date-times to the business date at the time
    // they held, each change written back at once.
    QList<ReportParam> LoadParams(int reportId);
    void SaveParamValue(int paramId, const QString &value);
    // The values of a pick list's column FvName; its statement must read
    // only, like a report's.
    QStringList PickList(const QString &initSql);

    // Whether the condition dialog is offered: the statement holds a "["
    // and the report has conditions.
    bool HasParams(int reportId, const QString &sql);
    static bool HasParams(const QString &sql, const QList<ReportParam> &params);

    // Binds the conditions into the statement. False (and nothing changed)
    // when a value is empty; raises the system's text for a value that is
    // not of its kind.
    static bool Bind(const QString &sql, const QList<ReportParam> &params, ReportStatement &out);
    // The statement of a report without conditions.
    static ReportStatement Unbound(const QString &sql);

    // Runs the statement with the connection made read-only meanwhile;
    // raises the database's text on failure and "报表只能是一条查询语句"
    // for anything but one statement that reads.
    SheetRows Run(const ReportStatement &statement);
    // Refuses (with the text above) a text that is not one select.
    static void CheckOneSelect(const QString &sql);

private:
    SheetRows runReadOnly(const QString &sql, const QVariantList &values);

    DbConnection &m_db;
    IReportContext &m_context;
};

} // namespace quellix
