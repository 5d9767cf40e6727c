/*
 * Declares a dialog in which one table, a list and a memo show the same drafts, while a mode
 * decides which commands are open.
 */
#pragma once

#include "core/data/MemTable.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

class SMSContentDrafts;

// "短信草稿": the shop's SMS drafts, written, kept and picked for the SMS
// window.
class Tfm_SMSContentDraft : public QDialog
{
    Q_OBJECT

public:
    // With selectAllowed false the drafts can still be written and deleted, but not chosen.
    Tfm_SMSContentDraft(SMSContentDrafts &drafts, bool selectAllowed, QWidget *parent = nullptr);

    // The chosen draft's text; "" when none was chosen.
    static QString SelectDraft(SMSContentDrafts &drafts, bool selectAllowed, QWidget *parent = nullptr);

    void New();
    void Delete();
    void Save();
    void Cancel();
    void Choose();
    QString Chosen() const { return m_chosen; }

    QPlainTextEdit *Memo() const { return m_memo; }
    QTableWidget *List() const { return m_list; }
    QPushButton *Button(const QString &caption) const;
    QLabel *CountLabel() const { return m_countLabel; }
    QLabel *LengthLabel() const { return m_lengthLabel; }
    MemTable &Drafts() { return m_table; }

private:
    // Insert has no record behind it yet; Edit belongs to the table's current record.
    enum class Mode { Browse, Insert, Edit };
    void reload(int selectId);
    void showCurrent();
    void updateControls();

    // Held by reference, so it must outlive the dialog.
    SMSContentDrafts &m_drafts;
    bool m_selectAllowed;
    Mode m_mode = Mode::Browse;
    // Set while the code fills the list or memo, to silence their change handlers.
    bool m_loading = false;
    MemTable m_table;
    // Stays empty unless Choose succeeds.
    QString m_chosen;
    QPlainTextEdit *m_memo;
    QTableWidget *m_list;
    QLabel *m_countLabel;
    QLabel *m_lengthLabel;
    QList<QPushButton *> m_buttons;
};

} // namespace quellix
