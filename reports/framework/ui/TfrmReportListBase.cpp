/*
 * Turns a list of caption and report pairs into a dialog of buttons, two to a row. A button's
 * click carries only its index, and OpenLink looks that index up in m_links to run the coded
 * report. The two static lists supply ready-made menus, which Execute can show with a title from
 * the caller. The data module and context are held by reference and passed on to the reports, so
 * both must outlive the menu.
 */
#include "TfrmReportListBase.h"

#include "TfrmCodedReport.h"

#include "core/widgets/HandlerGuard.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

TfrmReportListBase::TfrmReportListBase(TDM_CodedReports &reports, IReportContext &context, const QString &title,
                                       const QList<Link> &links, QWidget *parent)
    : QDialog(parent), m_reports(reports), m_context(context), m_links(links)
{
    setObjectName(QStringLiteral("frmReportListBase"));
    // The menu's own title replaces the base's.
    setWindowTitle(QStringLiteral("报表列表"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *titlePanel = new QWidget(this);
    titlePanel->setObjectName(QStringLiteral("pnlTitle"));
    // Without this attribute a plain child widget may not paint the background its style sheet
    // gives.
    titlePanel->setAttribute(Qt::WA_StyledBackground, true);
    // On the panels, not the window: the reports opened from the menu are
    // its children and keep their own look.
    titlePanel->setStyleSheet(QStringLiteral("#pnlTitle { background: #2f5f98; } "
                                             "#lblTitle { color: white; font-size: 16pt; font-weight: bold; padding: 10px; }"));
    lblTitle = new QLabel(QStringLiteral("XX报表"), titlePanel);
    lblTitle->setText(title);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    auto *titleLayout = new QHBoxLayout(titlePanel);
    titleLayout->setContentsMargins(8, 4, 8, 4);
    titleLayout->addWidget(lblTitle);

    auto *linkPanel = new QWidget(this);
    linkPanel->setObjectName(QStringLiteral("pnlLinks"));
    linkPanel->setAttribute(Qt::WA_StyledBackground, true);
    linkPanel->setStyleSheet(QStringLiteral(
        "#pnlLinks { background: #eef2f8; } "
        "QToolButton#ReportLink { border: none; color: #1a4f9c; font-size: 11pt; padding: 6px; } "
        "QToolButton#ReportLink:hover { text-decoration: underline; background: #dde8f8; }"));
    auto *grid = new QGridLayout(linkPanel);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(32);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (int i = 0; i < links.size(); ++i) {
        // The picture and the caption open the same report.
        auto *b = new QToolButton(linkPanel);
        // One name for all the buttons, because the panel's style sheet selects them by it.
        b->setObjectName(QStringLiteral("ReportLink"));
        b->setText(links[i].caption);
        b->setIcon(icon);
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, i] { HandlerGuard::Run(nullptr, [this, i] { OpenLink(i); }); });
        // Fills left to right, then down: index 5 goes to row 2, column 1.
        grid->addWidget(b, i / 2, i % 2, Qt::AlignLeft);
        m_buttons << b;
    }
    // The empty row below the last one takes the spare height, keeping the links at the top: 8
    // links use rows 0 to 3 and row 4 stretches, while 3 links use two rows and row 2 stretches.
    grid->setRowStretch(int(links.size() + 1) / 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titlePanel);
    layout->addWidget(linkPanel, 1);
    // An odd link count rounds up to a full row: 3 links give a height of 120 + 60 * 2 = 240, and
    // 8 give 360.
    resize(640, 120 + 60 * int((links.size() + 1) / 2));
}

// The order here is the order on the menu; a caption stands beside its report, so moving a pair
// needs no other change.
QList<TfrmReportListBase::Link> TfrmReportListBase::SaleLinks()
{
    return {{QStringLiteral("前台收银汇总表"), CodedReport::SaleBillTotal},
            {QStringLiteral("前台收银每日汇总表"), CodedReport::SaleBillTotalByDay},
            {QStringLiteral("收入明细表"), CodedReport::RevenueEntry},
            {QStringLiteral("收入统计表"), CodedReport::RevenueTotal},
            {QStringLiteral("前台项目、产品汇总表"), CodedReport::SaleItemTotal},
            {QStringLiteral("前台项目、产品分类汇总表"), CodedReport::SaleItemTypeTotal},
            {QStringLiteral("员工提成明细表"), CodedReport::EmpGainEntry},
            {QStringLiteral("员工提成统计表"), CodedReport::EmpGainTotal}};
}

QList<TfrmReportListBase::Link> TfrmReportListBase::ExpenseLinks()
{
    return {{QStringLiteral("店内收、支明细表"), CodedReport::ExpenseEntry},
            {QStringLiteral("店内收、支项目汇总表"), CodedReport::ExpenseItemTotal}};
}

void TfrmReportListBase::Execute(TDM_CodedReports &reports, IReportContext &context, const QString &title,
                                 const QList<Link> &links, QWidget *parent)
{
    TfrmReportListBase menu(reports, context, title, links, parent);
    menu.exec();
}

void TfrmReportListBase::OpenLink(int index)
{
    // OpenLink is public, so an index outside the list is ignored and opens nothing.
    if (index < 0 || index >= m_links.size())
        return;
    TfrmCodedReport::Execute(m_reports, m_context, m_links[index].report, this);
}

} // namespace quellix
