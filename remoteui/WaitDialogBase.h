#pragma once

#include <QDialog>

class QEventLoop;
class QFrame;

namespace quellix {

// What the wait dialogs share: a modal loop of their own that keeps the
// screen alive while the GUI thread waits, a first phase in which the
// dialog is there (input goes nowhere else) but shows nothing, and the
// border and panel that appear once the wait has lasted. The user cannot
// close it with Escape or the window manager, only with its own button.
class WaitDialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit WaitDialogBase(QWidget *parent = nullptr);

    // True while the dialog shows its border and panel.
    bool Revealed() const { return m_revealed && m_loop != nullptr; }
    // True while its modal loop runs.
    bool Showing() const { return m_loop != nullptr; }
    // Shown and not yet told to close.
    bool Running() const { return m_loop != nullptr && !m_endRequested; }

protected:
    // The panel that the first phase hides.
    void setPanel(QFrame *panel) { m_panel = panel; }
    QFrame *panel() const { return m_panel; }
    void enterHiddenPhase();
    void reveal();
    // Shows the dialog modally until endModal.
    void runModal();
    void endModal();

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void centre();

    QFrame *m_panel = nullptr;
    QEventLoop *m_loop = nullptr;
    bool m_revealed = false;
    bool m_endRequested = false;
};

} // namespace quellix
