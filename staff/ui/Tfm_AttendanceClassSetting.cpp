/*
 * Edits shift classes on the left and, in work-day mode, marks per class and day on the right.
 * Classes go from the store into m_classes and on to the grid and entry fields; m_edited holds the
 * class behind those fields, and saving passes through the store and reloads. m_editing marks an
 * open entry and m_workDayMode the setting of days; refreshButtons turns both, with m_readOnly,
 * into enabled widgets. m_filling silences row signals while grids are rebuilt. Month rows and
 * class columns map by index to m_months and m_classes.
 */
#include "Tfm_AttendanceClassSetting.h"
#include "staff/IStaffSystem.h"

#include "staff/StaffStores.h"
#include "AttendanceGrid.h"
#include "core/gui/MessageService.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"
#include "core/widgets/FrozenColumns.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Monday comes first, to match QDate::dayOfWeek, which counts Monday as 1 and Sunday as 7.
const char *const kClassWeekdays[] = {"一", "二", "三", "四", "五", "六", "日"};

// A Wednesday gives 3 and so index 2, "三". The date has to be valid: an invalid one gives day 0
// and an index of -1.
QString classWeekText(const QDate &d) { return QString::fromUtf8(kClassWeekdays[d.dayOfWeek() - 1]); }

} // namespace

