#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace quellix {

class MemTable;
class Tdm_RemoteSvr;
class Tfm_RemoteCallWaitDlg;

// Walks the user through the card operations the server booked for this
// shop that no local bill matches, one at a time, and sends the user's
// answer for each (cancel the booking, or ignore the mismatch) to the
// server. A record the server took leaves the caller's table for good.
class Tfm_CardOperateResultAffirmDisposeDlg : public QDialog
{
    Q_OBJECT

public:
    // `records` holds the fields of the card-operation results; `wait` is
    // the dialog the answers wait behind (its instance when null).
    Tfm_CardOperateResultAffirmDisposeDlg(MemTable &records, bool mayAct, Tdm_RemoteSvr &remote,
                                          Tfm_RemoteCallWaitDlg *wait = nullptr, QWidget *parent = nullptr);

    // Shows the records modally; promptAgain false shows the box "do not
    // show again" ticked, and on return it is the negation of that box.
    static void Execute(MemTable &records, bool mayAct, bool &promptAgain, Tdm_RemoteSvr &remote,
                        Tfm_RemoteCallWaitDlg *wait = nullptr, QWidget *parent = nullptr);

    // The text a record shows (prefix, its type's line, the advice line).
    static QString RecordText(const MemTable &records);
    // What the wait shows while a record's cancel runs.
    static QString CancelWaitContent(int type);

    // The buttons' handlers; a refusal is shown, not raised.
    void Btn_CancelClick();
    void Btn_IgnoreClick();
    void Btn_NextClick();
    void Btn_PriorClick();
    void Btn_CloseClick();

    QString GroupCaption() const;
    QString MemoText() const;
    QPushButton *CancelButton() const { return Btn_Cancel; }
    QPushButton *IgnoreButton() const { return Btn_Ignore; }
    QPushButton *NextButton() const { return Btn_Next; }
    QPushButton *PriorButton() const { return Btn_Prior; }
    QPushButton *CloseButton() const { return Btn_Close; }
    QCheckBox *PromptAgainBox() const { return CheckBox_PromptAgain; }

private:
    void ShowRecord();
    // Sends the answer for the current record and applies the outcome.
    void Dispose(const QString &verb, const QString &waitContent, const QString &doneText);
    void RunGuarded(void (Tfm_CardOperateResultAffirmDisposeDlg::*step)());

    MemTable &m_records;
    bool m_mayAct;
    Tdm_RemoteSvr &m_remote;
    Tfm_RemoteCallWaitDlg *m_wait;

    QGroupBox *GroupBox_Info;
    QPlainTextEdit *Memo_Info;
    QPushButton *Btn_Cancel;
    QPushButton *Btn_Ignore;
    QPushButton *Btn_Next;
    QPushButton *Btn_Prior;
    QPushButton *Btn_Close;
    QCheckBox *CheckBox_PromptAgain;
};

} // namespace quellix
