#pragma once

#include "reports/framework/TDM_StoredReports.h"

#include <QDialog>

class QAction;
class QActionGroup;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTreeWidget;

namespace quellix {

// The stored reports of one function number, as icons or a detail list;
// a double click or "打开(&O)..." asks the report's conditions and opens it.
class TfrmReportList : public QDialog
{
    Q_OBJECT
public:
    enum class View { LargeIcons, SmallIcons, List, Details };

    TfrmReportList(TDM_StoredReports &reports, IReportContext &context, int functionId, QWidget *parent = nullptr);

    void SetCaption();
    // Fills the list; a user without the right is told so and sees none.
    void LoadReports();
    void SetView(View view);
    View CurrentView() const { return m_view; }
    // Opens the report of the selected item (conditions first when it has any).
    void OpenSelected();
    void Refresh();
    int SelectedReportId() const;
    void SelectReport(int reportId);
    int ReportCount() const { return int(m_items.size()); }

    QListWidget *lvIcons = nullptr;
    QTreeWidget *lvDetails = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuRefresh = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *popup = nullptr;

private:
    void fill();
    void showPopup(const QPoint &at);

    TDM_StoredReports &m_reports;
    IReportContext &m_context;
    int m_functionId;
    QList<StoredReportItem> m_items;
    View m_view = View::LargeIcons;
    QStackedWidget *m_stack = nullptr;
    QList<QActionGroup *> m_viewGroups;
    QList<QList<QAction *>> m_viewActions;
};

} // namespace quellix
