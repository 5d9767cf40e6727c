/*
 * Shows a grid with one row per gain role, holding an employee box and pairs of rate parameters,
 * of which one pair is visible at a time. The values live in m_roles: input goes there first, and
 * redraw then copies the result back into the cells. LoadGainRoles builds the rows and has to come
 * before the other calls that redraw, as they expect a cell for every role and parameter.
 * m_drawing is set while code writes cells, so that this is not taken for input.
 */
#include "Tfrm_MultiPersGain.h"

#include "RuleGridText.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Titles in column order: role and employee, then one pair for each of the three rate kinds. The
// pairs must keep the order of the parameters, because showParamColumns works out the pair from
// the index.
const char *const kRoleTitles[] = {"提成人员|角色", "提成人员|员工", "提成比率|%", "提成比率|固定",
                                   "成本率|%",      "成本率|固定",   "业绩率|%",   "业绩率|金额"};

} // namespace

Tfrm_MultiPersGain::Tfrm_MultiPersGain(Tdm_DAO &dao, QWidget *parent) : QWidget(parent), m_dao(dao)
{
    grdRoles = new QTableWidget(0, 8, this);
    grdRoles->setHorizontalHeaderLabels(RuleGridText::Titles(kRoleTitles));
    grdRoles->verticalHeader()->hide();
    grdRoles->horizontalHeader()->setMinimumSectionSize(70);
    grdRoles->horizontalHeader()->setStretchLastSection(true);
    grdRoles->setColumnWidth(1, 140);

    pnlCategory = new QWidget(this);
    rbGain = new QRadioButton(QStringLiteral("提成率"), pnlCategory);
    rbCost = new QRadioButton(QStringLiteral("成本率"), pnlCategory);
    rbTurnover = new QRadioButton(QStringLiteral("业绩率"), pnlCategory);
    // Checked before the signals are connected, so this does not set ParamCategory or touch the
    // columns.
    rbGain->setChecked(true);
    auto *strip = new QHBoxLayout(pnlCategory);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(rbGain);
    strip->addWidget(rbCost);
    strip->addWidget(rbTurnover);
    strip->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdRoles, 1);
    layout->addWidget(pnlCategory);

    const std::pair<QRadioButton *, int> radios[] = {{rbGain, 1}, {rbCost, 2}, {rbTurnover, 3}};
    // Switching radios fires toggled twice, once for the button going off and once for the one
    // going on; only the latter acts.
    for (const auto &[radio, category] : radios)
        connect(radio, &QRadioButton::toggled, this, [this, category = category](bool on) {
            if (on) {
                ParamCategory = category;
                showParamColumns();
            }
        });
    connect(grdRoles, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_drawing)
            HandlerGuard::Run(nullptr, [this, item] { onParamChanged(item); });
    });
}

Tfrm_MultiPersGain::~Tfrm_MultiPersGain() = default;

// Rebuilds all rows from the descriptors. ParamEditable, ParamVisible and DisplayMode are read
// here, so they have to be set before the call. The employee list is fetched once and shared by
// all rows.
void Tfrm_MultiPersGain::LoadGainRoles(const QStringList &descriptors)
{
    PickList employees;
    m_dao.GetEmployeeList(employees, 0);
    m_roles.LoadGainRoles(descriptors);
    m_drawing = true;
    grdRoles->setRowCount(0);
    for (int row = 0; row < m_roles.Roles().size(); ++row) {
        grdRoles->insertRow(row);
        auto *role = new QTableWidgetItem(m_roles.Roles()[row].role);
        role->setFlags(role->flags() & ~Qt::ItemIsEditable);
        grdRoles->setItem(row, 0, role);
        auto *pick = new QComboBox(grdRoles);
        // The blank first entry carries an invalid value, which the handler below turns into "no
        // employee".
        pick->addItem(QString(), QVariant());
        for (int i = 0; i < employees.count(); ++i)
            pick->addItem(employees.text(i), employees.id(i));
        grdRoles->setCellWidget(row, 1, pick);
        // The row number is captured as a fixed value, which holds because rows are only ever
        // rebuilt as a whole. activated ignores index changes made by redraw, so drawing does not
        // call ChooseEmployee.
        connect(pick, &QComboBox::activated, this, [this, row, pick] {
            HandlerGuard::Run(nullptr, [this, row, pick] {
                const QVariant id = pick->currentData();
                ChooseEmployee(row, id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt);
            });
        });
        for (int c = FirstParamColumn; c < FirstParamColumn + MultiPersGainRoles::ParamCount; ++c) {
            auto *cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!ParamEditable) {
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
                cell->setBackground(palette().brush(QPalette::ToolTipBase));
            }
            grdRoles->setItem(row, c, cell);
        }
    }
    m_drawing = false;
    pnlCategory->setVisible(DisplayMode != 1 && ParamVisible);
    showParamColumns();
    redraw();
    if (grdRoles->rowCount() > 0)
        grdRoles->setCurrentCell(0, 0);
}

