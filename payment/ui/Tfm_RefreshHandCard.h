#pragma once

#include <QDialog>

class QLineEdit;
class QTimer;

namespace quellix {

// "刷手牌": the number of a hand card, typed by an ID-card reader that works
// like a keyboard (the number ends when the digits stop coming) or by hand
// (Enter ends it).
class Tfm_RefreshHandCard : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ReaderPauseMSec = 300;

    explicit Tfm_RefreshHandCard(bool manualMode, QWidget *parent = nullptr);
    static void Execute(bool manualMode, QString &number, QWidget *parent = nullptr);

    QString Number() const;
    QTimer *ReaderTimer() const { return m_timer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_manual = false;
    QLineEdit *m_number = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace quellix
