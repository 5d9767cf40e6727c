#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenuBar;
class QToolBar;

namespace quellix {

class TfrmSaleBill;

// The cashier's menu bar with the tool bar under it, built from one table of
// the window's commands, and the row of member tools over the lines. Each
// entry runs a command of the window; the tool bar's buttons run their menu
// entries.
class SaleBillCommandBars : public QWidget
{
    Q_OBJECT

public:
    // What decides which entries are offered: a help window, the lines'
    // employee command, the item input dialog of the new style's lines and
    // a visual-card printer.
    struct Offers
    {
        bool help = false;
        bool employeeCommand = false;
        bool itemInput = false;
        bool visualCard = false;
    };
    SaleBillCommandBars(TfrmSaleBill &window, const Offers &offers);

    // The menu entry of this caption; null when there is none.
    QAction *Action(const QString &caption) const;
    // The member tools' buttons (history, card, accounts, records, card
    // pay, item picker), which take no focus.
    static QHBoxLayout *MemberTools(TfrmSaleBill &window);

private:
    void buildMenus(const Offers &offers);
    void buildToolBar();

    TfrmSaleBill &m_window;
    QMenuBar *MainMenu1 = nullptr;
    QToolBar *RzToolbar1 = nullptr;
    QList<QAction *> m_actions;
};

} // namespace quellix
