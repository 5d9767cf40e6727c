#pragma once

#include "cards/CardTypeListCommands.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quellix {

struct CardTypeServices;

// Converts every convertible card of a money type into a package card of a
// chosen type ("金额卡类型所属卡转为套餐卡"), card after card on a background
// run that "终止" stops before the next card; the dialog cannot be closed
// while it runs.
class Tfm_MoneyCardTypeCardToAvailableCard : public QDialog
{
    Q_OBJECT
public:
    Tfm_MoneyCardTypeCardToAvailableCard(const CardTypeServices &services, CardTypeListCommands &commands,
                                         int moneyCardTypeId, const QString &name, QWidget *parent = nullptr);
    ~Tfm_MoneyCardTypeCardToAvailableCard() override;

    static bool ShowMoneyCardToAvailableCard(const CardTypeServices &services, CardTypeListCommands &commands,
                                             int moneyCardTypeId, const QString &name, QWidget *parent = nullptr);

    QComboBox *TypeCombo() const { return m_type; }
    QPushButton *ConvertButton() const { return m_convert; }
    QPushButton *StopButton() const { return m_stop; }
    QPlainTextEdit *LogView() const { return m_log; }
    bool Running() const { return m_run && m_run->Running(); }
    bool Result() const { return m_result; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void start();
    void setRunning(bool on);
    void log(const QString &line);

    const CardTypeServices &m_s;
    CardTypeListCommands &m_commands;
    int m_moneyCardTypeId;
    bool m_result = false;
    bool m_running = false;
    std::unique_ptr<MoneyCardConversion> m_run;
    QComboBox *m_type = nullptr;
    QCheckBox *m_copyAttr = nullptr;
    QCheckBox *m_presentAlone = nullptr;
    QProgressBar *m_progress = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_convert = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_stop = nullptr;
};

} // namespace quellix
