#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QPushButton;

namespace quellix {

class IItemArrange;

// The dispatch of the current bill line ("账单项目派工操作"): dispatch it,
// dispatch it again, complete, cancel or reprint its sheet. Its buttons send
// commands to the line frame; its options are the dispatch module's and are
// written back at every tick.
class Tfm_BillItemArrangeOperate : public QDialog
{
    Q_OBJECT

public:
    using CommandHandler = std::function<void(const QString &command)>;

    Tfm_BillItemArrangeOperate(int arrangeId, int status, IItemArrange &arrange, CommandHandler onCommand,
                               bool reArrangeAllowed, QWidget *parent = nullptr);

    static void Execute(int arrangeId, int status, IItemArrange &arrange, CommandHandler onCommand,
                        bool reArrangeAllowed, QWidget *parent = nullptr);

    // 0 no dispatch yet, else the dispatch's status + 1.
    int State() const { return m_state; }
    QPushButton *Button(int which) const { return m_buttons[which]; }
    QCheckBox *PrintBox() const { return m_print; }
    QCheckBox *PriorCompleteBox() const { return m_priorComplete; }
    QCheckBox *ClearDetailsBox() const { return m_clearDetails; }

    enum Buttons { Arrange, ReArrange, Complete, Cancel, RePrint, ButtonCount };

private:
    void send(const QString &command, bool close);
    QString arrangeCommand() const;

    IItemArrange &m_arrange;
    CommandHandler m_onCommand;
    int m_state = 0;
    QPushButton *m_buttons[ButtonCount] = {};
    QCheckBox *m_print = nullptr;
    QCheckBox *m_priorComplete = nullptr;
    QCheckBox *m_clearDetails = nullptr;
};

} // namespace quellix
