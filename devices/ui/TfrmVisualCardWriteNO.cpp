/*
 * Writes member card numbers to visual cards, one for each press of the make button or in a loop
 * driven by a timer. The number is the prefix joined to the running number, and both live only in
 * their edit boxes, so what stands there when a round starts is what gets written. MakeCard hands
 * that number to the writer and then either ends, or starts the timer for the next card or a
 * retry. ReadCard is separate and only shows what the reader returns for a card.
 */
#include "TfrmVisualCardWriteNO.h"

#include "core/gui/MessageService.h"
#include "devices/VisualCardNumbering.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Turns what is typed into capitals. The handler listens to textEdited, which setText does not
// emit, so it does not call itself. Since setText moves the cursor to the end, the position is
// saved and put back: typing b between A and C gives AbC, then ABC with the cursor still after the
// B.
QLineEdit *upperCaseBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const int at = box->cursorPosition();
        box->setText(text.toUpper());
        box->setCursorPosition(at);
    });
    return box;
}

} // namespace

TfrmVisualCardWriteNO::TfrmVisualCardWriteNO(Writer writer, Reader readCard, QWidget *parent)
    : QDialog(parent), m_writer(std::move(writer)), m_readCard(std::move(readCard))
{
    auto *layout = new QVBoxLayout(this);
    auto *makeBox = new QGroupBox(QStringLiteral("制卡信息"), this);
    auto *makeForm = new QFormLayout(makeBox);
    C_Prefix = upperCaseBox(makeBox);
    C_CardNO = upperCaseBox(makeBox);
    C_FullCardNO = new QLineEdit(makeBox);
    C_FullCardNO->setReadOnly(true);
    C_FullCardNO->setMinimumWidth(240);
    makeForm->addRow(QStringLiteral("前    缀"), C_Prefix);
    makeForm->addRow(QStringLiteral("卡    号"), C_CardNO);
    makeForm->addRow(QStringLiteral("完整卡号"), C_FullCardNO);
    C_CardNO_AutoIncrement = new QCheckBox(QStringLiteral("卡号自动递增"), makeBox);
    C_AutoLoopWrite = new QCheckBox(QStringLiteral("自动循环制卡"), makeBox);
    auto *checks = new QHBoxLayout;
    checks->addWidget(C_CardNO_AutoIncrement);
    checks->addWidget(C_AutoLoopWrite);
    makeForm->addRow(checks);
    B_Make = new QPushButton(QStringLiteral("制卡"), makeBox);
    B_Read = new QPushButton(QStringLiteral("读卡"), makeBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Make);
    buttons->addWidget(B_Read);
    makeForm->addRow(buttons);
    layout->addWidget(makeBox);
    auto *currentBox = new QGroupBox(QStringLiteral("当前卡信息"), this);
    auto *currentForm = new QFormLayout(currentBox);
    C_CurCardNO = new QLineEdit(currentBox);
    C_CurCardNO->setReadOnly(true);
    currentForm->addRow(QStringLiteral("卡    号"), C_CurCardNO);
    layout->addWidget(currentBox);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->showMessage(QStringLiteral("请插入会员卡..."));
    layout->addWidget(StatusBar);
    Timer = new QTimer(this);
    Timer->setInterval(100);

    // Hung on textChanged, not textEdited, so that the setText in IncrementCardNO refreshes the
    // full number too. Prefix VIP and number 001 show VIP001.
    const auto full = [this] { C_FullCardNO->setText(FullCardNO()); };
    connect(C_Prefix, &QLineEdit::textChanged, this, full);
    connect(C_CardNO, &QLineEdit::textChanged, this, full);
    connect(B_Make, &QPushButton::clicked, this, &TfrmVisualCardWriteNO::MakeCard);
    connect(B_Read, &QPushButton::clicked, this, &TfrmVisualCardWriteNO::ReadCard);
    // The timer repeats, so it is stopped first; MakeCard starts it again if another round is
    // wanted.
    connect(Timer, &QTimer::timeout, this, [this] {
        Timer->stop();
        MakeCard();
    });
    // MakeCard leaves the make button disabled while the loop is ticked, so unticking has to give
    // it back. Ticking does not disable it, because the first card is still started by hand.
    connect(C_AutoLoopWrite, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            B_Make->setEnabled(true);
    });
    UpdateCaption();
}

