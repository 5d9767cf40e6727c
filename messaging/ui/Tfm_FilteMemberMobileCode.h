#pragma once

#include "core/data/MemTable.h"
#include "messaging/MemberMobileFilter.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace quellix {

class ICloudTransferWait;

// "过滤会员手机号码": the member filter of the SMS window. Up to fourteen
// conditions on the members, their cards, the services they received and
// their spending; the matches are listed ticked, the user unticks some and
// takes the rest, which the filter keeps in Sel_Member.
class Tfm_FilteMemberMobileCode : public QDialog
{
    Q_OBJECT

public:
    using Picks = QList<std::pair<QString, int>>;
    // The business date and the choices of the window's lists; start-up
    // implements it over the system and the data access object.
    class ISources
    {
    public:
        virtual ~ISources() = default;
        virtual QDate Today() = 0;           // the business date
        virtual Picks Employees() = 0;       // "code.name", not deleted
        virtual Picks ServiceItems() = 0;    // "code:name", active
    };
    struct Services
    {
        MemberMobileFilter *filter = nullptr;
        ICloudTransferWait *Wait = nullptr;        // the query's wait dialog
    };

    // The criteria's order in the window.
    enum Criterion {
        Sex, HasCard, Birthday, Credit, CreateTime, CardSaleCate, CardKind, CardEmployee, CardBalance,
        CardCentBalance, ShouldMature, BuyerItem, BuyerConsume, MemberConsumeTotal, CriterionCount
    };

    Tfm_FilteMemberMobileCode(Services services, ISources &sources, QWidget *parent = nullptr);

    // True when the user took a selection (Sel_Member then holds it).
    static bool ShowFilter(const Services &services, ISources &sources, QWidget *parent = nullptr);

    // The criteria as the controls set them; raises on a value that is not a
    // number or a missing item.
    MemberMobileFilter::Criteria Criteria() const;
    void RunFilter();
    void ConfirmSelection();

    // Chooses option `option` (0 "全部") of a criterion.
    void Choose(Criterion criterion, int option);
    QLineEdit *Value(const QString &objectName) const;
    QComboBox *ItemCombo() const { return m_item; }
    QComboBox *EmployeeCombo() const { return m_employee; }
    QListWidget *CardTypeList() const { return m_cardTypes; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *FilterButton() const { return m_filter; }
    QPushButton *TakeButton() const { return m_take; }
    QLabel *CountLabel() const { return m_count; }
    QLabel *SelectedLabel() const { return m_selected; }
    MemTable &Result() { return m_result; }

private:
    QLineEdit *numberEdit(const char *name, const QString &text, int width = 50);
    QDateEdit *dateEdit(const char *name);
    int option(Criterion c) const;
    void discardResult();
    void updateControls();
    void fillGrid();
    void fillCardTypes();

    Services m_s;
    ISources &m_sources;
    QButtonGroup *m_groups[CriterionCount] = {};
    QList<QWidget *> m_values[CriterionCount];
    QList<int> m_valueOption[CriterionCount];
    QComboBox *m_employee = nullptr;
    QComboBox *m_item = nullptr;
    QListWidget *m_cardTypes = nullptr;
    QDateEdit *m_createBefore = nullptr;
    QDateEdit *m_createAfter = nullptr;
    QDateEdit *m_spendStart = nullptr;
    QDateEdit *m_spendEnd = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_filter = nullptr;
    QPushButton *m_take = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_selected = nullptr;
    MemTable m_result;
    bool m_filling = false;
};

} // namespace quellix
