/*
 * Lets the user pick a period by radio button or by date and keeps the choice, the three date
 * edits and their enabled state in step. A chosen period or a new reference date goes through
 * applyPeriod, which has DateRangePeriod work out the start and end; an edited start or end turns
 * the choice into Custom instead. Both paths finish in changed(), which tells the owner. While
 * m_busy is set, date signals are ignored, so dates the panel sets itself start neither path.
 * InitRange fills in the first dates without telling the owner.
 */
#include "core/gui/Tfrm_DateRangePanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace quellix {

namespace {

QDateEdit *makeDateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

Tfrm_DateRangePanel::Tfrm_DateRangePanel(std::function<QDate()> today, QWidget *parent)
    : QWidget(parent), m_today(std::move(today))
{
    setObjectName(QStringLiteral("frm_DateRangePanel"));
    m_start = makeDateEdit(this, "DateTimePicker_SDate");
    m_end = makeDateEdit(this, "DateTimePicker_EDate");
    m_ref = makeDateEdit(this, "DateTimePicker_RefDate");

    struct ButtonText
    {
        DateRangePeriod::Choice choice;
        const char *text;
        const char *name;
    };
    const ButtonText texts[] = {
        {DateRangePeriod::All, "全部", "RadioButton_All"},
        {DateRangePeriod::Custom, "自定义", "RadioButton_Custom"},
        {DateRangePeriod::Year, "全年", "RadioButton_Year"},
        {DateRangePeriod::Quarter, "季度", "RadioButton_Quarter"},
        {DateRangePeriod::Month, "月份", "RadioButton_Month"},
        {DateRangePeriod::Week, "全周", "RadioButton_Week"},
        {DateRangePeriod::Day, "全日", "RadioButton_Day"},
    };
    auto *group = new QButtonGroup(this);
    auto *radios = new QHBoxLayout;
    for (const ButtonText &t : texts) {
        auto *button = new QRadioButton(QString::fromUtf8(t.text), this);
        button->setObjectName(QLatin1String(t.name));
        // The button's id is its Choice value, which lets the click handler cast it back. The same
        // value indexes m_buttons, so each Choice has to stay within 0 to 6.
        group->addButton(button, t.choice);
        radios->addWidget(button);
        m_buttons[t.choice] = button;
    }
    m_buttons[DateRangePeriod::All]->setChecked(true);
    radios->addStretch();
    // idClicked comes from user clicks and not from setChecked(), so the panel can check a button
    // itself without entering Choose again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { Choose(DateRangePeriod::Choice(id)); });

    // The time sections are not offered; the choice stays hidden.
    auto *sectionLabel = new QLabel(QStringLiteral("时间区段"), this);
    auto *section = new QComboBox(this);
    section->addItem(QStringLiteral("00.全部"));
    sectionLabel->hide();
    section->hide();

    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("起始日期"), this), 0, 0);
    dates->addWidget(m_start, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("终止日期"), this), 0, 2);
    dates->addWidget(m_end, 0, 3);
    dates->addWidget(new QLabel(QStringLiteral("参照日期"), this), 0, 4);
    dates->addWidget(m_ref, 0, 5);
    dates->addWidget(sectionLabel, 0, 6);
    dates->addWidget(section, 0, 7);
    dates->setColumnStretch(8, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(dates);
    layout->addLayout(radios);

    connect(m_start, &QDateEdit::dateChanged, this, [this] { userDateChanged(); });
    connect(m_end, &QDateEdit::dateChanged, this, [this] { userDateChanged(); });
    // A new reference date keeps the choice and recalculates the range around it, unlike an edited
    // start or end.
    connect(m_ref, &QDateEdit::dateChanged, this, [this] {
        if (m_busy)
            return;
        applyPeriod();
        changed();
    });
    refreshEnabling();
}

void Tfrm_DateRangePanel::InitRange()
{
    // Runs once, so later resizes do not throw away the user's period. A period chosen before the
    // first run is reset to All; owners that preset one call InitRange first.
    if (m_initialised)
        return;
    m_initialised = true;
    // Without a today function the date is invalid, and QDateEdit then keeps the date it has.
    const QDate today = m_today ? m_today() : QDate();
    // Without this the first setDate would switch the choice to Custom and call OnChange.
    m_busy = true;
    m_start->setDate(today);
    m_end->setDate(today);
    m_ref->setDate(today);
    m_busy = false;
    m_choice = DateRangePeriod::All;
    m_buttons[m_choice]->setChecked(true);
    refreshEnabling();
}

void Tfrm_DateRangePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt sends a resize event before a widget is first shown, so the dates are filled in by the
    // time the user sees them.
    InitRange();
}

QDate Tfrm_DateRangePanel::GetStartDate() const { return m_start->date(); }
QDate Tfrm_DateRangePanel::GetEndDate() const { return m_end->date(); }
bool Tfrm_DateRangePanel::IsAllTime() const { return m_choice == DateRangePeriod::All; }

QString Tfrm_DateRangePanel::GetRangeCaption() const
{
    return DateRangePeriod::Caption(m_choice, m_ref->date(), m_start->date(), m_end->date());
}

// Serves clicks and calls from code alike. The owner is told even when the choice is the one
// already set.
void Tfrm_DateRangePanel::Choose(DateRangePeriod::Choice choice)
{
    m_choice = choice;
    m_buttons[choice]->setChecked(true);
    applyPeriod();
    changed();
}

void Tfrm_DateRangePanel::applyPeriod()
{
    // Dates the panel moves itself are never taken as the user's edits.
    const bool wasBusy = std::exchange(m_busy, true);
    // The edits' present dates go in, and what Apply leaves in the two variables is written back.
    QDate start = m_start->date();
    QDate end = m_end->date();
    DateRangePeriod::Apply(m_choice, m_ref->date(), start, end);
    m_start->setDate(start);
    m_end->setDate(end);
    // Puts back the earlier value instead of false, so a caller that had already muted the signals
    // stays muted.
    m_busy = wasBusy;
    refreshEnabling();
}

void Tfrm_DateRangePanel::refreshEnabling()
{
    const bool all = m_choice == DateRangePeriod::All;
    m_start->setEnabled(!all);
    m_end->setEnabled(!all);
    // The reference date matters only to Year, Quarter, Month, Week and Day.
    m_ref->setEnabled(!all && m_choice != DateRangePeriod::Custom);
}

void Tfrm_DateRangePanel::userDateChanged()
{
    if (m_busy)
        return;
    // With Month chosen, editing the start date lands here: the choice becomes Custom, the
    // reference date is disabled and the owner is told once. applyPeriod is not called, so the
    // typed date stands.
    if (m_choice != DateRangePeriod::Custom) {
        m_choice = DateRangePeriod::Custom;
        m_buttons[m_choice]->setChecked(true);
        refreshEnabling();
    }
    changed();
}

void Tfrm_DateRangePanel::changed()
{
    if (OnChange)
        OnChange();
}

} // namespace quellix
