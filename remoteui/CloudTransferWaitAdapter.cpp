/*
 * Forwards the transfers' wait calls to the dialog unchanged, except progress, which is rescaled
 * to the dialog's int range.
 */
#include "CloudTransferWaitAdapter.h"

#include "Tfm_DisposeWaitDlg.h"

namespace quellix {

int CloudTransferWaitAdapter::BeginWait() { return m_dialog.BeginWait(); }

int CloudTransferWaitAdapter::ShowWait(const QString &content, QString &errorText, int delaySec, int minimumSec,
                                       bool showEndButton)
{
    return m_dialog.ShowWait(content, errorText, delaySec, minimumSec, showEndButton);
}

void CloudTransferWaitAdapter::Finish(bool success, const QString &errorText, int waitNo)
{
    m_dialog.Finish(success, errorText, waitNo);
}

void CloudTransferWaitAdapter::SetProgress(qint64 position, qint64 total)
{
    // The dialog counts in int: scale bytes to thousandths of the whole.
    if (total <= 0)
        return;
    // Multiplying in 64 bits before dividing keeps the fraction: 512 of 2048 bytes gives 250. An
    // unknown total returned above, so the bar stays as it was.
    m_dialog.SetProgress(0, 1000, int(position * 1000 / total));
}

} // namespace quellix
