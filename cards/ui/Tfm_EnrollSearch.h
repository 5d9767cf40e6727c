#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>

class QLabel;

namespace quellix {

class FingerprintEnroll;
class FingerprintReader;

// Finds the owner of a finger: starts a search among the stored templates
// of one owner kind (1 system user, 2 employee, 3 member), shows the print
// and the reader's state while the finger is held, and answers the owner
// found. The reader's handlers belong to the dialog while it is open.
class Tfm_EnrollSearch : public QDialog
{
    Q_OBJECT
public:
    Tfm_EnrollSearch(FingerprintReader &reader, FingerprintEnroll &events, int ownerKind, QWidget *parent = nullptr);
    ~Tfm_EnrollSearch() override;

    // The owner id found, or 0.
    static int SearchByFingerprint(FingerprintReader &reader, FingerprintEnroll &events, int ownerKind,
                                   QWidget *parent = nullptr);

    int FoundID() const { return m_found; }

    QLabel *imgFinger = nullptr;
    QLabel *lblNote = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void searchResult(int ownerId);
    void clearImage();
    void releaseReader();

    FingerprintReader &m_reader;
    FingerprintEnroll &m_events;
    int m_kind;
    int m_found = 0;
    bool m_started = false;
    bool m_released = false;
    QTimer m_after;
    // What the reader's handlers were before the dialog took them.
    std::function<void(int)> m_prevFound;
    std::function<void(int)> m_prevStatus;
    std::function<void(const QImage &)> m_prevImage;
};

} // namespace quellix
