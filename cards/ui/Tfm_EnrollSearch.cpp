/*
 * Runs one fingerprint search on a reader shared with other code. The constructor takes over three
 * callbacks and keeps the earlier ones, the first show event starts the search, and results arrive
 * through searchResult. A hit closes the dialog after one second; a miss restores the prompt after
 * two. releaseReader cancels the search and hands the callbacks back, from done or from the
 * destructor, whichever comes first.
 */
#include "Tfm_EnrollSearch.h"

#include "members/ui/Tfm_EnrollRegister.h"
#include "platform/FingerprintEnroll.h"
#include "platform/FingerprintReader.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace quellix {

namespace {

constexpr int kImageWidth = 240;
constexpr int kImageHeight = 300;

} // namespace

Tfm_EnrollSearch::Tfm_EnrollSearch(FingerprintReader &reader, FingerprintEnroll &events, int ownerKind,
                                   QWidget *parent)
    : QDialog(parent), m_reader(reader), m_events(events), m_kind(ownerKind)
{
    setObjectName(QStringLiteral("fmEnrollSearch"));
    setWindowTitle(QStringLiteral("指纹搜索"));

    imgFinger = new QLabel(this);
    imgFinger->setObjectName(QStringLiteral("imgFinger"));
    imgFinger->setFixedSize(kImageWidth, kImageHeight);
    imgFinger->setAlignment(Qt::AlignCenter);
    imgFinger->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray;"));
    lblNote = new QLabel(QStringLiteral("注意：请把手指平按在指纹仪上，保持0.5秒左右，\n直到指纹图像显示在上面的空白区域。"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setStyleSheet(QStringLiteral("color: green;"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgFinger, 0, Qt::AlignHCenter);
    layout->addWidget(lblNote);
    layout->addWidget(lblStatus);
    clearImage();

    m_after.setSingleShot(true);

    // The earlier handlers are moved out before they are replaced, so that releaseReader can
    // restore them.
    m_prevFound = std::move(m_reader.OnSearchFound.function());
    m_prevStatus = std::move(m_events.OnStatus.function());
    m_prevImage = std::move(m_events.OnImageReceived.function());
    // The new handlers capture this, so they must be gone before the dialog is destroyed; the
    // destructor sees to that.
    m_reader.OnSearchFound = [this](int ownerId) { searchResult(ownerId); };
    m_events.OnStatus = [this](int code) { lblStatus->setText(Tfm_EnrollRegister::StateText(code)); };
    m_events.OnImageReceived = [this](const QImage &press) {
        imgFinger->setPixmap(QPixmap::fromImage(
            press.scaled(imgFinger->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    };
}

Tfm_EnrollSearch::~Tfm_EnrollSearch()
{
    releaseReader();
}

void Tfm_EnrollSearch::releaseReader()
{
    // A normal close comes here twice, from done and then the destructor. A second pass would
    // replace the restored handlers with moved-from ones.
    if (m_released)
        return;
    m_released = true;
    // Stops a pending timeout from calling accept on a dialog that is already closing.
    m_after.stop();
    m_reader.Cancel();
    m_reader.OnSearchFound = std::move(m_prevFound);
    m_events.OnStatus = std::move(m_prevStatus);
    m_events.OnImageReceived = std::move(m_prevImage);
}

void Tfm_EnrollSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events, for example after being hidden, but the search is
    // begun once.
    if (m_started)
        return;
    m_started = true;
    m_reader.BeginSearch(m_kind);
}

void Tfm_EnrollSearch::done(int result)
{
    // Accept and reject both pass through done, so the reader is already released when exec
    // returns.
    releaseReader();
    QDialog::done(result);
}

void Tfm_EnrollSearch::clearImage()
{
    QPixmap blank(imgFinger->size());
    blank.fill(Qt::white);
    imgFinger->setPixmap(blank);
}

void Tfm_EnrollSearch::searchResult(int ownerId)
{
    // A later miss does not erase an id found before.
    if (ownerId > 0)
        m_found = ownerId;
    // The outcome shows a moment before the dialog goes or asks again.
    m_after.disconnect();
    // The two outcomes need different timeout actions, so the old connection is dropped first;
    // otherwise a miss followed by a hit would run both. Starting the timer again also restarts a
    // wait still running.
    if (ownerId > 0) {
        connect(&m_after, &QTimer::timeout, this, [this] { accept(); });
        m_after.start(1000);
    } else {
        connect(&m_after, &QTimer::timeout, this, [this] {
            lblStatus->setText(Tfm_EnrollRegister::StateText(7));
            clearImage();
        });
        m_after.start(2000);
    }
}

int Tfm_EnrollSearch::SearchByFingerprint(FingerprintReader &reader, FingerprintEnroll &events, int ownerKind,
                                          QWidget *parent)
{
    Tfm_EnrollSearch dialog(reader, events, ownerKind, parent);
    dialog.exec();
    // The found id is returned whatever the exec result, so a hit counts even if the user closes
    // the dialog during the one-second wait.
    return dialog.FoundID();
}

} // namespace quellix
