/*
 * Drives a modal editor for commission parameters whose grid comes from a derived class through
 * Load and applyReadOnly. Run fills the grid first, then sets the sync box and the read-only
 * state, and blocks until the dialog closes. Handlers wrapped by guarded do nothing while
 * m_filling is set, so filling the boxes does not count as user input.
 */
#include "TurnoverGainEditor.h"

#include "BandEditorParts.h"
#include "EditorGridParts.h"

#include "commission/CommissionStores.h"
#include "core/widgets/HandlerGuard.h"

#include <QCheckBox>

namespace quellix {

TurnoverGainEditor::TurnoverGainEditor(CommissionStores &stores, bool distSpecify, bool distBillKind,
                                       QWidget *parent)
    : QDialog(parent), m_stores(stores), m_distSpecify(distSpecify), m_distBillKind(distBillKind)
{
    chkSync = new QCheckBox(this);
}

TurnoverGainEditor::~TurnoverGainEditor() = default;

void TurnoverGainEditor::Run(bool &syncToEmployees, bool readOnly)
{
    Load();
    chkSync->setChecked(syncToEmployees);
    SetReadOnly(readOnly);
    exec();
    // Read back however the dialog was closed: the result of exec is not looked at.
    syncToEmployees = chkSync->isChecked();
}

void TurnoverGainEditor::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly();
}

QString TurnoverGainEditor::SyncCaption()
{
    return QStringLiteral("“工种”提成参数改变后“工种”所属“员工”提成参数与“工种”提成参数统一");
}

QWidget *TurnoverGainEditor::inheritedLegend()
{
    return BandEditorParts::InheritedLegend(QStringLiteral("”数值的提成数据是“员工”从所属“工种”继承的提成数据。"),
                                            this);
}

void TurnoverGainEditor::BitBtn1Click()
{
    if (m_readOnly)
        return;
    if (BandEditorParts::EditGroups(m_stores, this))
        Load();
}

std::function<void()> TurnoverGainEditor::guarded(std::function<void()> body)
{
    return [this, body = std::move(body)] {
        if (!m_filling)
            HandlerGuard::Run(nullptr, body);
    };
}

void TurnoverGainEditor::storeEntry(const QString &text, const std::function<void(std::optional<double>)> &store,
                                    const std::function<void()> &redraw)
{
    // Entry runs inside the lambda, so text it refuses fails within StoreTyped and not here.
    EditorGridParts::StoreTyped(this, [&] { store(BandEditorParts::Entry(text)); }, redraw);
}

} // namespace quellix
