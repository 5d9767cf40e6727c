/*
 * Moves the cards of one money type over to a chosen package type while the dialog stays
 * responsive. start() checks the choice, fetches the convertible cards, asks for confirmation and
 * hands the list to a MoneyCardConversion, whose callbacks are posted back to the dialog's thread
 * as log lines, progress steps and the final notice. m_running is the dialog's own lock:
 * setRunning() switches the controls with it, and reject() and closeEvent() refuse while it is
 * set. Result() becomes true once a run has ended, whether it went through or was stopped.
 */
#include "Tfm_MoneyCardTypeCardToAvailableCard.h"

#include "cards/CardTypeServices.h"

#include "core/sys/IRunContext.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

Tfm_MoneyCardTypeCardToAvailableCard::Tfm_MoneyCardTypeCardToAvailableCard(const CardTypeServices &services,
                                                                           CardTypeListCommands &commands,
                                                                           int moneyCardTypeId, const QString &name,
                                                                           QWidget *parent)
    : QDialog(parent), m_s(services), m_commands(commands), m_moneyCardTypeId(moneyCardTypeId)
{
    setWindowTitle(QStringLiteral("金额卡类型所属卡转为套餐卡"));
    auto *outer = new QVBoxLayout(this);
    auto *conditions = new QGroupBox(QStringLiteral("设定转化的条件"));
    auto *g = new QGridLayout(conditions);
    auto *money = new QLineEdit(name);
    money->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("金额卡类型")), 0, 0);
    g->addWidget(money, 0, 1);
    m_type = new QComboBox;
    // The type's id travels as item data; start() reads it back with currentData(), so the shown
    // text carries no meaning for the conversion.
    for (const CardTypeListCommands::TypeEntry &t : commands.TypesOfKind(3))
        m_type->addItem(t.text, t.id);
    // A combo box selects its first entry by itself when filled. Clearing that forces a deliberate
    // choice, since start() turns an index below 0 away.
    m_type->setCurrentIndex(-1);
    g->addWidget(new QLabel(QStringLiteral("套餐卡类型")), 1, 0);
    g->addWidget(m_type, 1, 1);
    m_copyAttr = new QCheckBox(QStringLiteral("被转卡复制新卡类型的折扣等相关属性"));
    m_presentAlone = new QCheckBox(QStringLiteral("是否将原卡金内含赠送额分离出来在赠送账户单独管理"));
    g->addWidget(m_copyAttr, 2, 0, 1, 2);
    g->addWidget(m_presentAlone, 3, 0, 1, 2);
    outer->addWidget(conditions);
    auto *progress = new QGroupBox(QStringLiteral("转化进度"));
    auto *v = new QVBoxLayout(progress);
    m_progress = new QProgressBar;
    m_log = new QPlainTextEdit;
    m_log->setReadOnly(true);
    v->addWidget(m_progress);
    v->addWidget(m_log);
    outer->addWidget(progress, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_convert = new QPushButton(QStringLiteral("转化"));
    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_stop = new QPushButton(QStringLiteral("终止"));
    m_stop->setEnabled(false);
    buttons->addWidget(m_convert);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_stop);
    outer->addLayout(buttons);
    connect(m_convert, &QPushButton::clicked, this, &Tfm_MoneyCardTypeCardToAvailableCard::start);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Stop() is just a request: the controls stay locked until the run reports through onFinished.
    // m_run is null until the first start, hence the check.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run->Stop();
    });
}

Tfm_MoneyCardTypeCardToAvailableCard::~Tfm_MoneyCardTypeCardToAvailableCard() = default;

