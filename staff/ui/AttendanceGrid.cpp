#include "AttendanceGrid.h"

#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

namespace quellix {

QTableWidget *AttendanceGrid::Make(QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return grid;
}

void AttendanceGrid::SetCell(QTableWidget *grid, int row, int column, const QString &marked, Marks marks)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, column, item);
    }
    QString shown = marked;
    shown.remove(QLatin1Char('\r'));
    shown.remove(QLatin1Char('\n'));
    item->setText(shown);
    QBrush fore;
    QBrush back;
    if (marks == Marks::SheetOutcome) {
        if (marked.contains(QLatin1Char('\r')))
            fore = QColor(Qt::red);
        if (marked.contains(QLatin1Char('\n')))
            back = QColor(0xC0, 0xDC, 0xC0);
    } else {
        if (marked.startsWith(QLatin1Char('\r')))
            fore = QColor(0xAA, 0xAA, 0xAA);
        if (marks == Marks::GreyDefaultRest && marked.startsWith(QLatin1Char('\n')))
            back = QColor(0xC0, 0xDC, 0xC0);
    }
    item->setForeground(fore);
    item->setBackground(back);
}

QString AttendanceGrid::Title(const QString &piped)
{
    QString title = piped;
    return title.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

QString AttendanceGrid::DayTitle(const QDate &date, const QString &className)
{
    static const char *const weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    return Title(date.toString(QStringLiteral("dd")) + QLatin1Char('|') + QString::fromUtf8(weekdays[date.dayOfWeek() - 1])
                 + QLatin1Char('|') + className);
}

void AttendanceGrid::FillFilters(Tdm_DAO &dao, QComboBox *jobs, QComboBox *classes)
{
    PickList jobList;
    dao.GetJobList(jobList);
    jobs->addItem(QStringLiteral("00000:全部"), 0);
    for (int i = 0; i < jobList.count(); ++i)
        jobs->addItem(jobList.text(i), jobList.id(i));
    PickList classList;
    dao.GetAttendanceClassList(classList);
    classes->addItem(QStringLiteral("00:全部班次"), 0);
    for (int i = 0; i < classList.count(); ++i)
        classes->addItem(classList.text(i), classList.id(i));
    classes->setCurrentIndex(classList.isEmpty() ? 0 : 1);
}

void AttendanceGrid::ShowEmployees(QTableWidget *grid, const QList<AttendanceStore::Employee> &employees,
                                   const QStringList &titles, int blank, int classWidth)
{
    grid->clear();
    grid->setColumnCount(int(titles.size()));
    grid->setRowCount(int(employees.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 70);
    for (int col = 2; col < titles.size(); ++col)
        grid->setColumnWidth(col, classWidth);
    const QColor face = grid->palette().color(QPalette::Button);
    for (int r = 0; r < employees.size(); ++r) {
        auto *code = new QTableWidgetItem(employees.at(r).code);
        code->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        code->setBackground(face);
        auto *name = new QTableWidgetItem(employees.at(r).name);
        name->setBackground(face);
        grid->setItem(r, 0, code);
        grid->setItem(r, 1, name);
        for (int b = 0; b < blank; ++b) {
            auto *empty = new QTableWidgetItem;
            empty->setBackground(face);
            grid->setItem(r, 2 + b, empty);
        }
    }
}

QWidget *AttendanceGrid::MakeProgressPanel(QWidget *parent, QProgressBar *&bar)
{
    auto *panel = new QWidget(parent);
    bar = new QProgressBar(panel);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("初始化进度"), panel));
    layout->addWidget(bar, 1);
    panel->hide();
    return panel;
}

void AttendanceGrid::ShowEmployeesInProgress(QWidget *panel, QProgressBar *bar, QTableWidget *grid,
                                             const QList<AttendanceStore::Employee> &employees,
                                             const QStringList &titles, int blank, int classWidth,
                                             const std::function<void()> &paint)
{
    panel->show();
    bar->setRange(0, int(titles.size()));
    bar->setValue(0);
    grid->setUpdatesEnabled(false);
    ShowEmployees(grid, employees, titles, blank, classWidth);
    bar->setValue(int(titles.size()));
    paint();
    grid->setUpdatesEnabled(true);
    panel->hide();
}

QList<AttendanceStore::Employee> AttendanceGrid::OfJob(const QList<AttendanceStore::Employee> &employees, int jobId)
{
    QList<AttendanceStore::Employee> shown;
    for (const AttendanceStore::Employee &e : employees)
        if (jobId == 0 || e.jobId == jobId)
            shown << e;
    return shown;
}

} // namespace quellix
