/*
 * Lets a user split his functions between two lists, those on his work desk and those left off it,
 * and stores the choice. ShowDeskSet builds the dialog, fills it through LoadDeskFunctions and
 * runs it modally. The lists themselves are the working state: MoveItems shifts entries between
 * them, and nothing goes back to m_functions until 确定 or 应用 calls SaveDeskFunctions, which reads
 * the ids from the left list.
 */
#include "TfrmDeskSet.h"

#include "TDM_DeskFunctions.h"
#include "core/widgets/HandlerGuard.h"
#include "core/sys/TDMSys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quellix {

// Leaves both lists empty; LoadDeskFunctions has to run before the dialog is shown, as ShowDeskSet
// does.
TfrmDeskSet::TfrmDeskSet(TDMSys &sys, TDM_DeskFunctions &functions, QWidget *parent)
    : QDialog(parent), m_sys(sys), m_functions(functions)
{
    setWindowTitle(QStringLiteral("工作台"));
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("我的工作台"));
    auto *hint = new QLabel(QStringLiteral("将您最常用的工作放入左边的框中，下次启动程序时，我的工作台中会将你左边的工作项目自动加载。"),
                            page);
    hint->setWordWrap(true);
    lstLoaded = new QListWidget(page);
    lstUnloaded = new QListWidget(page);
    for (QListWidget *l : {lstLoaded, lstUnloaded})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnToDesk = new QPushButton(QStringLiteral("<"), page);
    btnOffDesk = new QPushButton(QStringLiteral(">"), page);
    btnAllToDesk = new QPushButton(QStringLiteral("<<"), page);
    btnAllOffDesk = new QPushButton(QStringLiteral(">>"), page);
    auto *grid = new QGridLayout(page);
    grid->addWidget(hint, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("已加载项："), page), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("未加载项："), page), 1, 2);
    grid->addWidget(lstLoaded, 2, 0);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    for (QPushButton *b : {btnToDesk, btnOffDesk, btnAllToDesk, btnAllOffDesk}) {
        b->setFixedWidth(44);
        arrows->addWidget(b);
    }
    arrows->addStretch();
    grid->addLayout(arrows, 2, 1);
    grid->addWidget(lstUnloaded, 2, 2);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnApply = new QPushButton(QStringLiteral("应用"), this);
    // Nothing has been moved yet. MoveItems turns this on, and a save through this button turns it
    // off again.
    btnApply->setEnabled(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton *b : {btnOK, btnCancel, btnApply})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(bottom);
    resize(560, 460);

    connect(btnToDesk, &QPushButton::clicked, this, [this] { MoveItems(lstUnloaded, lstLoaded, false); });
    connect(btnOffDesk, &QPushButton::clicked, this, [this] { MoveItems(lstLoaded, lstUnloaded, false); });
    connect(btnAllToDesk, &QPushButton::clicked, this, [this] { MoveItems(lstUnloaded, lstLoaded, true); });
    connect(btnAllOffDesk, &QPushButton::clicked, this, [this] { MoveItems(lstLoaded, lstUnloaded, true); });
    // The handler does not ask which entry was hit but moves the selection, which after a plain
    // double click is that entry.
    connect(lstUnloaded, &QListWidget::itemDoubleClicked, this, [this] { MoveItems(lstUnloaded, lstLoaded, false); });
    connect(lstLoaded, &QListWidget::itemDoubleClicked, this, [this] { MoveItems(lstLoaded, lstUnloaded, false); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            // The save comes first, so an exception from it skips accept() and the dialog stays
            // open with the user's choice.
            SaveDeskFunctions();
            accept();
        });
    });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        HandlerGuard::Run(&m_sys, [this] {
            SaveDeskFunctions();
            btnApply->setEnabled(false);
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmDeskSet::ShowDeskSet(TDMSys &sys, TDM_DeskFunctions &functions, int page, QWidget *parent)
{
    (void)page;   // the dialog has the one page
    TfrmDeskSet dialog(sys, functions, parent);
    dialog.LoadDeskFunctions();
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

void TfrmDeskSet::LoadDeskFunctions()
{
    lstLoaded->clear();
    lstUnloaded->clear();
    for (const TDM_DeskFunctions::Entry &e : m_functions.LoadDeskFunctions(m_sys.User().ID().toInt())) {
        // Given a list as parent, the item appends itself there and belongs to it, so the clear()
        // calls above free it on the next load.
        auto *item = new QListWidgetItem(e.name, e.onDesk ? lstLoaded : lstUnloaded);
        item->setData(Qt::UserRole, e.functionId);
    }
}

void TfrmDeskSet::MoveItems(QListWidget *from, QListWidget *to, bool all)
{
    // Gathered before anything moves, because taking a row shifts those below it: with rows 1 and
    // 2 selected, taking row 1 makes the other one row 1, and a single pass would step over it.
    QList<QListWidgetItem *> moving;
    for (int i = 0; i < from->count(); ++i)
        if (all || from->item(i)->isSelected())
            moving << from->item(i);
    for (QListWidgetItem *item : moving) {
        // The row is looked up afresh each time, as earlier removals have shifted it. takeItem
        // gives up ownership and addItem hands it to the other list, so the item keeps its
        // function id.
        from->takeItem(from->row(item));
        item->setSelected(false);
        to->addItem(item);
    }
    if (!moving.isEmpty())
        btnApply->setEnabled(true);
}

// Reads the left list from top to bottom, so entries moved over last come last. An empty list
// gives an empty result, which SaveDeskFunctions passes on as it is.
QList<int> TfrmDeskSet::DeskFunctionIds() const
{
    QList<int> ids;
    for (int i = 0; i < lstLoaded->count(); ++i)
        ids << lstLoaded->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

void TfrmDeskSet::SaveDeskFunctions()
{
    m_functions.SaveDeskFunctions(m_sys.User().ID().toInt(), DeskFunctionIds());
}

} // namespace quellix
