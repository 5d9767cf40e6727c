/*
 * Brings up the dialog of mismatched card operations, from a timer or on request. Both ways end in
 * ShowCardResultDisposeDlg, where a flag held by Tdm_BackCalc admits one dialog at a time.
 */
#include "CardResultPrompter.h"

#include "remoteui/Tfm_CardOperateResultAffirmDisposeDlg.h"
#include "reports/Tdm_BackCalc.h"

#include <QApplication>
#include <QTimer>

namespace quellix {

CardResultPrompter::CardResultPrompter(Tdm_BackCalc &backCalc, Tdm_RemoteSvr &remote, QObject *parent)
    : QObject(parent), m_backCalc(backCalc), m_remote(remote), m_findTimer(new QTimer(this))
{
    m_findTimer->setInterval(60000);
    connect(m_findTimer, &QTimer::timeout, this, &CardResultPrompter::Timer_CardOperateResultAffirmFindTimer);
    m_findTimer->start();
}

void CardResultPrompter::Timer_CardOperateResultAffirmFindTimer()
{
    if (m_backCalc.ShouldPromptMismatches())
        ShowCardResultDisposeDlg(QApplication::activeWindow());
}

void CardResultPrompter::ShowCardResultDisposeDlg(QWidget *parent)
{
    if (m_backCalc.CardResultDlgOpen || m_backCalc.CardResultChecking())
        return;
    // The timer goes on firing inside the dialog's event loop, so the flag must be up before
    // Execute runs.
    m_backCalc.CardResultDlgOpen = true;
    // The destructor lowers the flag on every way out, an exception included; otherwise no later
    // prompt could open.
    struct Closed
    {
        Tdm_BackCalc &b;
        ~Closed() { b.CardResultDlgOpen = false; }
    } closed{m_backCalc};
    MemTable &records = m_backCalc.CardResultMismatches();
    records.first();
    Tfm_CardOperateResultAffirmDisposeDlg::Execute(records, m_backCalc.CardResultUserRight, m_backCalc.PromptCardResultMismatch,
                                                   m_remote, nullptr, parent);
}

} // namespace quellix