Tfm_AttendanceClassSetting::Tfm_AttendanceClassSetting(const StaffServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("考勤班次定制"));
    resize(980, 600);
    m_store = services.stores->Attendance(*services.dao);

    DBGridEh_ClassSet = AttendanceGrid::Make(this);
    DBGridEh_ClassSet->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_ClassSet->setColumnCount(7);
    DBGridEh_ClassSet->setHorizontalHeaderLabels({QStringLiteral("班次编号"), QStringLiteral("班次名称"),
                                                  AttendanceGrid::Title(QStringLiteral("考勤时段|开始")),
                                                  AttendanceGrid::Title(QStringLiteral("考勤时段|结束")),
                                                  AttendanceGrid::Title(QStringLiteral("休息|周六")),
                                                  AttendanceGrid::Title(QStringLiteral("休息|周日")),
                                                  QStringLiteral("缺省班次")});
    DBGridEh_ClassSet->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c : {0, 2, 3, 4, 5, 6})
        DBGridEh_ClassSet->setColumnWidth(c, 64);

    m_code = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_name->setMaxLength(20);
    m_start = new QLineEdit(this);
    m_end = new QLineEdit(this);
    m_start->setPlaceholderText(QStringLiteral("HH:mm"));
    m_end->setPlaceholderText(QStringLiteral("HH:mm"));
    m_restSaturday = new QCheckBox(QStringLiteral("周六休息"), this);
    m_restSunday = new QCheckBox(QStringLiteral("周日休息"), this);
    auto *editor = new QGridLayout;
    editor->addWidget(new QLabel(QStringLiteral("班次编号"), this), 0, 0);
    editor->addWidget(m_code, 0, 1);
    editor->addWidget(new QLabel(QStringLiteral("班次名称"), this), 0, 2);
    editor->addWidget(m_name, 0, 3);
    editor->addWidget(new QLabel(QStringLiteral("开始"), this), 1, 0);
    editor->addWidget(m_start, 1, 1);
    editor->addWidget(new QLabel(QStringLiteral("结束"), this), 1, 2);
    editor->addWidget(m_end, 1, 3);
    editor->addWidget(m_restSaturday, 2, 1);
    editor->addWidget(m_restSunday, 2, 3);

    Btn_ClassAppend = new QPushButton(QStringLiteral("增加班次"), this);
    Btn_ClassDelete = new QPushButton(QStringLiteral("删除班次"), this);
    Btn_ClassPost = new QPushButton(QStringLiteral("保存记录"), this);
    Btn_ClassCancel = new QPushButton(QStringLiteral("取消操作"), this);
    Btn_ClassDefault = new QPushButton(QStringLiteral("设置缺省"), this);
    Btn_SetWoekDay = new QPushButton(QStringLiteral("出勤设置"), this);
    Btn_MonthAppend = new QPushButton(QStringLiteral("添加下月份"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Btn_ClassAppend, Btn_ClassDelete, Btn_ClassPost, Btn_ClassCancel, Btn_ClassDefault})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Btn_SetWoekDay);
    StatusBar_ClassSet = new QLabel(this);

    auto *left = new QVBoxLayout;
    left->addWidget(DBGridEh_ClassSet, 1);
    left->addLayout(editor);
    left->addLayout(buttons);
    left->addWidget(StatusBar_ClassSet);

    DBGridEh_Month = AttendanceGrid::Make(this);
    DBGridEh_Month->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_Month->setColumnCount(2);
    DBGridEh_Month->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("考勤月份")});
    DBGridEh_Month->setColumnWidth(0, 40);
    DBGridEh_Month->setFixedWidth(150);
    DBGridEh_MonthDays = AttendanceGrid::Make(this);
    DBGridEh_MonthDays->installEventFilter(this);

    auto *legend = new QLabel(this);
    legend->setTextFormat(Qt::RichText);
    legend->setWordWrap(true);
    legend->setText(QStringLiteral("<span style='color:red'>“√”表示出勤，“○”表示休息。鼠标双击单元格<br>"
                                   "可以切换“出勤”或“休息”的状态。<br>“</span><span style='color:#AAAAAA'>灰色</span>"
                                   "<span style='color:red'>”的数据是由班次属性确定的数据。<br>"
                                   "在单元格上按“Delete”键可以恢复为班次缺省数据。</span>"));
    auto *monthSide = new QVBoxLayout;
    monthSide->addWidget(DBGridEh_Month, 1);
    monthSide->addWidget(Btn_MonthAppend);
    auto *days = new QHBoxLayout;
    days->addLayout(monthSide);
    days->addWidget(DBGridEh_MonthDays, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(days, 1);
    right->addWidget(legend);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 5);
    layout->addLayout(right, 4);

    // Wraps a click so that its work runs inside HandlerGuard; the inner lambda keeps its own
    // copy, as the std::function passed in ends with the connect statement.
    auto guarded = [](const std::function<void()> &work) { return [work] { HandlerGuard::Run(nullptr, work); }; };
    connect(Btn_ClassAppend, &QPushButton::clicked, this, guarded([this] { Btn_ClassAppendClick(); }));
    connect(Btn_ClassDelete, &QPushButton::clicked, this, guarded([this] { Btn_ClassDeleteClick(); }));
    connect(Btn_ClassPost, &QPushButton::clicked, this, guarded([this] { Btn_ClassPostClick(); }));
    connect(Btn_ClassCancel, &QPushButton::clicked, this, guarded([this] { Btn_ClassCancelClick(); }));
    connect(Btn_ClassDefault, &QPushButton::clicked, this, guarded([this] { Btn_ClassDefaultClick(); }));
    connect(Btn_SetWoekDay, &QPushButton::clicked, this, guarded([this] { Btn_SetWoekDayClick(); }));
    connect(Btn_MonthAppend, &QPushButton::clicked, this, guarded([this] { Btn_MonthAppendClick(); }));
    // Only a change of row counts: moving between cells of one row keeps an open entry, while
    // another row drops it unsaved and shows the new class.
    connect(DBGridEh_ClassSet, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (m_filling || row == previous)
            return;
        if (m_editing)
            setEditing(false);
        showCurrentClass();
    });
    connect(DBGridEh_Month, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (!m_filling && row != previous)
            showMonthDays();
    });
    connect(DBGridEh_MonthDays, &QTableWidget::cellClicked, this, [this](int row, int column) { DayCellClick(row, column); });
    connect(DBGridEh_MonthDays, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        DayCellClick(row, column);
        HandlerGuard::Run(nullptr, [this] { DayCellDblClick(); });
    });
    // textEdited comes from the user's typing and not from setText, so showCurrentClass can fill
    // the fields without opening an entry. The boxes below use clicked for the same reason, as
    // setChecked does not emit it.
    for (QLineEdit *e : {m_code, m_name, m_start, m_end})
        connect(e, &QLineEdit::textEdited, this, [this] { setEditing(true); });
    for (QCheckBox *b : {m_restSaturday, m_restSunday})
        connect(b, &QCheckBox::clicked, this, [this] { setEditing(true); });
}

Tfm_AttendanceClassSetting::~Tfm_AttendanceClassSetting() = default;

// Matches the caption as it stands now: in work-day mode Btn_SetWoekDay reads "退出设置" and is not
// found as "出勤设置". Null when no button has the text.
QPushButton *Tfm_AttendanceClassSetting::Button(const QString &caption) const
{
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void Tfm_AttendanceClassSetting::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refreshButtons();
}

void Tfm_AttendanceClassSetting::Prepare()
{
    // 0 asks for no particular class, so the first row becomes current.
    loadClasses(0);
    QStringList months;
    m_services.dao->GetWorkDayMonthList(months);
    fillMonths(months);
}

