#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QStatusBar;
class QTimer;

namespace quellix {

// Waits for a visual card in the printer and hands back the member card
// number read from its stripe; the reader is the visual-card module's.
class TfrmVisualCardReadNO : public QDialog
{
    Q_OBJECT

public:
    using Reader = std::function<QString()>;
    TfrmVisualCardReadNO(Reader reader, QWidget *parent = nullptr);

    // The number read; empty when the dialog was closed without one.
    static QString Execute(const Reader &reader, QWidget *parent = nullptr);

    QLineEdit *C_CardNO = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTimer *Timer = nullptr;

private:
    void tick();

    Reader m_reader;
};

} // namespace quellix
