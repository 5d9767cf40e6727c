#pragma once

#include "reports/framework/TDM_CodedReports.h"

#include <QDialog>

class QLabel;
class QToolButton;

namespace quellix {

class IReportContext;

// A report menu: a title and a link per report, each opening its report
// modally in front of the menu.
class TfrmReportListBase : public QDialog
{
    Q_OBJECT
public:
    struct Link
    {
        QString caption;
        CodedReport report;
    };

    TfrmReportListBase(TDM_CodedReports &reports, IReportContext &context, const QString &title,
                       const QList<Link> &links, QWidget *parent = nullptr);

    // "前台报表" (507) and "店内收、支报表" (607).
    static QList<Link> SaleLinks();
    static QList<Link> ExpenseLinks();
    // Creates a menu, shows it modally and frees it.
    static void Execute(TDM_CodedReports &reports, IReportContext &context, const QString &title,
                        const QList<Link> &links, QWidget *parent);

    // Opens the report of a link.
    void OpenLink(int index);
    QList<QToolButton *> LinkButtons() const { return m_buttons; }

    QLabel *lblTitle = nullptr;

private:
    TDM_CodedReports &m_reports;
    IReportContext &m_context;
    QList<Link> m_links;
    QList<QToolButton *> m_buttons;
};

} // namespace quellix
