/*
 * Gives the generic remote call its own captions on the shared timed wait and keeps a pointer to
 * the reused instance, which nothing here deletes.
 */
#include "Tfm_RemoteCallWaitDlg.h"

namespace quellix {
namespace {

Tfm_RemoteCallWaitDlg *g_remoteCallWait = nullptr;

} // namespace

Tfm_RemoteCallWaitDlg *Tfm_RemoteCallWaitDlg::Instance() { return g_remoteCallWait; }
void Tfm_RemoteCallWaitDlg::SetInstance(Tfm_RemoteCallWaitDlg *dialog) { g_remoteCallWait = dialog; }

Tfm_RemoteCallWaitDlg::Tfm_RemoteCallWaitDlg(QWidget *parent)
    : TimedWaitDialog(QStringLiteral("正在等待从服务端返回结果....."), QStringLiteral("请求内容："), parent)
{
    setObjectName(QStringLiteral("fm_RemoteCallWaitDlg"));
}

int Tfm_RemoteCallWaitDlg::ShowWait(const QString &content, QString &errorText, int delaySec, int minimumSec)
{
    // The last argument asks for the end button on every wait.
    return RunWait(content, errorText, delaySec, minimumSec, true);
}

} // namespace quellix
