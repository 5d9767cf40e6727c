#pragma once

#include "core/data/SheetRows.h"

#include <QDate>
#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quellix {

class DayTurnoverSms;

// "发送员工每日业绩短信": edits the day-turnover SMS template and sends each
// employee shown on the summary the figures of the business day.
class Tfm_EmployeeDayTurnoverSendSMS : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeDayTurnoverSendSMS(DayTurnoverSms &sms, const SheetRows &rows, std::vector<std::size_t> shown,
                                   const QDate &day, const QString &shopName, QWidget *parent = nullptr);

    static void Execute(DayTurnoverSms &sms, const SheetRows &rows, const std::vector<std::size_t> &shown,
                        const QDate &day, const QString &shopName, QWidget *parent = nullptr);

    // "保存修改", "取消修改", "恢复初始", "发送业绩短信给统计列表中的员工".
    void Save();
    void Cancel();
    void RestoreDefault();
    void Send();
    bool Modified() const { return m_modified; }
    QPlainTextEdit *Editor() const { return m_editor; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *SendButton() const { return m_send; }

protected:
    void done(int result) override;

private:
    // Checks and stores the editor's text; false with the fault shown.
    bool store();
    void load(const QString &text);
    void setModified(bool on);

    DayTurnoverSms &m_sms;
    const SheetRows &m_rows;
    std::vector<std::size_t> m_shown;
    QDate m_day;
    QString m_shopName;
    bool m_modified = false;
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_default = nullptr;
    QPushButton *m_send = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace quellix
