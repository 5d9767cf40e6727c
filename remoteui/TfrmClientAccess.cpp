/*
 * Shows the messages held by a TDM_ClientAccess one at a time in a single shared pop-up, moving
 * the message table's own cursor rather than keeping a copy. ShowNotices creates or reuses the
 * window and starts tmr1, which raises the opacity; StartFadeOut starts tmr2, which lowers it and
 * closes the window at zero. Closing deletes the window, so the next ShowNotices builds a new one
 * that starts again at the first message.
 */
#include "TfrmClientAccess.h"

#include "remote/TDM_ClientAccess.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {
namespace {

// Becomes null by itself when the closed dialog is deleted, so no caller follows a dangling
// pointer.
QPointer<TfrmClientAccess> g_showing;

} // namespace

TfrmClientAccess::TfrmClientAccess(TDM_ClientAccess &access, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), m_access(access)
{
    setWindowTitle(QStringLiteral("来自服务器的信息"));
    setAttribute(Qt::WA_DeleteOnClose);
    dbmmoMessage = new QPlainTextEdit(this);
    dbmmoMessage->setReadOnly(true);
    lblInfo = new QLabel(this);
    btnPrior = new QPushButton(QStringLiteral("上一条"), this);
    btnNext = new QPushButton(QStringLiteral("下一条"), this);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblInfo, 1);
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbmmoMessage, 1);
    layout->addLayout(buttons);
    resize(460, 260);

    connect(btnPrior, &QPushButton::clicked, this, [this] { MoveBy(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { MoveBy(1); });
    connect(btnClose, &QPushButton::clicked, this, [this] { StartFadeOut(); });
    tmr1.setInterval(2);
    tmr2.setInterval(2);
    // Each tick adds 3, so a full fade from 0 to 255 takes 85 ticks, nominally 170 ms.
    connect(&tmr1, &QTimer::timeout, this, [this] {
        tmr2.stop();
        setAlpha(std::min(255, m_alpha + 3));
        if (m_alpha >= 255)
            tmr1.stop();
    });
    // Starts from whatever alpha was reached, so a fade-in cut short turns round without a jump.
    connect(&tmr2, &QTimer::timeout, this, [this] {
        tmr1.stop();
        setAlpha(std::max(0, m_alpha - 3));
        if (m_alpha <= 0) {
            tmr2.stop();
            close();
        }
    });
    setAlpha(0);
    m_access.dxMD_ClientBasicInfo().first();
    showCurrent();
}

void TfrmClientAccess::setAlpha(int alpha)
{
    m_alpha = alpha;
    setWindowOpacity(alpha / 255.0);
}

void TfrmClientAccess::ShowNotices(TDM_ClientAccess &access, int x, int y, QWidget *parent)
{
    if (access.MessageCount() == 0)
        return;
    // A live pop-up is reused and moved; stopping tmr2 below rescues one that was fading out
    // before it closes itself.
    if (!g_showing)
        g_showing = new TfrmClientAccess(access, parent);
    g_showing->move(x, y);
    g_showing->show();
    g_showing->tmr2.stop();
    g_showing->tmr1.start();
}

void TfrmClientAccess::HideNotices()
{
    if (g_showing)
        g_showing->StartFadeOut();
}

TfrmClientAccess *TfrmClientAccess::Showing() { return g_showing; }

void TfrmClientAccess::StartFadeOut()
{
    tmr1.stop();
    tmr2.start();
}

void TfrmClientAccess::MoveBy(int step)
{
    MemTable &t = m_access.dxMD_ClientBasicInfo();
    if (step < 0)
        t.prior();
    else
        t.next();
    showCurrent();
}

void TfrmClientAccess::showCurrent()
{
    MemTable &t = m_access.dxMD_ClientBasicInfo();
    dbmmoMessage->setPlainText(t.isEmpty() ? QString() : t.asString(QStringLiteral("Message")));
    // The row is shown one higher: row 0 of 3 reads as message 1 of 3.
    lblInfo->setText(QStringLiteral("共 %1 条信息 当前是第 %2 条").arg(t.rowCount()).arg(t.currentRow() + 1));
}

QString TfrmClientAccess::InfoText() const { return lblInfo->text(); }
QString TfrmClientAccess::MessageText() const { return dbmmoMessage->toPlainText(); }

} // namespace quellix
