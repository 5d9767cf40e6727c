/*
 * Shows the stored reports of one function number in two parallel widgets, an icon list and a
 * detail tree, stacked so that one is seen at a time. The constructor builds an empty list, so
 * LoadReports has to be called to fill it. Both widgets are filled from m_items in the same order
 * and carry the report id in Qt::UserRole, which is how a selection leads back to a report.
 * Opening runs from the selected id to the stored statement, through the condition dialog where
 * the report has parameters, and on to a modal viewer.
 */
#include "TfrmReportList.h"

#include "TfrmReport.h"
#include "TfrmReportParam.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/HandlerGuard.h"
#include "reports/framework/IReportContext.h"

#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmReportList::TfrmReportList(TDM_StoredReports &reports, IReportContext &context, int functionId, QWidget *parent)
    : QDialog(parent), m_reports(reports), m_context(context), m_functionId(functionId)
{
    setObjectName(QStringLiteral("frmReportList"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(760, 480);

    mnuOpen = new QAction(QStringLiteral("打开(&O)..."), this);
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuRefresh = new QAction(QStringLiteral("刷新(&F)"), this);
    mnuRefresh->setObjectName(QStringLiteral("mnuRefresh"));
    mnuExit = new QAction(QStringLiteral("退出(&X)"), this);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuOpen, &QAction::triggered, this, [this] { HandlerGuard::Run(nullptr, [this] { OpenSelected(); }); });
    connect(mnuRefresh, &QAction::triggered, this, [this] { HandlerGuard::Run(nullptr, [this] { Refresh(); }); });
    connect(mnuExit, &QAction::triggered, this, &QDialog::reject);

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuOpen);
    file->addAction(mnuRefresh);
    file->addSeparator();
    file->addAction(mnuExit);
    QMenu *view = menuBar->addMenu(QStringLiteral("查看(&V)"));
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu"));
    // The two view menus tick the same view.
    for (QMenu *menu : {view, popup}) {
        // An exclusive action group allows one ticked action, so each menu needs a group of its
        // own for both to show the tick.
        auto *group = new QActionGroup(this);
        QList<QAction *> actions;
        // The order has to follow the View enum, because SetView uses the enum value as an index
        // into these actions: Details is 3 and ticks the fourth.
        const QList<QPair<QString, View>> views{{QStringLiteral("大图标(&G)"), View::LargeIcons},
                                                {QStringLiteral("小图标(&M)"), View::SmallIcons},
                                                {QStringLiteral("列表(&L)"), View::List},
                                                {QStringLiteral("详细信息(&D)"), View::Details}};
        // showPopup counts on this order, with the open command at position 0 and its separator at
        // 1.
        if (menu == popup) {
            popup->addAction(mnuOpen);
            popup->addSeparator();
        }
        for (const auto &[caption, v] : views) {
            QAction *a = menu->addAction(caption);
            a->setCheckable(true);
            group->addAction(a);
            // A plain copy, because before C++20 a lambda may not capture a structured binding.
            const View chosen = v;
            connect(a, &QAction::triggered, this, [this, chosen] { SetView(chosen); });
            actions << a;
        }
        if (menu == popup) {
            popup->addSeparator();
            popup->addAction(mnuRefresh);
        }
        m_viewGroups << group;
        m_viewActions << actions;
    }

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *look = tools->addAction(QStringLiteral("查看"));
    look->setObjectName(QStringLiteral("TBOpen"));
    // The tool bar button and the double clicks trigger the menu action, so opening takes one path
    // through the same guarded handler.
    connect(look, &QAction::triggered, mnuOpen, &QAction::trigger);
    QAction *refresh = tools->addAction(QStringLiteral("刷新"));
    connect(refresh, &QAction::triggered, mnuRefresh, &QAction::trigger);
    QAction *quit = tools->addAction(QStringLiteral("退出"));
    connect(quit, &QAction::triggered, this, &QDialog::reject);

    lvIcons = new QListWidget(this);
    lvIcons->setObjectName(QStringLiteral("lvReports"));
    lvIcons->setContextMenuPolicy(Qt::CustomContextMenu);
    // Icon mode would let the user drag icons about; a movement set explicitly stays when SetView
    // changes the view mode.
    lvIcons->setMovement(QListView::Static);
    lvIcons->setResizeMode(QListView::Adjust);
    lvDetails = new QTreeWidget(this);
    lvDetails->setObjectName(QStringLiteral("lvReportDetails"));
    lvDetails->setRootIsDecorated(false);
    lvDetails->setContextMenuPolicy(Qt::CustomContextMenu);
    lvDetails->setHeaderLabels({QStringLiteral("报表名称"), QStringLiteral("报表标题"), QStringLiteral("创建人"),
                                QStringLiteral("创建时间"), QStringLiteral("修改人"), QStringLiteral("修改时间"),
                                QStringLiteral("描述")});
    for (QWidget *w : {static_cast<QWidget *>(lvIcons), static_cast<QWidget *>(lvDetails)})
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &p) { showPopup(w->mapToGlobal(p)); });
    connect(lvIcons, &QListWidget::itemDoubleClicked, mnuOpen, &QAction::trigger);
    connect(lvDetails, &QTreeWidget::itemDoubleClicked, mnuOpen, &QAction::trigger);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(lvIcons);
    m_stack->addWidget(lvDetails);

    auto *layout = new QVBoxLayout(this);
    // A QDialog has no menu bar of its own, so the layout places it above the other widgets.
    layout->setMenuBar(menuBar);
    layout->addWidget(tools);
    layout->addWidget(m_stack, 1);
    addAction(mnuOpen);
    // Comes after the lists, the stack and the view actions are made, since SetView uses them all.
    SetView(View::LargeIcons);
    SetCaption();
}

