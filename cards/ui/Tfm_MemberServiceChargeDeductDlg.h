#pragma once

#include "ServiceChargeFormServices.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quellix {

// "会员卡扣服务费": asks the server which cards are due, then has it charge
// them one card at a time on a worker while the user waits, logging every
// step; from here the base dates, the failed charges and the history of the
// shop's charges are reached.
class Tfm_MemberServiceChargeDeductDlg : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_MemberServiceChargeDeductDlg(const ServiceChargeFormServices &services, QWidget *parent = nullptr);
    ~Tfm_MemberServiceChargeDeductDlg() override;

    static void ShowServiceChargeDeduct(const ServiceChargeFormServices &services, QWidget *parent = nullptr);

    // The steps the buttons and the timer run.
    void FindDueCards();
    void StartDeduct();
    void ShowBaseDates();
    void ShowFailRecords();
    void ShowHistory();

    bool Prepared() const { return m_prepared; }
    int DueCount() const { return m_dueCount; }
    int DatedCount() const { return m_datedCount; }
    QStringList LogLines() const;

    QPushButton *BaseDateButton() const { return m_baseDate; }
    QPushButton *StartButton() const { return m_start; }
    QPushButton *HistoryButton() const { return m_history; }
    QPushButton *FailButton() const { return m_fail; }
    QPushButton *CancelButton() const { return m_cancel; }
    QCheckBox *SMSBox() const { return m_sendSMS; }

private:
    void Log(const QString &text);
    void SetButtons();
    void LogDueChange(int before);
    // Runs `work` on a worker while the user waits behind the wait dialog;
    // answers the wait's outcome. The worker is over when this returns.
    int RunBehindWait(const QString &text, bool progress, const std::function<void()> &work, QString &errorText);
    void PauseAfterFailure();
    class Tfm_DisposeWaitDlg *WaitDialog() const;

    class GuiThreadNeighbours;

    ServiceChargeFormServices m_s;
    std::unique_ptr<GuiThreadNeighbours> m_onGui;
    std::unique_ptr<ServiceChargeRun> m_run;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_baseDate = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_history = nullptr;
    QPushButton *m_fail = nullptr;
    QPushButton *m_cancel = nullptr;
    QCheckBox *m_sendSMS = nullptr;
    QTimer m_prepareTimer;
    QString m_smsTemplate;
    bool m_prepared = false;
    bool m_deducted = false;
    int m_dueCount = 0;
    int m_datedCount = 0;
    std::atomic<bool> m_running{false};
};

} // namespace quellix
