#pragma once

#include "commission/MultiPersGainRoles.h"

#include <QWidget>

class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quellix {

class Tdm_DAO;

// The frame the card screens embed to split one operation's commission
// among up to three persons: a row per role, the employee picked from a
// list, and the commission, cost or performance pair chosen by the radio
// strip. A parameter that differs from what was looked up shows in red.
class Tfrm_MultiPersGain : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_MultiPersGain(Tdm_DAO &dao, QWidget *parent = nullptr);
    ~Tfrm_MultiPersGain() override;

    // The split itself, with its slots and RecordID / BaseMoney.
    MultiPersGainRoles &Roles() { return m_roles; }

    int DisplayMode = 1;
    bool ParamEditable = true;
    bool ParamVisible = true;
    int ParamCategory = 1;

    void LoadGainRoles(const QStringList &descriptors = {});
    void LoadPersonValues(const QStringList &persons);
    void SaveGainRoles();
    bool Saved() const { return m_roles.Saved(); }
    // The employee picked in a role's row (nothing: none).
    void ChooseEmployee(int row, std::optional<int> employeeId);

    static constexpr int FirstParamColumn = 2;

    QTableWidget *grdRoles = nullptr;
    QWidget *pnlCategory = nullptr;
    QRadioButton *rbGain = nullptr;
    QRadioButton *rbCost = nullptr;
    QRadioButton *rbTurnover = nullptr;

private:
    void showParamColumns();
    void redraw();
    void onParamChanged(QTableWidgetItem *item);

    Tdm_DAO &m_dao;
    MultiPersGainRoles m_roles;
    bool m_drawing = false;
};

} // namespace quellix
