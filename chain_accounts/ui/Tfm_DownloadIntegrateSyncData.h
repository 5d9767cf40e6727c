#pragma once

#include <QDialog>
#include <QTimer>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quellix {

class Tdm_SvrReduData;

// The small dialog in which the user starts a full download of the card data
// mirror, follows its lines and stops waiting for it. Only one is open at a
// time (CurrentFullSyncDialog); the mirror talks to it through queued
// signals, never from its worker threads.
class Tfm_DownloadIntegrateSyncData : public QDialog
{
    Q_OBJECT

public:
    explicit Tfm_DownloadIntegrateSyncData(Tdm_SvrReduData &mirror, QWidget *parent = nullptr);
    ~Tfm_DownloadIntegrateSyncData() override;

    // Creates the dialog, keeps it as the current one, shows it modally and
    // frees it afterwards.
    static void ShowFullSyncDialog(Tdm_SvrReduData &mirror, QWidget *parent = nullptr);
    static Tfm_DownloadIntegrateSyncData *CurrentFullSyncDialog() { return s_current; }

    void ShowSyncDialog();
    // Shows the stamp and buttons without entering the modal loop (tests).
    void PrepareShow();
    void ShowLastSyncTime();
    void UpdateButtons();
    void AddInfoLine(const QString &text);
    // The end of the full load: why it failed, empty when it loaded.
    void SyncFinished(const QString &failure);

    bool Busy() const { return m_busy; }
    int ElapsedSeconds() const { return m_elapsedSeconds; }

    void Btn_StartClick();
    void Btn_StopClick();
    void Btn_CancelClick();

    QLabel *Label_LastSyncTime = nullptr;
    QLabel *Label_Info2 = nullptr;
    QPlainTextEdit *Memo_Info = nullptr;
    QPushButton *Btn_Start = nullptr;
    QPushButton *Btn_Stop = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QTimer Timer_AfterStart;
    QTimer Timer_SyncCompleteNotify;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void SetBusy(bool busy);
    void Timer_AfterStartTimer();
    void Timer_SyncCompleteNotifyTimer();

    Tdm_SvrReduData &m_mirror;
    bool m_busy = false;
    int m_elapsedSeconds = 0;
    QString m_failure;
    static inline Tfm_DownloadIntegrateSyncData *s_current = nullptr;
};

} // namespace quellix
