/*
 * Makes a remote call either directly or behind the wait dialog. CallWaiting starts the request
 * with a callback, shows the dialog, and reports the outcome as a code with the reply or error
 * text in its out parameters; CommonRemoteCall turns every outcome but success into an exception.
 * The wait number ties a callback to the wait it was started for.
 */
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
    // Without a text to show or a dialog to show it in, the call goes straight through and the
    // remote module's own exceptions reach the caller.
    if (waitText.isEmpty() || !m_wait)
        return m_remote.CommonRemoteCall(verb, params);
    QDomDocument reply;
    QString errorText;
    switch (CallWaiting(verb, params, waitText, reply, errorText)) {
    case TimedWaitDialog::Succeeded:
        return reply;
    case TimedWaitDialog::Failed:
        throw Exception(errorText);
    case TimedWaitDialog::EndedByUser:
        throw Exception(QStringLiteral("操作已被人为终止"));
    default:
        throw Exception(QStringLiteral("未知错误"));
    }
}

int CommonRemoteCallAdapter::CallWaiting(const QString &verb, const QString &params, const QString &waitText,
                                         QDomDocument &reply, QString &errorText)
{
    if (!m_wait) {
        // With no dialog the call blocks, and an Exception becomes a Failed outcome, so callers
        // handle errors the same way in both cases.
        try {
            reply = m_remote.CommonRemoteCall(verb, params);
            return TimedWaitDialog::Succeeded;
        } catch (const Exception &e) {
            errorText = e.message();
            return TimedWaitDialog::Failed;
        }
    }
    // The reply outlives this call when the user ended the wait first.
    auto received = std::make_shared<QDomDocument>();
    Tfm_DisposeWaitDlg *wait = m_wait;
    // Taken before the request starts, since the callback needs the number to finish the right
    // wait.
    const int waitNo = wait->BeginWait();
    // The callback captures the shared document by value and not the reference parameters, which
    // may be gone when a late answer arrives.
    const QDomDocument local = m_remote.CommonRemoteCall(
        verb, params, [wait, waitNo, received](bool succeeded, const QString &failure, const QString &text) {
            if (!succeeded) {
                wait->Finish(false, failure, waitNo);
                return;
            }
            // A parse error has to end the wait as a failure here; otherwise the dialog would not
            // be told that the answer had come.
            try {
                QDomDocument doc = Tvx_XMLTools::ParseXml(text);
                QString cause;
                // A well-formed answer can still carry a refusal, whose cause then becomes the
                // error text.
                if (!Tvx_XMLTools::CheckResult(doc, cause)) {
                    wait->Finish(false, cause, waitNo);
                    return;
                }
                *received = doc;
                wait->Finish(true, QString(), waitNo);
            } catch (const Exception &e) {
                wait->Finish(false, e.message(), waitNo);
            }
        });
    if (!local.isNull()) {
        // Answered locally (semi-offline): no request, nothing to wait for.
        wait->Finish(true, QString(), waitNo);
        QString ignored;
        // The wait is already finished with success, so its outcome and text are dropped and the
        // local reply is returned.
        wait->ShowWait(waitText, ignored, 2, 0, true);
        reply = local;
        return TimedWaitDialog::Succeeded;
    }
    const int outcome = wait->ShowWait(waitText, errorText, 2, 0, true);
    // Copied only on success; after a failure or a wait ended by the user, reply stays as the
    // caller passed it.
    if (outcome == TimedWaitDialog::Succeeded)
        reply = *received;
    return outcome;
}

} // namespace quellix
