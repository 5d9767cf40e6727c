#pragma once

#include <QObject>

class QTimer;
class QWidget;

namespace quellix {

class Tdm_BackCalc;
class Tdm_RemoteSvr;

// Opens the dialog of the card operations the server booked that no local
// bill matches: every 60 seconds while the shop confirms card results and the
// user has not put it off, and whenever the status screen's button asks.
class CardResultPrompter : public QObject
{
    Q_OBJECT

public:
    CardResultPrompter(Tdm_BackCalc &backCalc, Tdm_RemoteSvr &remote, QObject *parent = nullptr);

    // The 60-second timer's step.
    void Timer_CardOperateResultAffirmFindTimer();
    // Shows the mismatches; nothing when the dialog is open already.
    void ShowCardResultDisposeDlg(QWidget *parent);
    QTimer *FindTimer() const { return m_findTimer; }

private:
    Tdm_BackCalc &m_backCalc;
    Tdm_RemoteSvr &m_remote;
    QTimer *m_findTimer;
};

} // namespace quellix
