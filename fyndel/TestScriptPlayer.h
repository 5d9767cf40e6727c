#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QDialog;

namespace quellix::fyndel {

class TfrmFyndel;

// Plays a file of user steps (typing, keys, clicks, closing) into the modal
// look-up dialog and writes what the user would see to a trace file, so the
// library's own tests can drive the real dialog from a plain C host. It is
// created only when FYNDEL_TEST_SCRIPT names a script; it delivers ordinary
// input events, so the dialog behaves exactly as when a person uses it.
// Steps wait for the list to be read, except those written "early ...".
class TestScriptPlayer : public QObject
{
    Q_OBJECT
public:
    // Null when the environment names no script.
    static std::unique_ptr<TestScriptPlayer> fromEnvironment(TfrmFyndel *form);
    // Writes one line to the trace named by FYNDEL_TEST_TRACE (if any).
    static void trace(const QString &line);

    TestScriptPlayer(QStringList steps, TfrmFyndel *form);
    void start();

private:
    void next();
    bool ready() const;
    void run(const QString &line);
    void dump();
    void sendKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    QWidget *keyTarget() const;

    QStringList m_steps;
    int m_next = 0;
    int m_waited = 0;
    QPointer<TfrmFyndel> m_form;
    bool m_shownTraced = false;
};

} // namespace quellix::fyndel
