/*
 * Offers the dispatch actions for one bill line and sends the chosen one as a command string to a
 * callback. The constructor derives a state from the dispatch id and status; that state, together
 * with reArrangeAllowed, decides which buttons, and through them which options, are enabled.
 * Options are read from the dispatch module when the dialog opens and written back at a click,
 * apart from any command. A command that throws keeps the dialog open; one that succeeds closes
 * it, except for the reprint.
 */
#include "sale/ui/Tfm_BillItemArrangeOperate.h"

#include "core/gui/MessageService.h"
#include "core/sys/ProfileSetting.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "sale/IItemArrange.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Options and command parameters share this text form: -1 for on, 0 for off.
QString dispatchFlag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

} // namespace

Tfm_BillItemArrangeOperate::Tfm_BillItemArrangeOperate(int arrangeId, int status, IItemArrange &arrange,
                                                       CommandHandler onCommand, bool reArrangeAllowed, QWidget *parent)
    : QDialog(parent), m_arrange(arrange), m_onCommand(std::move(onCommand))
{
    setWindowTitle(QStringLiteral("账单项目派工操作"));
    // An id below 1 means no dispatch, whatever the status. Otherwise status 0 gives state 1,
    // where all but the first button can be enabled; status 1 gives 2, which leaves cancel and
    // reprint; status 2 gives 3, which enables none.
    m_state = arrangeId < 1 ? 0 : status + 1;
    auto *layout = new QVBoxLayout(this);
    const QString captions[ButtonCount] = {QStringLiteral("对本项目进行派工"), QStringLiteral("本项目重新进行派工"),
                                           QStringLiteral("结束本项目的派工"), QStringLiteral("取消本项目的派工"),
                                           QStringLiteral("重新打印派工单")};
    const char *names[ButtonCount] = {"btnArrange", "btnReArrange", "btnComplete", "btnCancel", "btnRePrint"};
    for (int i = 0; i < ButtonCount; ++i) {
        m_buttons[i] = new QPushButton(captions[i], this);
        m_buttons[i]->setObjectName(QLatin1String(names[i]));
        m_buttons[i]->setMinimumHeight(30);
    }
    auto *options = new QGroupBox(this);
    auto *optionLayout = new QVBoxLayout(options);
    m_print = new QCheckBox(QStringLiteral("立即打印派工单"), options);
    m_priorComplete = new QCheckBox(QStringLiteral("本项目派工前关闭上个项目派工"), options);
    m_clearDetails = new QCheckBox(QStringLiteral("清除之前的派工明细重新开始"), options);
    optionLayout->addWidget(m_print);
    optionLayout->addWidget(m_priorComplete);
    layout->addWidget(m_buttons[Arrange]);
    layout->addWidget(options);
    layout->addWidget(m_buttons[ReArrange]);
    layout->addWidget(m_clearDetails);
    for (int i : {Complete, Cancel, RePrint})
        layout->addWidget(m_buttons[i]);

    m_buttons[Arrange]->setEnabled(m_state == 0);
    m_buttons[ReArrange]->setEnabled(m_state == 1 && reArrangeAllowed);
    m_buttons[Complete]->setEnabled(m_state == 1);
    m_buttons[Cancel]->setEnabled(m_state == 1 || m_state == 2);
    m_buttons[RePrint]->setEnabled(m_state == 1 || m_state == 2);
    // Each option follows the button whose command it belongs to, so the buttons must be set
    // first.
    m_print->setEnabled(m_buttons[Arrange]->isEnabled());
    m_priorComplete->setEnabled(m_buttons[Arrange]->isEnabled());
    m_clearDetails->setEnabled(m_buttons[ReArrange]->isEnabled());

    const struct
    {
        QCheckBox *box;
        const char *option;
    } ticks[] = {{m_print, "PrintArrangeBill"},
                 {m_priorComplete, "BeforeDoArrangePriorComplete"},
                 {m_clearDetails, "ReArrangeClearArrangeDetails"}};
    for (const auto &t : ticks) {
        const QString option = QLatin1String(t.option);
        // setChecked does not emit clicked, so loading an option does not write it back.
        t.box->setChecked(ProfileSettings::ParseBoolText(m_arrange.GetArrangeParam(option), false));
        QCheckBox *box = t.box;
        connect(box, &QCheckBox::clicked, this, [this, box, option] {
            try {
                m_arrange.SetArrangeParam(option, dispatchFlag(box->isChecked()));
            } catch (const Exception &e) {
                MessageService::error(e.message(), QString(), this);
            }
        });
    }

    connect(m_buttons[Arrange], &QPushButton::clicked, this, [this] { send(arrangeCommand(), true); });
    connect(m_buttons[ReArrange], &QPushButton::clicked, this, [this] { send(arrangeCommand(), true); });
    connect(m_buttons[Complete], &QPushButton::clicked, this,
            [this] { send(QStringLiteral("Command=ArrangeComplete"), true); });
    connect(m_buttons[Cancel], &QPushButton::clicked, this,
            [this] { send(QStringLiteral("Command=ArrangeCancel"), true); });
    connect(m_buttons[RePrint], &QPushButton::clicked, this,
            [this] { send(QStringLiteral("Command=RePrintArrangeBill"), false); });
}

// Arrange and ReArrange send this same text, so all four flags go along with either, read from the
// boxes even when they are disabled. Auto is 0 because a button press asked for the dispatch.
QString Tfm_BillItemArrangeOperate::arrangeCommand() const
{
    QString p = QStringLiteral("Command=ItemArrange");
    Tvx_StrTools::SetParamValue(p, QStringLiteral("Print"), dispatchFlag(m_print->isChecked()));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("PriorComplete"), dispatchFlag(m_priorComplete->isChecked()));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("Auto"), dispatchFlag(false));
    Tvx_StrTools::SetParamValue(p, QStringLiteral("ReArrangeClearDetails"), dispatchFlag(m_clearDetails->isChecked()));
    return p;
}

// Reaches accept only if the handler returned normally, so after an error the user can try again.
// With no handler set nothing is sent, and the dialog still closes when close is true.
void Tfm_BillItemArrangeOperate::send(const QString &command, bool close)
{
    try {
        if (m_onCommand)
            m_onCommand(command);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
        return;
    }
    if (close)
        accept();
}

// Blocks until the dialog is closed. arrange is held by reference and must outlive the dialog,
// which here ends with this call.
void Tfm_BillItemArrangeOperate::Execute(int arrangeId, int status, IItemArrange &arrange, CommandHandler onCommand,
                                         bool reArrangeAllowed, QWidget *parent)
{
    Tfm_BillItemArrangeOperate dialog(arrangeId, status, arrange, std::move(onCommand), reArrangeAllowed, parent);
    dialog.exec();
}

} // namespace quellix
