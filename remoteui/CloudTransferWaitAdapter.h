#pragma once

#include "remote/ICloudTransferWait.h"

namespace quellix {

class Tfm_DisposeWaitDlg;

// The processing wait dialog as the cloud transfers' wait: progress in bytes
// becomes the dialog's percentage.
class CloudTransferWaitAdapter : public ICloudTransferWait
{
public:
    explicit CloudTransferWaitAdapter(Tfm_DisposeWaitDlg &dialog) : m_dialog(dialog) {}

    int BeginWait() override;
    int ShowWait(const QString &content, QString &errorText, int delaySec, int minimumSec, bool showEndButton) override;
    void Finish(bool success, const QString &errorText, int waitNo) override;
    void SetProgress(qint64 position, qint64 total) override;

private:
    Tfm_DisposeWaitDlg &m_dialog;
};

} // namespace quellix
