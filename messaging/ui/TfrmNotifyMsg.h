#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quellix {

class TDM_Notify;

// The viewer of the inbox ("及时消息"): one message at a time with the read
// and unread counts; closing it removes the first message read.
class TfrmNotifyMsg : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNotifyMsg(TDM_Notify &inbox, QWidget *parent = nullptr);

    // Shows the viewer modally over the inbox (the inbox's show callback).
    static void ShowNotifyMsg(TDM_Notify &inbox, QWidget *parent = nullptr);

    QLabel *lblInfo() const { return m_info; }
    QPlainTextEdit *Memo() const { return m_memo; }
    QPushButton *PriorButton() const { return m_prior; }
    QPushButton *NextButton() const { return m_next; }
    QPushButton *CloseButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void refresh();

    TDM_Notify &m_inbox;
    bool m_active = false;
    bool m_closed = false;
    QPlainTextEdit *m_memo;
    QLabel *m_info;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_close;
};

} // namespace quellix
