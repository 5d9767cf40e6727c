#include "CommonRemoteCallAdapter.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"

#include <memory>

namespace quellix {

QDomDocument CommonRemoteCallAdapter::CommonRemoteCall(const QString &verb, const QString &params,
                                                       const QString &waitText)
{
    if (waitText.isEmpty() || !m_wait)
        return m_remote.CommonRemoteCall(verb, params);

    // The reply outlives this call when the user ended the wait first.
    auto reply = std::make_shared<QDomDocument>();
    Tfm_DisposeWaitDlg *wait = m_wait;
    const int waitNo = wait->BeginWait();
    const QDomDocument local = m_remote.CommonRemoteCall(
        verb, params, [wait, waitNo, reply](bool succeeded, const QString &errorText, const QString &text) {
            if (!succeeded) {
                wait->Finish(false, errorText, waitNo);
                return;
            }
            try {
                QDomDocument doc = Tvx_XMLTools::ParseXml(text);
                QString cause;
                if (!Tvx_XMLTools::CheckResult(doc, cause)) {
                    wait->Finish(false, cause, waitNo);
                    return;
                }
                *reply = doc;
                wait->Finish(true, QString(), waitNo);
            } catch (const Exception &e) {
                wait->Finish(false, e.message(), waitNo);
            }
        });
    if (!local.isNull()) {
        // Answered locally (semi-offline): no request, nothing to wait for.
        wait->Finish(true, QString(), waitNo);
        QString ignored;
        wait->ShowWait(waitText, ignored, 2, 0, true);
        return local;
    }
    QString errorText;
    switch (wait->ShowWait(waitText, errorText, 2, 0, true)) {
    case TimedWaitDialog::Succeeded:
        return *reply;
    case TimedWaitDialog::Failed:
        throw Exception(errorText);
    case TimedWaitDialog::EndedByUser:
        throw Exception(QStringLiteral("操作已被人为终止"));
    default:
        throw Exception(QStringLiteral("未知错误"));
    }
}

} // namespace quellix