// The pointer leads into m_classes and goes stale once loadClasses replaces the list. Null when
// the grid has no current row.
const AttendanceStore::ShiftClass *Tfm_AttendanceClassSetting::currentClass() const
{
    const int row = DBGridEh_ClassSet->currentRow();
    return row >= 0 && row < m_classes.size() ? &m_classes.at(row) : nullptr;
}

// Rereads the classes and makes the one with keepId current, or the first when it is gone. With
// ids 4, 7 and 9, keepId 7 gives row 1 and an unknown id gives row 0.
void Tfm_AttendanceClassSetting::loadClasses(int keepId)
{
    // setRowCount and setCurrentCell can emit currentCellChanged; the flag keeps the handler out
    // until the cells are in place.
    m_filling = true;
    m_classes = m_store->Classes();
    DBGridEh_ClassSet->setRowCount(int(m_classes.size()));
    int keepRow = m_classes.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_classes.size(); ++r) {
        const AttendanceStore::ShiftClass &c = m_classes.at(r);
        const QStringList cells{c.code, c.name, c.start, c.end, c.restSaturday ? QStringLiteral("√") : QString(),
                                c.restSunday ? QStringLiteral("√") : QString(), c.isDefault ? QStringLiteral("√") : QString()};
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells.at(col));
            item->setTextAlignment(col == 0 ? Qt::AlignRight | Qt::AlignVCenter
                                            : col == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            if (col == 6)
                item->setForeground(QColor(Qt::red));
            DBGridEh_ClassSet->setItem(r, col, item);
        }
        if (c.id == keepId)
            keepRow = r;
    }
    // An empty list gives row -1, which leaves no current cell and lets showCurrentClass blank the
    // fields.
    DBGridEh_ClassSet->setCurrentCell(keepRow, 0);
    m_filling = false;
    StatusBar_ClassSet->setText(QStringLiteral("班次数：%1").arg(m_classes.size()));
    showCurrentClass();
}

void Tfm_AttendanceClassSetting::showCurrentClass()
{
    const AttendanceStore::ShiftClass *c = currentClass();
    // A full copy, so members without an entry field, such as the id, are kept until the class is
    // saved.
    m_edited = c ? *c : AttendanceStore::ShiftClass{};
    m_code->setText(m_edited.code);
    m_name->setText(m_edited.name);
    m_start->setText(m_edited.start);
    m_end->setText(m_edited.end);
    m_restSaturday->setChecked(c ? m_edited.restSaturday : false);
    m_restSunday->setChecked(c ? m_edited.restSunday : false);
    refreshButtons();
}

void Tfm_AttendanceClassSetting::setEditing(bool on)
{
    m_editing = on;
    refreshButtons();
}

// On a writable form with no classes, only 增加班次 and 出勤设置 are enabled at first; after 增加班次 the
// entry fields, 保存记录 and 取消操作 open and the other buttons close. In work-day mode the class side is
// shut and 添加下月份 opens.
void Tfm_AttendanceClassSetting::refreshButtons()
{
    const bool any = !m_classes.isEmpty();
    const bool classWork = !m_workDayMode && !m_readOnly;
    Btn_ClassAppend->setEnabled(classWork && !m_editing);
    Btn_ClassDelete->setEnabled(classWork && !m_editing && any);
    Btn_ClassDefault->setEnabled(classWork && !m_editing && any);
    Btn_ClassPost->setEnabled(classWork && m_editing);
    Btn_ClassCancel->setEnabled(classWork && m_editing);
    Btn_MonthAppend->setEnabled(m_workDayMode && !m_readOnly);
    // Switching mode is barred while an entry is open, so unsaved fields are not cut off; a
    // read-only user may still switch to look at the days.
    Btn_SetWoekDay->setEnabled(!m_editing);
    const bool editable = classWork && (any || m_editing);
    for (QWidget *w : std::initializer_list<QWidget *>{m_code, m_name, m_start, m_end, m_restSaturday, m_restSunday})
        w->setEnabled(editable);
    DBGridEh_ClassSet->setStyleSheet(m_workDayMode ? QStringLiteral("QTableWidget { background: #FFFFE1; }") : QString());
}

void Tfm_AttendanceClassSetting::Btn_ClassAppendClick()
{
    // The row in the grid stays current; only m_edited and the fields change to the new class, so
    // cancelling can return to the old one.
    m_edited = m_store->NewClass();
    m_code->setText(m_edited.code);
    m_name->clear();
    m_start->clear();
    m_end->clear();
    m_restSaturday->setChecked(true);
    m_restSunday->setChecked(true);
    // Set directly, because clear and setChecked do not raise the user signals. It has to precede
    // setFocus: on an empty list the name field is still disabled and could not take the focus.
    setEditing(true);
    m_name->setFocus();
}

