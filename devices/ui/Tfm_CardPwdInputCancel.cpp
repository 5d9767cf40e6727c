/*
 * Runs the modal wait for a card password. Ask builds the window on the stack, the constructor
 * registers it in g_prompt, and exec blocks until the button or CloseByDevice calls done. Both set
 * their own flag first, and closeEvent and reject let the window go only once one of the flags is
 * set. Prompt wraps the static functions in an interface object, so a caller can drive the window
 * without knowing the Qt class.
 */
#include "Tfm_CardPwdInputCancel.h"

#include "devices/CardPwdPromptHooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QPointer>

namespace quellix {

namespace {

// Set by the constructor and cleared by the destructor. As a QPointer it also falls to null when
// its object is destroyed.
QPointer<Tfm_CardPwdInputCancel> g_prompt;

// Whorls of a finger, drawn: the sign that a fingerprint answers too.
QPixmap fingerPicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x40, 0x20), 1.6));
    // Runs with r = 3, 6, 9 and 12. The largest ellipse spans y 5 to 29 around the centre at 17,
    // so it stays inside the 32 pixels.
    for (int r = 3; r <= 14; r += 3)
        p.drawEllipse(QPointF(16, 17), r * 0.8, r);
    return picture;
}

} // namespace

QString Tfm_CardPwdInputCancel::PromptText(int promptKind)
{
    switch (promptKind) {
    case 2: return QStringLiteral("请持卡人在卡机键盘上再次输\r入卡的密码");
    case 3: return QStringLiteral("密码输入错误，请持卡人在卡\r机键盘上再次输出密码");
    default: return QStringLiteral("请持卡人在卡机键盘上输入卡\r的密码！");
    }
}

Tfm_CardPwdInputCancel::Tfm_CardPwdInputCancel(int promptKind, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("持卡人输入密码"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    setFont(font);

    Label_Info = new QLabel(this);
    Label_Info->setStyleSheet(QStringLiteral("color: red;"));
    Image_Enroll = new QLabel(this);
    Image_Enroll->setPixmap(fingerPicture());
    Image_Enroll->setFixedSize(32, 32);
    Btn_Cancel = new QPushButton(QStringLiteral("取消卡密码输入"), this);
    Btn_Cancel->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(Label_Info, 1);
    top->addWidget(Image_Enroll, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Btn_Cancel, 0, Qt::AlignHCenter);
    setMinimumSize(201, 96);

    // Keeps the kind as given, even outside 1 to 3: kind 7 shows the text of kind 1, but
    // PromptKind() returns 7.
    m_promptKind = promptKind;
    // The label breaks the request at its carriage return.
    const QString text = promptKind >= 1 && promptKind <= 3 ? PromptText(promptKind) : PromptText(1);
    Label_Info->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    Image_Enroll->setVisible(CardPwdPromptHooks::FingerPromptShown);

    connect(Btn_Cancel, &QPushButton::clicked, this, [this] {
        // Ask returns this flag and not the dialog result, so it must be set before the loop ends.
        m_cancelled = true;
        done(QDialog::Rejected);
    });
    g_prompt = this;
}

Tfm_CardPwdInputCancel::~Tfm_CardPwdInputCancel()
{
    // A newer prompt may have taken the pointer by now and then stays registered.
    if (g_prompt == this)
        g_prompt = nullptr;
}

Tfm_CardPwdInputCancel *Tfm_CardPwdInputCancel::CardPwdPrompt() { return g_prompt; }

bool Tfm_CardPwdInputCancel::Ask(int promptKind)
{
    QWidget *main = QApplication::activeWindow();
    Tfm_CardPwdInputCancel prompt(promptKind, main);
    prompt.exec();
    return prompt.Cancelled();
}

void Tfm_CardPwdInputCancel::CloseByDevice()
{
    // A device answer that comes after the prompt has gone finds null here and does nothing.
    if (!g_prompt)
        return;
    g_prompt->m_closedByDevice = true;
    g_prompt->done(QDialog::Accepted);
}

ICardPwdPrompt &Tfm_CardPwdInputCancel::Prompt()
{
    // The prompt is one window at a time: its functions are the form's own.
    struct Installed : ICardPwdPrompt
    {
        bool Ask(int promptKind) override { return Tfm_CardPwdInputCancel::Ask(promptKind); }
        void CloseByDevice() override { Tfm_CardPwdInputCancel::CloseByDevice(); }
    };
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for its holders.
    static Installed installed;
    return installed;
}

void Tfm_CardPwdInputCancel::closeEvent(QCloseEvent *event)
{
    // Only the button, the device or a fingerprint end the entry.
    if (!m_cancelled && !m_closedByDevice)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void Tfm_CardPwdInputCancel::reject()
{
    // Escape reaches a dialog as reject. Without this test it would end exec with neither flag
    // set, and Ask would return false as if the entry had been completed.
    if (m_cancelled || m_closedByDevice)
        QDialog::reject();
}

} // namespace quellix
