/*
 * Enrols one finger through a FingerprintEnroll object and shows its progress. The constructor
 * hooks the dialog into that object's three callbacks: status codes become text, presses are drawn
 * on a bitmap, and a result starts a one-shot timer. When the timer fires, a success closes the
 * dialog and a failure begins the next capture, so the user can read the outcome first. The module
 * must outlive the dialog, and as it has one slot for each callback, only one such dialog can
 * listen at a time.
 */
#include "Tfm_EnrollRegister.h"

#include "platform/FingerprintEnroll.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

Tfm_EnrollRegister::Tfm_EnrollRegister(FingerprintEnroll &enroll, int enrollType, int ownerId, QWidget *parent)
    : QDialog(parent), m_enroll(enroll), m_type(enrollType), m_ownerId(ownerId), m_bitmap(100, 100, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("fm_EnrollRegister"));
    setWindowTitle(QStringLiteral("指纹登记"));
    m_bitmap.fill(Qt::white);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(100, 100);
    m_picture->setPixmap(QPixmap::fromImage(m_bitmap));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblState"));
    auto *hint = new QLabel(QStringLiteral(" 注意：手指按下0.5秒，当窗口空白\n区域出现了指纹再离开"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_state);
    layout->addWidget(hint);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { afterOutcome(); });

    m_enroll.OnStatus = [this](int code) { ShowState(code); };
    m_enroll.OnEnrollResult = [this](bool success, int id) { OnEnrollDone(success, id); };
    m_enroll.OnImageReceived = [this](const QImage &press) { OnImage(press); };
}

// The callbacks capture this dialog, so they are cleared before it goes; a late event from the
// module would otherwise call into a destroyed object.
Tfm_EnrollRegister::~Tfm_EnrollRegister()
{
    m_enroll.OnStatus = nullptr;
    m_enroll.OnEnrollResult = nullptr;
    m_enroll.OnImageReceived = nullptr;
}

// A code without a text, such as 6, gives an empty string and so blanks the state label.
QString Tfm_EnrollRegister::StateText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("请按指纹，进行第一次采集");
    case 1: return QStringLiteral("请按指纹，进行第二次采集");
    case 2: return QStringLiteral("请按指纹，进行第三次采集");
    case 3: return QStringLiteral("指纹注册失败");
    case 4: return QStringLiteral("指纹注册成功");
    case 5: return QStringLiteral("该指纹已存在");
    case 7: return QStringLiteral("请按指纹");
    case 8: return QStringLiteral("指纹验证失败");
    case 9: return QStringLiteral("指纹验证匹配");
    case 10: return QStringLiteral("指纹搜索失败");
    case 11: return QStringLiteral("指纹搜索成功");
    default: return {};
    }
}

void Tfm_EnrollRegister::ShowState(int code)
{
    m_state->setText(StateText(code));
}

void Tfm_EnrollRegister::StartEnroll()
{
    m_enroll.BeginEnroll(m_type, m_ownerId);
}

// Only records the outcome; afterOutcome acts on it once OutcomeShowMSec has passed.
void Tfm_EnrollRegister::OnEnrollDone(bool success, int enrollId)
{
    m_success = success;
    m_newId = enrollId;
    m_timer->start(OutcomeShowMSec);
}

void Tfm_EnrollRegister::afterOutcome()
{
    if (m_success) {
        accept();
        return;
    }
    StartEnroll();
    m_bitmap.fill(Qt::white);
    m_picture->setPixmap(QPixmap::fromImage(m_bitmap));
}

// Draws the press unscaled from the top left corner; what reaches beyond the 100 x 100 bitmap is
// cut off. The painter is ended before the bitmap is converted, so that the image is no longer
// being painted on.
void Tfm_EnrollRegister::OnImage(const QImage &press)
{
    QPainter painter(&m_bitmap);
    painter.drawImage(0, 0, press);
    painter.end();
    m_picture->setPixmap(QPixmap::fromImage(m_bitmap));
}

bool Tfm_EnrollRegister::Execute(FingerprintEnroll &enroll, int enrollType, int ownerId, int &enrollId, QWidget *parent)
{
    const int replaced = enrollId;
    Tfm_EnrollRegister dialog(enroll, enrollType, ownerId, parent);
    dialog.StartEnroll();
    // The return value is not needed: Succeeded() decides, so Esc pressed while a success is still
    // on show counts as a success.
    dialog.exec();
    enrollId = dialog.NewEnrollId();
    // Esc after a failed capture leaves its id behind: only a success counts.
    if (!dialog.Succeeded())
        enrollId = 0;
    // The old enrolment goes only after a success. With 7 passed in and 12 newly made, the caller
    // gets 12 and 7 is deleted; without a success he gets 0 and 7 still exists.
    if (dialog.Succeeded() && replaced != 0)
        enroll.DeleteEnrollQuiet(enrollType, replaced);
    return dialog.Succeeded();
}

} // namespace quellix
