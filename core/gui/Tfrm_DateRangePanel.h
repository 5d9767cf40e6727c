#pragma once

#include "core/tools/DateRangePeriod.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QDateEdit;
class QRadioButton;

namespace quellix {

// The period a query or report window reads: all time, the day, week, month,
// quarter or year around a reference date, or free dates. Owners read the
// dates, ask for a caption and are told of every change.
class Tfrm_DateRangePanel : public QWidget
{
    Q_OBJECT
public:
    // `today` gives the date the panel starts from.
    explicit Tfrm_DateRangePanel(std::function<QDate()> today, QWidget *parent = nullptr);

    // Called after every change of the period.
    Hook<void()> OnChange{"Tfrm_DateRangePanel::OnChange"};

    void InitRange();
    QDate GetStartDate() const;
    QDate GetEndDate() const;
    bool IsAllTime() const;
    QString GetRangeCaption() const;
    DateRangePeriod::Choice Choice() const { return m_choice; }
    // Chooses a period as a click on its button would.
    void Choose(DateRangePeriod::Choice choice);

    QDateEdit *StartDate() const { return m_start; }
    QDateEdit *EndDate() const { return m_end; }
    QDateEdit *RefDate() const { return m_ref; }
    QRadioButton *Button(DateRangePeriod::Choice choice) const { return m_buttons[choice]; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyPeriod();
    void refreshEnabling();
    void userDateChanged();
    void changed();

    std::function<QDate()> m_today;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QDateEdit *m_ref = nullptr;
    QRadioButton *m_buttons[7] = {};
    DateRangePeriod::Choice m_choice = DateRangePeriod::All;
    bool m_initialised = false;
    bool m_busy = false;
};

} // namespace quellix
