#include "TfrmAccountMonthSet.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace quellix {

namespace {

const QString kDate = QStringLiteral("yyyy-MM-dd");
enum Column { ColYear, ColPeriod, ColBegin, ColState, ColCurrent, ColumnCount };

// A sentence with a field in its blank (its run of spaces): the text reads
// as one, the field takes the blank's place wide enough for itself.
class BlankSentence : public QWidget
{
public:
    BlankSentence(const QString &sentence, QWidget *field, QWidget *parent)
        : QWidget(parent), m_sentence(sentence), m_field(field)
    {
        const qsizetype at = sentence.indexOf(QLatin1Char(' '));
        qsizetype after = at;
        while (after >= 0 && after < sentence.size() && sentence[after] == QLatin1Char(' '))
            ++after;
        m_before = at < 0 ? sentence : sentence.left(at);
        m_after = at < 0 ? QString() : sentence.mid(after);
        field->setParent(this);
        setFocusProxy(field);
        setAccessibleName(sentence);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const QString &text() const { return m_sentence; }
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        const QSize f = m_field->sizeHint();
        return {m.horizontalAdvance(m_before) + f.width() + 2 * kGap + m.horizontalAdvance(m_after),
                std::max(f.height(), m.height())};
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize f = m_field->sizeHint();
        m_field->setGeometry(fontMetrics().horizontalAdvance(m_before) + kGap, (height() - f.height()) / 2, f.width(),
                             f.height());
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect all = rect();
        p.drawText(all, Qt::AlignLeft | Qt::AlignVCenter, m_before);
        p.drawText(all.adjusted(m_field->geometry().right() + 1 + kGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   m_after);
    }

private:
    static constexpr int kGap = 4;
    QString m_sentence, m_before, m_after;
    QWidget *m_field;
};

} // namespace

TfrmAccountMonthSet::TfrmAccountMonthSet(WagePeriods &periods, QWidget *parent) : QDialog(parent), m_periods(periods)
{
    setWindowTitle(QStringLiteral("设置"));
    resize(520, 460);
    auto *group = new QGroupBox(QStringLiteral("员工工资结算日期"), this);
    DBNEh_Day = new QSpinBox(group);
    // Two digits may be typed, so a day out of range stays in the field and
    // is refused in words rather than quietly turned into another day.
    DBNEh_Day->setRange(0, 99);
    // The day is typed into the blank of its sentence.
    auto *dayCaption = new BlankSentence(QStringLiteral("设置每月中的          号作为工资结算的开始日期"), DBNEh_Day, group);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(dayCaption);
    dayRow->addStretch();
    DBGridEh1 = new QTableWidget(0, ColumnCount, group);
    DBGridEh1->setHorizontalHeaderLabels(
        {QStringLiteral("年份"), QStringLiteral("月份"), QStringLiteral("开始日期"), QStringLiteral("状态"),
         QStringLiteral("当前期间")});
    DBGridEh1->setColumnHidden(ColCurrent, true);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    pmnuSetBeginDate = new QAction(QStringLiteral("重新设置开始日期(从这里开始)"), DBGridEh1);
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridEh1->addAction(pmnuSetBeginDate);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(dayRow);
    groupLayout->addWidget(DBGridEh1);
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("返回"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(pmnuSetBeginDate, &QAction::triggered, this, [this] { HandlerGuard::Run(nullptr, [this] { pmnuSetBeginDateClick(); }); });
    connect(DBNEh_Day, &QSpinBox::editingFinished, this, [this] { HandlerGuard::Run(nullptr, [this] { DBNEh_DayUpdateData(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { BtnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

TfrmAccountMonthSet::~TfrmAccountMonthSet()
{
    // A dialog destroyed while shown hands the focus on from the day field;
    // its rows are gone by then, so that last "edited" is not taken.
    DBNEh_Day->blockSignals(true);
}

void TfrmAccountMonthSet::FormShow()
{
    m_showing = true;
    m_storedDay = std::clamp(m_periods.GetWagePeriodStartDay(), 1, 31);
    m_appliedDay = m_storedDay;
    DBNEh_Day->setValue(m_storedDay);
    m_showing = false;
    const auto current = m_periods.Current();
    m_rows = m_periods.SettingsList(current ? current->year : 0, current ? current->period : 0);
    showRows();
}

void TfrmAccountMonthSet::showRows()
{
    DBGridEh1->setRowCount(int(m_rows.size()));
    // The current period's row is painted as the wage sheet marks it.
    const QColor currentColour(0xA6, 0xCA, 0xF0);
    for (int r = 0; r < m_rows.size(); ++r) {
        const WagePeriod &p = m_rows[r];
        const QStringList texts{QString::number(p.year), QString::number(p.period), p.begin.toString(kDate),
                                p.posted ? QStringLiteral("已结算") : QStringLiteral("未结算"),
                                QString::number(p.current ? 1 : 0)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            if (c != ColBegin || p.posted)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (p.current)
                item->setBackground(currentColour);
            DBGridEh1->setItem(r, c, item);
        }
    }
}

// The begin dates typed into the grid; a text that is no date is refused.
bool TfrmAccountMonthSet::readEdits()
{
    for (int r = 0; r < m_rows.size(); ++r) {
        const QDate d = QDate::fromString(DBGridEh1->item(r, ColBegin)->text().trimmed(), kDate);
        if (!d.isValid()) {
            MessageService::warning(QStringLiteral("开始日期无效：") + DBGridEh1->item(r, ColBegin)->text(),
                                    QString(), this);
            return false;
        }
        m_rows[r].begin = d;
    }
    return true;
}

// The dialog's changes are shown in its list and written only by "确定":
// "返回" leaves the periods as they were.
void TfrmAccountMonthSet::pmnuSetBeginDateClick()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0 || m_rows[row].posted || !readEdits())
        return;
    WagePeriods::ResetBeginDatesFrom(m_rows, row);
    showRows();
}

bool TfrmAccountMonthSet::dayInRange() const
{
    return DBNEh_Day->value() >= 1 && DBNEh_Day->value() <= 31;
}

void TfrmAccountMonthSet::DBNEh_DayUpdateData()
{
    // A day out of range is said when the settings are confirmed.
    if (m_showing || !dayInRange() || !readEdits())
        return;
    WagePeriods::ApplyStartDay(m_rows, DBNEh_Day->value());
    m_appliedDay = DBNEh_Day->value();
    showRows();
}

void TfrmAccountMonthSet::BtnOkClick()
{
    if (!dayInRange()) {
        MessageService::warning(QStringLiteral("工资结算的开始日期只能是1号到31号！"), QString(), this);
        DBNEh_Day->setFocus();
        DBNEh_Day->selectAll();
        return;
    }
    // A day confirmed by "确定" alone (typed, then the button) still moves
    // the begin dates.
    if (!readEdits())
        return;
    if (DBNEh_Day->value() != m_appliedDay) {
        WagePeriods::ApplyStartDay(m_rows, DBNEh_Day->value());
        m_appliedDay = DBNEh_Day->value();
    }
    if (m_appliedDay != m_storedDay)
        m_periods.SetWagePeriodStartDay(m_appliedDay);
    m_periods.SaveRows(m_rows);
    accept();
}

} // namespace quellix
