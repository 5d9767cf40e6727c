#pragma once

#include "staff/AttendanceStore.h"

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QProgressBar;
class QTableWidget;
class QWidget;

namespace quellix {

class Tdm_DAO;

// The day grids of the attendance screens: a cell's text carries its marks
// ("\r" and "\n") as the data layer writes them, and is shown here without
// them, coloured by what they mean.
class AttendanceGrid
{
public:
    enum class Marks {
        GreyDefault,      // "\r" first: a value taken from defaults, in grey
        GreyDefaultRest,  // the same, and "\n" first: a rest day, on green
        SheetOutcome,     // "\r" anywhere: deducted, in red; "\n" anywhere: not scheduled, on green
    };

    AttendanceGrid() = delete;

    static QTableWidget *Make(QWidget *parent);
    // Sets the cell's text and colours; the cell is created when missing.
    static void SetCell(QTableWidget *grid, int row, int column, const QString &marked, Marks marks);
    // Two-line or three-line column titles ("dd|周|班次" becomes three lines).
    static QString Title(const QString &piped);
    // A class-day column's title: day of the month, weekday and class.
    static QString DayTitle(const QDate &date, const QString &className);

    // The job filter ("00000:全部" and the jobs) and the class filter
    // ("00:全部班次" and the classes, the first class chosen when any).
    static void FillFilters(Tdm_DAO &dao, QComboBox *jobs, QComboBox *classes);
    // Rows of employees (code and name on the button face, then `blank`
    // such columns) under the titles; the other columns are left empty.
    static void ShowEmployees(QTableWidget *grid, const QList<AttendanceStore::Employee> &employees,
                              const QStringList &titles, int blank, int classWidth);
    // The "初始化进度" panel shown while many columns are made.
    static QWidget *MakeProgressPanel(QWidget *parent, QProgressBar *&bar);
    // ShowEmployees, then `paint` over the rows, with the grid frozen and the
    // progress panel (from MakeProgressPanel) shown meanwhile.
    static void ShowEmployeesInProgress(QWidget *panel, QProgressBar *bar, QTableWidget *grid,
                                        const QList<AttendanceStore::Employee> &employees, const QStringList &titles,
                                        int blank, int classWidth, const std::function<void()> &paint);
    // The employees of that job, in their order; all of them for job 0.
    static QList<AttendanceStore::Employee> OfJob(const QList<AttendanceStore::Employee> &employees, int jobId);
};

} // namespace quellix
