#pragma once

#include <QApplication>

namespace quellix {

class TDMSys;

// The application object: an exception that escapes an event handler goes
// to TDMSys::AppException once the system module exists, and the loop goes on.
class QuellixApplication : public QApplication
{
public:
    QuellixApplication(int &argc, char **argv);
    // Painting's helper threads kept to one (the constructor does it).
    static void LimitPaintThreads();
    void SetSystem(TDMSys *sys) { m_sys = sys; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    TDMSys *m_sys = nullptr;
};

} // namespace quellix