QString TfrmVisualCardWriteNO::FullCardNO() const
{
    return C_Prefix->text() + C_CardNO->text();
}

void TfrmVisualCardWriteNO::IncrementCardNO()
{
    C_CardNO->setText(VisualCardNumbering::IncrementCardNO(C_CardNO->text()));
}

void TfrmVisualCardWriteNO::UpdateCaption()
{
    setWindowTitle(QStringLiteral("可视卡制卡（磁卡）"));
}

void TfrmVisualCardWriteNO::MakeCard()
{
    StatusBar->showMessage(QStringLiteral("插入卡,等待操作..."));
    B_Make->setEnabled(false);
    B_Read->setEnabled(false);
    // Taken once, before the write, so the current-card box later shows the number that was
    // written even though the boxes may have moved on to the next.
    const QString number = FullCardNO();
    C_FullCardNO->setText(number);
    bool written = false;
    // Why the printer did not make the card, said under the question so the
    // person knows whether to put a card in or check the printer.
    QString cause;
    // The writer can fail by returning false or by throwing. Both end in the same retry question;
    // an exception also adds its text on a second line.
    try {
        written = m_writer(number);
    } catch (const std::exception &e) {
        written = false;
        cause = QString::fromUtf8(e.what());
    }
    try {
        if (written) {
            C_CurCardNO->setText(number);
            QCoreApplication::processEvents();
            // Stepped only after a successful write, so a retry uses the same number again.
            if (C_CardNO_AutoIncrement->isChecked())
                IncrementCardNO();
            if (C_AutoLoopWrite->isChecked()) {
                Timer->start();
            } else {
                Timer->stop();
                MessageService::information(QStringLiteral("制卡成功"), MessageService::hintCaption(), this);
            }
        } else if (MessageService::question(cause.isEmpty() ? QStringLiteral("制卡失败,是否重新制卡")
                                                            : QStringLiteral("制卡失败,是否重新制卡\n%1").arg(cause),
                                            QStringLiteral("制卡失败"),
                                            MessageService::Buttons::YesNo, this)
                   == MessageService::Answer::Yes) {
            // The retry goes through the timer, loop ticked or not, so this call ends first and
            // repeated failures do not nest inside each other.
            Timer->start();
        } else {
            // Answering No also ends the loop. Were the box left ticked, the make button would
            // stay disabled below with no timer running to go on.
            C_AutoLoopWrite->setChecked(false);
        }
    } catch (const std::exception &e) {
        MessageService::error(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
    B_Make->setEnabled(!C_AutoLoopWrite->isChecked());
    B_Read->setEnabled(true);
    StatusBar->showMessage(QStringLiteral("操作结束"));
}

void TfrmVisualCardWriteNO::ReadCard()
{
    StatusBar->showMessage(QStringLiteral("插入卡,等待操作..."));
    // Cleared before the read, so a failed one leaves the box empty and not showing the previous
    // card's number.
    C_CurCardNO->clear();
    try {
        C_CurCardNO->setText(m_readCard());
    } catch (const std::exception &e) {
        StatusBar->showMessage(QStringLiteral("操作结束"));
        MessageService::error(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return;
    }
    StatusBar->showMessage(QStringLiteral("操作结束"));
}

void TfrmVisualCardWriteNO::Execute(const Writer &writer, const Reader &readCard, QWidget *parent)
{
    TfrmVisualCardWriteNO dialog(writer, readCard, parent);
    dialog.exec();
}

} // namespace quellix