void TfrmReportList::SetCaption() { setWindowTitle(m_reports.FunctionCaption(m_functionId)); }

void TfrmReportList::LoadReports()
{
    // Emptied before the call, so a failed load leaves an empty list and not the earlier reports.
    m_items.clear();
    try {
        m_items = m_reports.LoadReports(m_functionId);
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
    fill();
}

void TfrmReportList::Refresh() { LoadReports(); }

void TfrmReportList::fill()
{
    lvIcons->clear();
    lvDetails->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const StoredReportItem &r : m_items) {
        auto *item = new QListWidgetItem(icon, r.name, lvIcons);
        item->setData(Qt::UserRole, r.id);
        item->setToolTip(r.title);
        auto *row = new QTreeWidgetItem(lvDetails, {r.name, r.title, r.creator, r.createDate, r.modifier, r.modifyDate,
                                                    r.describe});
        row->setIcon(0, icon);
        row->setData(0, Qt::UserRole, r.id);
    }
    for (int c = 0; c < lvDetails->columnCount(); ++c)
        lvDetails->resizeColumnToContents(c);
}

void TfrmReportList::SetView(View view)
{
    m_view = view;
    switch (view) {
    case View::LargeIcons:
        lvIcons->setViewMode(QListView::IconMode);
        lvIcons->setIconSize(QSize(48, 48));
        lvIcons->setGridSize(QSize(120, 90));
        lvIcons->setWordWrap(true);
        break;
    case View::SmallIcons:
        lvIcons->setViewMode(QListView::IconMode);
        lvIcons->setIconSize(QSize(16, 16));
        lvIcons->setGridSize(QSize(150, 28));
        break;
    case View::List:
        lvIcons->setViewMode(QListView::ListMode);
        lvIcons->setIconSize(QSize(16, 16));
        // An invalid size turns the fixed grid off, so items are laid out by their own size.
        lvIcons->setGridSize(QSize());
        break;
    case View::Details:
        break;
    }
    const int selected = SelectedReportId();
    m_stack->setCurrentWidget(view == View::Details ? static_cast<QWidget *>(lvDetails) : lvIcons);
    SelectReport(selected);
    // Ticks the entry in both menus; setChecked emits toggled but not triggered, so it does not
    // call SetView again.
    for (const QList<QAction *> &actions : m_viewActions)
        actions[int(view)]->setChecked(true);
}

// Reads the widget of the current view and returns 0 when nothing is selected. An item can be
// current without being selected, so both are tested.
int TfrmReportList::SelectedReportId() const
{
    if (m_view == View::Details) {
        const QTreeWidgetItem *item = lvDetails->currentItem();
        return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : 0;
    }
    const QListWidgetItem *item = lvIcons->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

// Selects in both widgets, using the row found in the icon list for the detail tree as well; an id
// that is not listed leaves the selection alone.
void TfrmReportList::SelectReport(int reportId)
{
    for (int i = 0; i < lvIcons->count(); ++i)
        if (lvIcons->item(i)->data(Qt::UserRole).toInt() == reportId) {
            lvIcons->setCurrentRow(i);
            lvDetails->setCurrentItem(lvDetails->topLevelItem(i));
        }
}

void TfrmReportList::showPopup(const QPoint &at)
{
    // "打开(&O)..." and its separator only while an item is selected.
    const bool selected = SelectedReportId() > 0;
    // The File menu shares this action, so it is made visible again once the popup closes; exec
    // blocks until then.
    mnuOpen->setVisible(selected);
    popup->actions().value(1)->setVisible(selected);
    popup->exec(at);
    mnuOpen->setVisible(true);
}

void TfrmReportList::OpenSelected()
{
    // Comes before the selection or the statement is read; a refusal has to arrive as an exception
    // to stop the opening.
    m_context.NeedPurview(m_functionId);
    const int id = SelectedReportId();
    if (id <= 0)
        return;
    QString title;
    for (const StoredReportItem &r : m_items)
        if (r.id == id)
            title = r.title;
    const QString sql = m_reports.ReportSql(id);
    TfrmReportParam conditions(m_reports, id, sql, this);
    // The starting statement serves a report without parameters; with them, the one the dialog has
    // bound replaces it.
    ReportStatement statement = TDM_StoredReports::Unbound(sql);
    if (m_reports.HasParams(id, sql)) {
        if (conditions.Execute() != QDialog::Accepted)
            return;
        statement = conditions.Statement();
    }
    // The stored text goes along with the bound statement, so the viewer can ask the conditions
    // again and bind anew.
    TfrmReport viewer(m_reports, m_context, title, id, statement.conditionText, sql, statement, this);
    viewer.exec();
}

} // namespace quellix