// Parameters come in pairs per category: p = 3 gives 3 / 2 + 1 = 2, so it shows only while
// category 2 is chosen. ParamVisible off hides them all.
void Tfrm_MultiPersGain::showParamColumns()
{
    for (int p = 0; p < MultiPersGainRoles::ParamCount; ++p)
        grdRoles->setColumnHidden(FirstParamColumn + p, !ParamVisible || p / 2 + 1 != ParamCategory);
}

// Copies m_roles into the existing cells without rebuilding them. Parameters that the role reports
// as changed are drawn in red, and a missing value gives an empty cell.
void Tfrm_MultiPersGain::redraw()
{
    m_drawing = true;
    for (int row = 0; row < m_roles.Roles().size(); ++row) {
        const MultiPersGainRoles::Role &role = m_roles.Roles()[row];
        if (auto *pick = qobject_cast<QComboBox *>(grdRoles->cellWidget(row, 1)))
            pick->setCurrentIndex(role.employeeId ? std::max(0, pick->findData(*role.employeeId)) : 0);
        for (int p = 0; p < MultiPersGainRoles::ParamCount; ++p) {
            QTableWidgetItem *cell = grdRoles->item(row, FirstParamColumn + p);
            cell->setText(role.params[p] ? RuleGridText::HashDecimals(*role.params[p]) : QString());
            cell->setForeground(role.changed(MultiPersGainRoles::Param(p)) ? QBrush(Qt::red) : QBrush());
        }
    }
    m_drawing = false;
}

void Tfrm_MultiPersGain::ChooseEmployee(int row, std::optional<int> employeeId)
{
    m_roles.SetEmployee(row, employeeId);
    redraw();
}

// Passes typed text to m_roles and redraws in either case, so the cell ends up showing the held
// value in its standard format. The role and employee columns give a negative p and are ignored.
void Tfrm_MultiPersGain::onParamChanged(QTableWidgetItem *item)
{
    const int p = item->column() - FirstParamColumn;
    if (p < 0 || p >= MultiPersGainRoles::ParamCount)
        return;
    try {
        m_roles.SetParamText(item->row(), MultiPersGainRoles::Param(p), item->text());
    } catch (const Exception &e) {
        // The refused text is replaced by the held value before the message opens.
        redraw();
        MessageService::error(e.message(), QString(), this);
        return;
    }
    redraw();
}

// Applies the persons' values to the roles already loaded. The rows are not rebuilt, so
// LoadGainRoles must have created them.
void Tfrm_MultiPersGain::LoadPersonValues(const QStringList &persons)
{
    m_roles.LoadPersonValues(persons);
    redraw();
    if (grdRoles->rowCount() > 0)
        grdRoles->setCurrentCell(0, 0);
}

// Redraws after saving because the red marks depend on what the roles then report as changed.
void Tfrm_MultiPersGain::SaveGainRoles()
{
    m_roles.SaveGainRoles();
    redraw();
    if (grdRoles->rowCount() > 0)
        grdRoles->setCurrentCell(0, 0);
}

} // namespace quellix
