/*
 * Sends one text to a list of numbers after checking the numbers, the text and the SMS account, in
 * that order. Both entry points end in SendEdited, and the interactive flag decides whether
 * dialogs and messages appear or only the result tells the outcome.
 */
#include "MemberRemindSMS.h"

#include "IRemindSMSScreens.h"

#include "core/common/ISMSClient.h"
#include "core/tools/Exceptions.h"

namespace quellix {

MemberRemindSMS::MemberRemindSMS(ISMSClient &client, IRemindSMSScreens &screens) : m_client(client), m_screens(screens) {}

void MemberRemindSMS::show(bool interactive, const QString &text) const
{
    if (interactive)
        m_screens.ShowMessage(text);
}

bool MemberRemindSMS::Send(QStringList numbers, QString content, bool interactive)
{
    // The text is this method's own copy, so edits made in the dialog are sent but do not reach
    // the caller.
    return SendEdited(std::move(numbers), content, interactive);
}

bool MemberRemindSMS::SendEdited(QStringList numbers, QString &content, bool interactive)
{
    // The dialog runs first because it may change numbers and text, and the checks below must see
    // the edited values.
    if (interactive && !m_screens.ShowContent(numbers, content))
        return false;
    QStringList mobiles;
    for (const QString &n : std::as_const(numbers))
        if (!n.trimmed().isEmpty())
            mobiles << n.trimmed();
    if (mobiles.isEmpty()) {
        show(interactive, QStringLiteral("没有发现电话号码 !"));
        return false;
    }
    // Only a text of length zero counts as empty; spaces alone pass.
    if (content.isEmpty()) {
        if (!interactive)
            return false;
        if (!m_screens.Ask(QStringLiteral("没有短信内容，是否继续发送？")))
            return false;
    }
    // Reminders travel as messages of category 2.
    const QString category = QStringLiteral("MsgCate=2");
    try {
        if (!m_client.LoggedIn())
            m_client.RefreshAccountStatus();
        switch (m_client.AccountStatus()) {
        case 0:
            show(interactive, QStringLiteral("短信账户尚未开通!"));
            return false;
        case 1: {
            double charged = 0;
            int sent = 0;
            // True means that this call did not raise; the charged and sent figures are not
            // examined.
            m_client.SendSMS(category, mobiles, charged, sent, content);
            show(interactive, QStringLiteral("短信发送完成!"));
            return true;
        }
        default:
            show(interactive, QStringLiteral("短信账户不可用"));
            return false;
        }
    } catch (const Exception &e) {
        show(interactive, e.message());
        return false;
    }
}

} // namespace quellix