// The early exits differ. With no type chosen or a failed card query the dialog stays open for
// another try; with no cards to convert, or after a "No", it closes and Result() stays false.
void Tfm_MoneyCardTypeCardToAvailableCard::start()
{
    if (m_type->currentIndex() < 0) {
        MessageService::information(QStringLiteral("尚未选择目标套餐卡类型"), MessageService::hintCaption(), this);
        return;
    }
    QList<CardTypeListCommands::Card> cards;
    try {
        cards = m_commands.ConvertibleCards(m_moneyCardTypeId);
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
        return;
    }
    if (cards.isEmpty()) {
        MessageService::information(QStringLiteral("该金额卡类型下面没有可以用于转换的会员卡"), MessageService::hintCaption(), this);
        // The base class is called directly, as no run is active here and the override's running
        // check has nothing to guard.
        QDialog::reject();
        return;
    }
    if (MessageService::question(QStringLiteral("该金额卡类型下共有[") + QString::number(cards.size())
                                     + QStringLiteral("]个可以用于转化的会员卡，确定进行转化吗 ?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes) {
        QDialog::reject();
        return;
    }
    MoneyCardConversion::Options options;
    options.packageCardTypeId = m_type->currentData().toInt();
    options.copyTypeAttr = m_copyAttr->isChecked();
    options.presentAlone = m_presentAlone->isChecked();
    // The callable holds a pointer to the server instead of the dialog, so the run's thread
    // reaches no widget through it. The server must therefore outlive the run. Mind the order of
    // the two flags: presentAlone comes before copyAttr, and swapping two bools would compile
    // without a word.
    m_run = std::make_unique<MoneyCardConversion>(
        [server = &m_s.server](int cardId, int typeId, bool presentAlone, bool copyAttr) {
            server->MoneyCardToPackageCard(cardId, typeId, presentAlone, copyAttr);
        },
        cards, options);
    // The run reports from its own thread; only this thread touches the dialog.
    QPointer<Tfm_MoneyCardTypeCardToAvailableCard> self(this);
    // The callbacks are set before Start(), so the first report already finds its receiver. The
    // line is captured by value because the posted call runs later, when the run's own string may
    // be gone.
    m_run->onLog = [self](const QString &line) {
        QMetaObject::invokeMethod(self, [self, line] {
            if (self)
                self->log(line);
        });
    };
    m_run->onProgress = [self](int done) {
        QMetaObject::invokeMethod(self, [self, done] {
            if (self)
                self->m_progress->setValue(done);
        });
    };
    m_run->onFinished = [self](bool stopped) {
        QMetaObject::invokeMethod(self, [self, stopped] {
            if (!self)
                return;
            // Unlocks first: while m_running is set, the dialog refuses to be closed.
            self->setRunning(false);
            // The notice opens from a later turn of the event loop, so this posted call returns
            // before the modal box starts its own loop.
            QTimer::singleShot(100, self, [self, stopped] {
                MessageService::information(stopped ? QStringLiteral("转化被强制终止")
                                                    : QStringLiteral("从金额卡转化为套餐卡操作完成"),
                                            MessageService::hintCaption(), self);
                // Set for a stopped run too, as cards handled before the stop may already be
                // converted and the caller has to know.
                self->m_result = true;
                self->accept();
            });
        });
    };
    // One step per card: with 40 cards the bar runs from 0 to 40. The list is not empty here,
    // which matters because a range of 0 to 0 would turn the bar into a busy indicator.
    m_progress->setRange(0, int(cards.size()));
    m_progress->setValue(0);
    // Locked before the thread starts, so neither a second click nor a close can slip in beside a
    // run.
    setRunning(true);
    m_run->Start();
}

// The inputs and the stop button are opposites: one flag enables the one side and disables the
// other. The selection controls are locked too, so the choices on screen stay those the run was
// started with.
void Tfm_MoneyCardTypeCardToAvailableCard::setRunning(bool on)
{
    m_running = on;
    for (QWidget *w : QList<QWidget *>{m_type, m_copyAttr, m_presentAlone, m_convert, m_cancel})
        w->setEnabled(!on);
    m_stop->setEnabled(on);
}

void Tfm_MoneyCardTypeCardToAvailableCard::log(const QString &line)
{
    // The backslash is a plain separator in the date format: on the 5th at 14:03:09 a line starts
    // with "05\14:03:09 ". The same text goes to the view and to the context's log, so both can be
    // matched line by line.
    const QString text = QDateTime::currentDateTime().toString(QStringLiteral("dd\\HH:mm:ss")) + QLatin1Char(' ') + line;
    m_log->appendPlainText(text);
    m_s.context.Log(text, 1);
}

void Tfm_MoneyCardTypeCardToAvailableCard::reject()
{
    if (m_running) {
        MessageService::information(QStringLiteral("当前正在进行转化，不能在此时关闭窗口 !"), MessageService::hintCaption(), this);
        return;
    }
    QDialog::reject();
}

void Tfm_MoneyCardTypeCardToAvailableCard::closeEvent(QCloseEvent *event)
{
    // The event is ignored before reject() shows its message, and the early return keeps the base
    // class from closing the window after all.
    if (m_running) {
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

// Blocks until the dialog closes. The form lives on the stack, so the answer is read from it
// before it goes.
bool Tfm_MoneyCardTypeCardToAvailableCard::ShowMoneyCardToAvailableCard(const CardTypeServices &services,
                                                                        CardTypeListCommands &commands,
                                                                        int moneyCardTypeId, const QString &name,
                                                                        QWidget *parent)
{
    Tfm_MoneyCardTypeCardToAvailableCard form(services, commands, moneyCardTypeId, name, parent);
    form.exec();
    return form.Result();
}

} // namespace quellix
