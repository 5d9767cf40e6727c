/*
 * Builds the left filter panel beside the sheet and ties the search button to Find, which wipes
 * the shown condition and hands over to the derived report's ExecuteQuery.
 */
#include "TfrmReportBase.h"

#include "core/widgets/HandlerGuard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmReportBase::TfrmReportBase(IReportContext &context, QWidget *parent) : ReportSheetForm(context, parent)
{
    setObjectName(QStringLiteral("frmReportBase"));
    pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setFixedWidth(220);
    grpCondition = new QGroupBox(QStringLiteral("条件"), pnlLeft);
    m_filters = new QVBoxLayout(grpCondition);
    btnFind = new QPushButton(QStringLiteral("查 找(&F)"), pnlLeft);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // Otherwise Enter in a filter field of the dialog could press the button and start a search.
    btnFind->setAutoDefault(false);
    auto *left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(grpCondition);
    left->addWidget(btnFind);
    left->addStretch(1);
    Body()->insertWidget(0, pnlLeft);
    connect(btnFind, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { Find(); }); });
}

void TfrmReportBase::Find()
{
    // Cleared first, so a report that sets no condition text does not show the last search's.
    SetCondition(QString());
    ExecuteQuery();
}

} // namespace quellix
