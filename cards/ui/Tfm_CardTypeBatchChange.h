/*
 * Declares a modal dialog that works through the caller's command object and reports its outcome
 * as a flag instead of the dialog result.
 */
#pragma once

#include "cards/CardTypeListCommands.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace quellix {

// Moves every card of one type to another type of the same sale kind
// ("批量更改卡类型").
class Tfm_CardTypeBatchChange : public QDialog
{
    Q_OBJECT
public:
    Tfm_CardTypeBatchChange(CardTypeListCommands &commands, int cardTypeId, int saleKind, const QString &name,
                            QWidget *parent = nullptr);
    // Returns true only when the move was carried out.
    static bool ShowCardTypeBatchChange(CardTypeListCommands &commands, int cardTypeId, int saleKind, const QString &name,
                                        QWidget *parent = nullptr);

    QComboBox *NewTypeCombo() const { return m_newType; }
    QPushButton *ChangeButton() const { return m_change; }
    bool Changed() const { return m_changed; }

private:
    // Borrowed, so it must outlive the dialog.
    CardTypeListCommands &m_commands;
    int m_cardTypeId;
    // Stays false after a cancel, a declined question or a refused change.
    bool m_changed = false;
    QComboBox *m_newType = nullptr;
    QPushButton *m_change = nullptr;
};

} // namespace quellix
