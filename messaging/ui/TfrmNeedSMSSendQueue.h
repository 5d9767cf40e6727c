#pragma once

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace quellix {

class TDM_SMSSendQueue;
class TFram_SMSSendQueue;

// Today's reminder SMS still to send ("今日提醒短信发送列表"), by category:
// one at a time through the SMS edit dialog, a category or all at once.
class TfrmNeedSMSSendQueue : public QDialog
{
    Q_OBJECT

public:
    // How the list sends and dates what it logged; start-up implements it
    // over the system's sending wrapper and the business clock.
    class ISender
    {
    public:
        virtual ~ISender() = default;
        // Numbers in, the numbers sent to out (as the user left them in the
        // dialog when interactive); false with the reason in resultText when
        // nothing was sent.
        virtual bool Send(QStringList &numbers, const QString &content, QString &resultText, bool interactive) = 0;
        virtual QDateTime Now() = 0;   // the business clock
    };

    TfrmNeedSMSSendQueue(TDM_SMSSendQueue &queue, ISender &sender, QWidget *parent = nullptr);
    ~TfrmNeedSMSSendQueue() override;

    // Opens the window modally unless one is open already.
    static void ShowNeedSMSSendQueue(TDM_SMSSendQueue &queue, ISender &sender, QWidget *parent = nullptr);
    // The same, only when the option is on, reminders wait and the list was
    // not shown yet in this run.
    static void AutoShowNeedSMSSendQueue(TDM_SMSSendQueue &queue, ISender &sender, QWidget *parent = nullptr);

    void SendCurrent();
    void SendCategory();
    void SendAll();
    void RefreshList();

    TFram_SMSSendQueue *Frame() const { return m_frame; }
    QCheckBox *C_AutoShowSMSSendQueue() const { return m_autoShow; }
    QLabel *StatusPane() const { return m_status; }
    QToolButton *SendButton() const { return m_send; }
    QToolButton *SendCategoryButton() const { return m_sendCategory; }
    QToolButton *SendAllButton() const { return m_sendAll; }
    QToolButton *RefreshButton() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Sends the listed rows without the dialog; false at the first refused.
    bool sendListedRows();
    void writeStatus();

    TDM_SMSSendQueue &m_queue;
    ISender &m_sender;
    TFram_SMSSendQueue *m_frame;
    QCheckBox *m_autoShow;
    QLabel *m_status;
    QToolButton *m_send;
    QToolButton *m_sendCategory;
    QToolButton *m_sendAll;
    QToolButton *m_refresh;
    QToolButton *m_close;
    bool m_shown = false;
};

} // namespace quellix
