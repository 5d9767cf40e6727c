#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

namespace quellix {

class EnrollTemplateSync;

// The modal window shown while the local member templates are brought in
// line with the server's: it shows the step in progress and cannot be
// closed until the work is finished.
class Tfm_SyncEnrollData : public QDialog
{
public:
    explicit Tfm_SyncEnrollData(EnrollTemplateSync &sync, QWidget *parent = nullptr);
    ~Tfm_SyncEnrollData() override;

    // Creates the window, runs the synchronisation in it and frees it.
    static void Execute(EnrollTemplateSync &sync, QWidget *parent = nullptr);

    bool Finished() const { return m_finished; }

    QLabel *Label_Info = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Timer_GetCheckWordSetTimer();

    EnrollTemplateSync &m_sync;
    QTimer Timer_GetCheckWordSet;
    bool m_finished = false;
};

} // namespace quellix
