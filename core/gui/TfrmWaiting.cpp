/*
 * Builds a frameless, non-modal panel with a message, a step line and either a movie or a progress
 * bar. setAnimationFile chooses the movie when it can be played and the bar otherwise; setProgress
 * stops the movie and goes over to the bar. Both setWaitText and setProgress lead to the code that
 * fits the panel to its content and centres it. A click on the picture closes the panel, and
 * whether that also deletes it depends on the attribute its owner sets.
 */
#include "TfrmWaiting.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace quellix {

TfrmWaiting::TfrmWaiting(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmWaiting"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setLineWidth(2);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    Image1->installEventFilter(this);

    LblInfo = new QLabel(QStringLiteral("正在处理，请稍候..."), Panel1);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setWordWrap(true);
    LblInfo->setMinimumWidth(260);
    QFont f = LblInfo->font();
    f.setPointSize(f.pointSize() + 2);
    LblInfo->setFont(f);

    LblStep = new QLabel(Panel1);
    LblStep->setObjectName(QStringLiteral("LblStep"));
    LblStep->setWordWrap(true);
    LblStep->hide();

    AmtWaiting = new QLabel(Panel1);
    AmtWaiting->setObjectName(QStringLiteral("AmtWaiting"));
    AmtWaiting->setAlignment(Qt::AlignCenter);
    AmtWaiting->hide();
    m_busy = new QProgressBar(Panel1);
    // Equal limits of 0 make Qt draw a bar that runs without a value.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(12);

    auto *top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(LblInfo, 1);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(16, 14, 16, 14);
    panelLayout->addLayout(top);
    panelLayout->addWidget(LblStep);
    panelLayout->addWidget(AmtWaiting);
    panelLayout->addWidget(m_busy);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
}

void TfrmWaiting::setWaitText(const QString &text)
{
    // An empty text leaves the message but still fits and centres the panel, which setProgress
    // relies on.
    if (!text.isEmpty())
        LblInfo->setText(text);
    adjustSize();
    // Half the panel's size is taken off the screen's centre. A 400 x 200 panel on a free area of
    // 1920 x 1040 at the origin goes to (959 - 199, 519 - 99), which is (760, 420).
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

QString TfrmWaiting::infoText() const
{
    return LblInfo->text();
}

void TfrmWaiting::setProgress(const QString &step, int done, int total)
{
    if (m_movie) {
        m_movie->stop();
        AmtWaiting->hide();
    }
    // Must be read before the setters below overwrite the old state. Only a new step text or a
    // change between counted and running bar alters the layout, so a call that just raises done
    // leaves the panel where it is.
    const bool resized = LblStep->text() != step || m_busy->isTextVisible() != (total > 0);
    LblStep->setText(step);
    LblStep->setVisible(!step.isEmpty());
    if (total > 0) {
        m_busy->setRange(0, total);
        // QProgressBar ignores a value outside its range, so done is clamped: 12 of 10 shows as
        // 10.
        m_busy->setValue(qBound(0, done, total));
        m_busy->setFormat(QStringLiteral("%v / %m"));
        m_busy->setTextVisible(true);
        // The height of 12 set in the constructor suits a bar without text; the count needs the
        // style's own height.
        m_busy->setFixedHeight(m_busy->sizeHint().height());
    } else {
        m_busy->setRange(0, 0);
        m_busy->setTextVisible(false);
    }
    m_busy->show();
    if (resized)
        setWaitText(QString()); // fits and centres the panel again
}

QString TfrmWaiting::stepText() const
{
    return LblStep->text();
}

int TfrmWaiting::progressDone() const
{
    // A running bar has a maximum of 0 and no meaningful value, so it reports 0.
    return m_busy->maximum() > 0 ? m_busy->value() : 0;
}

int TfrmWaiting::progressTotal() const
{
    return m_busy->maximum();
}

void TfrmWaiting::setAnimationFile(const QString &fileName)
{
    // The pointer is reset at once because the paths without a playable movie leave it null, and
    // other methods test it to know which display is in use.
    delete m_movie;
    m_movie = nullptr;
    if (QFileInfo::exists(fileName)) {
        auto *movie = new QMovie(fileName, QByteArray(), this);
        // A file can exist and still be in a format that Qt's image plugins cannot read; the bar
        // then takes over.
        if (movie->isValid()) {
            m_movie = movie;
            AmtWaiting->setMovie(m_movie);
            AmtWaiting->show();
            m_busy->hide();
            m_movie->start();
            return;
        }
        delete movie;
    }
    AmtWaiting->hide();
    m_busy->show();
}

bool TfrmWaiting::animationRunning() const
{
    // isVisible() also depends on the panel, so the bar counts as running only once the panel is
    // shown.
    return m_movie ? m_movie->state() == QMovie::Running : m_busy->isVisible();
}

bool TfrmWaiting::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        close();
        // The event ends here. Even with WA_DeleteOnClose the object is still alive at this point,
        // because Qt defers that deletion.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