void Tfm_AttendanceClassSetting::Btn_ClassPostClick()
{
    // Starts from m_edited so that the id and the default mark, which have no entry field, go
    // along.
    AttendanceStore::ShiftClass c = m_edited;
    c.code = m_code->text();
    c.name = m_name->text();
    c.start = m_start->text();
    c.end = m_end->text();
    c.restSaturday = m_restSaturday->isChecked();
    c.restSunday = m_restSunday->isChecked();
    m_store->SaveClass(c); // a refusal keeps the editor as it is
    // Cleared first, since loadClasses ends in refreshButtons, which reads it.
    m_editing = false;
    loadClasses(c.id);
}

// While an entry is open the current row is unchanged, so this brings back the class that was
// shown before, after 增加班次 too.
void Tfm_AttendanceClassSetting::Btn_ClassCancelClick()
{
    m_editing = false;
    showCurrentClass();
}

void Tfm_AttendanceClassSetting::Btn_ClassDeleteClick()
{
    const AttendanceStore::ShiftClass *c = currentClass();
    if (!c)
        return;
    if (MessageService::question(QStringLiteral("确定删除当前班次吗?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_store->DeleteClass(c->id);
    loadClasses(0);
}

void Tfm_AttendanceClassSetting::Btn_ClassDefaultClick()
{
    const AttendanceStore::ShiftClass *c = currentClass();
    if (!c)
        return;
    const int id = c->id;
    m_store->SetDefaultClass(id);
    loadClasses(id);
}

void Tfm_AttendanceClassSetting::Btn_SetWoekDayClick()
{
    // Flipped before fillMonths, whose showMonthDays decides by this flag whether to draw class
    // columns.
    m_workDayMode = !m_workDayMode;
    Btn_SetWoekDay->setText(m_workDayMode ? QStringLiteral("退出设置") : QStringLiteral("出勤设置"));
    QStringList months;
    m_services.dao->GetWorkDayMonthList(months);
    fillMonths(months);
    refreshButtons();
}

void Tfm_AttendanceClassSetting::fillMonths(const QStringList &months)
{
    m_filling = true;
    // Row r of the grid stands for m_months.at(r); showMonthDays and DayCellClick look the month
    // up by row.
    m_months = months;
    DBGridEh_Month->setRowCount(int(months.size()));
    for (int r = 0; r < months.size(); ++r) {
        DBGridEh_Month->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        DBGridEh_Month->setItem(r, 1, new QTableWidgetItem(months.at(r)));
    }
    DBGridEh_Month->setCurrentCell(months.isEmpty() ? -1 : 0, 1);
    m_filling = false;
    // A cell clicked in the old list no longer counts, so Delete has no target until the next
    // click.
    m_clickedClass = 0;
    showMonthDays();
}

// Rebuilds the day grid for the chosen month, one row a day. "2024-02" becomes 2024-02-01, with 29
// rows and 2024-03-01 as next; a missing or unreadable month gives an invalid date and no rows.
// Outside work-day mode only the two date columns are drawn.
void Tfm_AttendanceClassSetting::showMonthDays()
{
    const int monthRow = DBGridEh_Month->currentRow();
    const QDate first = monthRow >= 0 ? QDate::fromString(m_months.at(monthRow) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"))
                                      : QDate();
    const QList<AttendanceStore::ShiftClass> classes = m_workDayMode ? m_classes : QList<AttendanceStore::ShiftClass>{};
    const QDate next = first.isValid() ? first.addMonths(1) : first;
    m_workDays = m_workDayMode && first.isValid() ? m_store->WorkDays(first, next) : QHash<AttendanceStore::DayKey, bool>{};
    QStringList titles{AttendanceGrid::Title(QStringLiteral("日期|日期")), AttendanceGrid::Title(QStringLiteral("日期|周"))};
    for (const AttendanceStore::ShiftClass &c : classes)
        titles << AttendanceGrid::Title(QStringLiteral("班次|") + c.name);
    // Remembered before the rebuild, so that after a toggle the user stays on the same cell.
    const int keepRow = DBGridEh_MonthDays->currentRow();
    const int keepColumn = DBGridEh_MonthDays->currentColumn();
    DBGridEh_MonthDays->clear();
    DBGridEh_MonthDays->setColumnCount(int(titles.size()));
    DBGridEh_MonthDays->setHorizontalHeaderLabels(titles);
    DBGridEh_MonthDays->setRowCount(first.isValid() ? first.daysInMonth() : 0);
    DBGridEh_MonthDays->setColumnWidth(0, 70);
    DBGridEh_MonthDays->setColumnWidth(1, 30);
    for (int col = 2; col < titles.size(); ++col)
        DBGridEh_MonthDays->setColumnWidth(col, classes.size() == 1 ? 60 : 44);
    for (int r = 0; first.isValid() && r < first.daysInMonth(); ++r) {
        const QDate d = first.addDays(r);
        AttendanceGrid::SetCell(DBGridEh_MonthDays, r, 0, d.toString(QStringLiteral("yy-MM-dd")),
                                AttendanceGrid::Marks::GreyDefault);
        AttendanceGrid::SetCell(DBGridEh_MonthDays, r, 1, classWeekText(d), AttendanceGrid::Marks::GreyDefault);
        for (int i = 0; i < classes.size(); ++i) {
            const AttendanceStore::ShiftClass &c = classes.at(i);
            // A stored entry wins, true as "√" and false as "○". Without one the class's week rule
            // decides, and a leading carriage return marks the text as a default, for the grey the
            // legend speaks of.
            const auto found = m_workDays.constFind(AttendanceStore::DayKey(c.id, d));
            QString text;
            if (found != m_workDays.constEnd())
                text = *found ? QStringLiteral("√") : QStringLiteral("○");
            else
                text = QLatin1Char('\r') + (AttendanceStore::WeekRuleWorks(c, d) ? QStringLiteral("√") : QStringLiteral("○"));
            // Two date columns come first, so class i sits in column 2 + i; DayCellClick takes the
            // 2 off again.
            AttendanceGrid::SetCell(DBGridEh_MonthDays, r, 2 + i, text, AttendanceGrid::Marks::GreyDefault);
        }
    }
    // The date and weekday stay beside the class columns.
    FrozenColumns::Attach(DBGridEh_MonthDays, classes.isEmpty() ? 0 : 2);
    // The new month may be shorter: row 30 of a 31-day month is not restored when there are only
    // 30 rows.
    if (keepRow >= 0 && keepRow < DBGridEh_MonthDays->rowCount() && keepColumn < DBGridEh_MonthDays->columnCount())
        DBGridEh_MonthDays->setCurrentCell(keepRow, keepColumn);
}

void Tfm_AttendanceClassSetting::DayCellClick(int row, int column)
{
    const int classIndex = column - 2;
    const int monthRow = DBGridEh_Month->currentRow();
    // The date columns, and clicks outside work-day mode, clear the target; class id 0 means none.
    if (!m_workDayMode || classIndex < 0 || classIndex >= m_classes.size() || monthRow < 0) {
        m_clickedClass = 0;
        return;
    }
    m_clickedClass = m_classes.at(classIndex).id;
    // Rows count from 0, so row 14 under "2024-02" is 2024-02-15.
    m_clickedDate = QDate::fromString(m_months.at(monthRow) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).addDays(row);
}

void Tfm_AttendanceClassSetting::DayCellDblClick()
{
    if (m_clickedClass == 0 || m_readOnly)
        return;
    for (const AttendanceStore::ShiftClass &c : m_classes)
        if (c.id == m_clickedClass)
            m_store->ToggleWorkDay(c, m_clickedDate);
    showMonthDays();
}

void Tfm_AttendanceClassSetting::DayCellDelete()
{
    if (m_clickedClass == 0 || m_readOnly)
        return;
    // The grid is redrawn only when ClearWorkDay answers true; a day without a stored entry then
    // shows the week rule's default.
    if (m_store->ClearWorkDay(m_clickedClass, m_clickedDate))
        showMonthDays();
}

void Tfm_AttendanceClassSetting::Btn_MonthAppendClick()
{
    if (m_months.size() >= 12) {
        MessageService::information(QStringLiteral("最多只能设置一年的出勤月份"), MessageService::hintCaption(), this);
        return;
    }
    QStringList months = m_months;
    // After "2024-12" comes "2025-01". With no months yet the present date is the base, so the
    // list begins with next month.
    const QDate last = months.isEmpty() ? m_services.system->Now().date()
                                        : QDate::fromString(months.last() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // Added to the form's own list only; the next read through GetWorkDayMonthList replaces that
    // list.
    months << last.addMonths(1).toString(QStringLiteral("yyyy-MM"));
    // fillMonths moves to the first row, so the chosen one is noted before and set again after.
    const int keep = DBGridEh_Month->currentRow();
    fillMonths(months);
    DBGridEh_Month->setCurrentCell(keep, 1);
}

bool Tfm_AttendanceClassSetting::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows Delete before the grid sees it; other events go on to QDialog.
    if (watched == DBGridEh_MonthDays && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        HandlerGuard::Run(nullptr, [this] { DayCellDelete(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
