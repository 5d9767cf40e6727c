#pragma once

#include "cards/CardTypeListCommands.h"
#include "core/widgets/TfListFormBase.h"

class QAction;
class QComboBox;
class QTableView;

namespace quellix {

class MemTableModel;
struct CardTypeServices;

// The card-type list ("会员卡类型"): every type the shop may use, with the
// commands that create, change, delete, stop and restart them, change the
// cards of a type, and choose the default type of temporary electronic cards.
class TfrmMemberCardTypeList : public TfListFormBase
{
    Q_OBJECT
public:
    TfrmMemberCardTypeList(const CardTypeServices &services, bool readOnly, QWidget *parent = nullptr);

    static void ShowMemberCardTypeList(const CardTypeServices &services, bool readOnly, QWidget *parent = nullptr);

    enum Command { NewMoney, NewCount, NewPackage, Edit, Delete, StopStart, Reapply, Convert, BatchChange };
    // Runs a command on the current row, as its button or menu item does.
    void Run(Command command);
    QAction *Action(Command command) const { return m_actions.value(command); }
    QTableView *Grid() const { return m_grid; }
    QComboBox *TempCardCombo() const { return m_tempCard; }
    void LoadList();

private:
    void fitGridColumns();
    void build();
    void refreshStopCaption();
    void afterPackageEditor(int id, bool replace);
    // A type of another shop: the refusal for the command, else empty.
    QString foreignRefusal(const QString &sharedText) const;

    const CardTypeServices &m_s;
    CardTypeListCommands m_commands;
    bool m_readOnly;
    int m_tempTypeId = 0;
    int m_tempKind = 1;
    bool m_filling = false;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QComboBox *m_tempCard = nullptr;
    QAction *m_stopButton = nullptr; // the tool-bar twin of StopStart
    QMap<Command, QAction *> m_actions;
};

} // namespace quellix
