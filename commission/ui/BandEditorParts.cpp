/*
 * Builds and fills the widgets that the turnover-band editors share, and keeps no state of its
 * own: each function works only on what is passed in. The makers return their widgets with no
 * signal connected, so the calling editor wires them itself. The fillers empty their target before
 * filling it, so they can be called again after a change. Combo box and grid fillers leave an id
 * or a position in the item data, which is how an editor gets from a selection back to the job,
 * employee, category or band behind it.
 */
#include "BandEditorParts.h"

#include "Tfm_SetKeyCorrelate.h"

#include "commission/CommissionStores.h"
#include "commission/TurnoverCategoryGroups.h"

#include "commission/ui/EditorGridParts.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace quellix {

// The sentence is put together from separate labels because only two of its pieces are coloured;
// zero margins and spacing make them read as one line. Only the opening quotation mark is added
// here, so the closing one has to come at the start of tail.
QWidget *BandEditorParts::InheritedLegend(const QString &tail, QWidget *parent)
{
    auto *legend = new QWidget(parent);
    auto *layout = new QHBoxLayout(legend);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *note = new QLabel(QStringLiteral("注意："), legend);
    note->setStyleSheet(QStringLiteral("color: red"));
    auto *grey = new QLabel(QStringLiteral("灰色"), legend);
    grey->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170)"));
    layout->addWidget(note);
    layout->addWidget(new QLabel(QStringLiteral("“"), legend));
    layout->addWidget(grey);
    layout->addWidget(new QLabel(tail, legend));
    layout->addStretch(1);
    return legend;
}

BandEditorParts::BandLimits BandEditorParts::MakeBandLimits(QWidget *parent)
{
    BandLimits parts;
    auto *box = new QGroupBox(parent);
    parts.box = box;
    parts.lower = new QLineEdit(QStringLiteral("0"), box);
    parts.upper = new QLineEdit(QStringLiteral("0"), box);
    parts.lower->setMaximumWidth(100);
    parts.upper->setMaximumWidth(100);
    parts.append = new QPushButton(QStringLiteral("增加营业额区段"), box);
    parts.bands = new QComboBox(box);
    parts.bands->setMinimumWidth(140);
    parts.remove = new QPushButton(QStringLiteral("删除区段"), box);
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(new QLabel(QStringLiteral("营业额下限"), box));
    layout->addWidget(parts.lower);
    layout->addWidget(new QLabel(QStringLiteral("营业额上限"), box));
    layout->addWidget(parts.upper);
    layout->addWidget(parts.append);
    layout->addSpacing(16);
    layout->addWidget(new QLabel(QStringLiteral("删除营业额区段"), box));
    layout->addWidget(parts.bands);
    layout->addWidget(parts.remove);
    layout->addStretch(1);
    return parts;
}

// Only asks and deletes nothing; an answer other than Yes counts as a refusal.
bool BandEditorParts::ConfirmBandDelete(QWidget *parent)
{
    return MessageService::question(QStringLiteral("确定删除该营业额提成区段以及已设定的该区段的所有提成参数 ?"),
                                    MessageService::hintCaption(), MessageService::Buttons::YesNo, parent)
           == MessageService::Answer::Yes;
}

