#pragma once

#include "core/data/MemTable.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace quellix {

class ICloudTransferWait;
class SMSContentDrafts;
class SMSSendHistory;
class Tdm_CSSMS;

// "短信发送": one SMS written (or taken from a draft or the history) and
// sent to a list of numbers typed, imported or collected from the members,
// with the account's state, the history of mass sends and a log of what
// happened. Start-up keeps one and binds the SMS client's status to it.
class Tfm_SMSOperateDlg3 : public QDialog
{
    Q_OBJECT

public:
    // The shop's clock and the member sources of numbers; start-up
    // implements it over the common module.
    class IShop
    {
    public:
        virtual ~IShop() = default;
        virtual QDateTime Now() = 0;   // the business clock
        // The member sources: index -> kind (0 ends the list) and text.
        virtual void MobileSourceText(int index, int &kind, QString &text) = 0;
        // The numbers of a source; nothing when the user cancelled. Raises.
        virtual std::optional<QStringList> CollectMobiles(int kind) = 0;
        // A new opening confirms the member copy again.
        virtual void ResetLocalCopy() = 0;
    };
    struct Services
    {
        Tdm_CSSMS *sms = nullptr;
        SMSSendHistory *history = nullptr;
        SMSContentDrafts *drafts = nullptr;
        // The wait dialog of merging collected numbers.
        ICloudTransferWait *Wait = nullptr;
    };

    static QString MassSendWarning();

    Tfm_SMSOperateDlg3(Services services, IShop &shop, QWidget *parent = nullptr);

    // Resets the window and shows it modally.
    void ShowSMSDialog();
    // The SMS client's account state, messages left and usable length.
    void ShowAccountStatus();
    void ShowLoginMessage(const QString &text);
    void Prepare();
    void RefreshAccount();

    void Draft();
    void CancelDraft();
    void Resend();
    void ClearHistory();
    void PickDraft();
    void AddTypedNumber();
    void ImportNumbers();
    void RemoveCurrentNumber();
    void RemoveAllNumbers();
    void AddNumbers();
    void Send();
    void SendToDestSet();
    void ShowDayChangeDetails();

    bool Drafting() const { return m_drafting; }
    QStringList DestNumbers() const;
    void SetDestNumbers(const QStringList &numbers);
    QPlainTextEdit *ContentMemo() const { return m_content; }
    QPlainTextEdit *OperateInfo() const { return m_log; }
    QListWidget *DestList() const { return m_dest; }
    QLineEdit *AddEdit() const { return m_addEdit; }
    QComboBox *AddKind() const { return m_addKind; }
    QTableWidget *HistoryGrid() const { return m_historyGrid; }
    MemTable &History() { return m_history; }
    QLabel *AccountStatusLabel() const { return m_accountStatus; }
    QLabel *SurplusLabel() const { return m_surplus; }
    QLabel *ContentLengthLabel() const { return m_contentLength; }
    QLabel *StatusPanel(int index) const { return m_panels[index]; }
    QPushButton *Button(const QString &caption) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void log(const QString &text);
    void logError(const QString &text) { log(QStringLiteral("<错误>") + text); }
    void reopenHistory(int selectId = 0);
    void showHistoryRow();
    void updateControls();
    void run(const std::function<void()> &command);

    Services m_s;
    IShop &m_shop;
    bool m_drafting = false;
    bool m_showing = false;
    bool m_loadingHistory = false;
    QString m_lastNotice;
    QString m_lastWarning;
    MemTable m_history;
    QLabel *m_accountStatus;
    QLabel *m_surplus;
    QLabel *m_contentLength;
    QPlainTextEdit *m_content;
    QListWidget *m_dest;
    QLineEdit *m_addEdit;
    QComboBox *m_addKind;
    QTableWidget *m_historyGrid;
    QPlainTextEdit *m_log;
    QLabel *m_panels[3];
    QList<QPushButton *> m_buttons;
    QTimer *m_refreshTimer;
};

} // namespace quellix