// The item data is the index into bands, not a lasting id, so the box must be refilled whenever
// the list changes. With bands 0～5000 and 5000～10000 the entries carry 0 and 1; once the first
// band is deleted, the remaining one is at 0, and an old entry would still say 1. Signals are not
// blocked, so a connected currentIndexChanged slot runs during the refill.
void BandEditorParts::FillBandBox(QComboBox *box, const QList<TurnoverBandRules::Band> &bands)
{
    box->clear();
    for (int i = 0; i < bands.size(); ++i)
        box->addItem(FloatToStr(bands[i].begin) + QStringLiteral("～") + FloatToStr(bands[i].end), i);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

// Blank text gives no value, which is different from a typed 0. Text that is no number raises
// Exception with this wording, so call it where that is caught, as inside the store function of
// EditorGridParts::StoreTyped.
std::optional<double> BandEditorParts::Entry(const QString &text)
{
    return EditorGridParts::TypedNumber(text, QStringLiteral("设置的提成参数数值有误"));
}

void BandEditorParts::FillJobs(QComboBox *box, Tdm_DAO &dao)
{
    PickList jobs;
    dao.GetJobList(jobs);
    box->clear();
    for (const PickItem &job : jobs)
        box->addItem(job.text, job.id);
    // With no jobs the index is -1 and currentData is invalid, which reads as job id 0;
    // FillEmployees takes that as no job.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

BandEditorParts::OwnerBar BandEditorParts::MakeOwnerBar(const QString &jobCaption, const QString &employeeCaption,
                                                       QWidget *parent)
{
    OwnerBar bar;
    bar.jobs = new QComboBox(parent);
    bar.jobs->setMinimumWidth(150);
    bar.employees = new QComboBox(parent);
    bar.employees->setMinimumWidth(150);
    bar.groups = new QPushButton(QStringLiteral("设置业绩类别"), parent);
    // The layout is created without a parent, unlike the widgets, so the caller has to add it to a
    // layout of its own, which then takes ownership.
    bar.layout = new QHBoxLayout;
    bar.layout->addWidget(new QLabel(jobCaption, parent));
    bar.layout->addWidget(bar.jobs);
    bar.layout->addWidget(new QLabel(employeeCaption, parent));
    bar.layout->addWidget(bar.employees);
    bar.layout->addStretch(1);
    bar.layout->addWidget(bar.groups);
    return bar;
}

bool BandEditorParts::EditGroups(CommissionStores &stores, QWidget *parent)
{
    // This local stays alive until Execute returns, so the callbacks taken from it can be used for
    // as long as that call runs.
    TurnoverCategoryGroups groups = stores.CategoryGroups();
    return Tfm_SetKeyCorrelate::Execute(QStringLiteral("设置员工业绩分类"), groups.Groups(), groups.UngroupedItems(),
                                        groups.Callbacks(), parent);
}

// Components 1 and 2 get the other-clients prefix only when distSpecify is set, while 3 and 4
// carry the designated prefix regardless. Component 2 gives "非指定客|固定提成" with distSpecify and plain
// "固定提成" without it; component 3 gives "指定客|提成率 %" in both cases.
QString BandEditorParts::ComponentTitle(int component, bool distSpecify)
{
    if (component == 0)
        return QStringLiteral("扣除成本率 %");
    const QString kind = component == 1 || component == 3 ? QStringLiteral("提成率 %") : QStringLiteral("固定提成");
    if (component <= 2)
        return (distSpecify ? QStringLiteral("非指定客|") : QString()) + kind;
    return QStringLiteral("指定客|") + kind;
}

void BandEditorParts::FillEmployees(QComboBox *box, Tdm_DAO &dao, int jobId)
{
    box->clear();
    // This entry is added before the job is looked at, so the box is never empty and index 0 can
    // be chosen below even for job id 0, where no employees are asked for.
    box->addItem(QStringLiteral("工种所属员工"), 0);
    if (jobId != 0) {
        PickList employees;
        dao.GetEmployeeList(employees, jobId);
        for (const PickItem &e : employees)
            box->addItem(e.text, e.id);
    }
    box->setCurrentIndex(0);
}

void BandEditorParts::FillCategoryTabs(QTabBar *tabs, bool statistics, const QString &services,
                                       const QString &products)
{
    // QTabBar has no call that clears it, so the tabs go one by one. The page index carries the
    // meaning afterwards: 0 is statistics or services, 1 is products.
    while (tabs->count() > 0)
        tabs->removeTab(0);
    if (statistics) {
        tabs->addTab(QStringLiteral("1.业绩统计分类"));
    } else {
        tabs->addTab(services);
        tabs->addTab(products);
    }
    tabs->setCurrentIndex(0);
}

// Column 0 holds the code, 1 the name, and the values start at 2, so valueColumns 3 fills columns
// 2 to 4; the grid needs those columns before the call. Old items are deleted with their rows, so
// pointers to them must not be kept. Setting items emits cellChanged, which an editor listening
// for typed values has to ignore during the fill.
void BandEditorParts::FillCategoryRows(QTableWidget *grid, const QList<CategoryBandRules::Category> &categories,
                                       int valueColumns)
{
    grid->setRowCount(0);
    for (const CategoryBandRules::Category &category : categories) {
        const int r = grid->rowCount();
        grid->insertRow(r);
        auto *code = new QTableWidgetItem(category.code);
        code->setData(Qt::UserRole, category.id);
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        auto *name = new QTableWidgetItem(category.name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 0, code);
        grid->setItem(r, 1, name);
        // Empty items are created so that item() returns an object for each value cell instead of
        // null.
        for (int c = 0; c < valueColumns; ++c)
            grid->setItem(r, 2 + c, new QTableWidgetItem);
    }
}

} // namespace quellix
