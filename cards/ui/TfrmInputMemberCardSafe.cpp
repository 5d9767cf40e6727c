/*
 * Asks for a code in a masked modal input box, and offers a variant that first insists on a card
 * number and can hand the asking to a supplied function.
 */
#include "TfrmInputMemberCardSafe.h"

#include "core/gui/MessageService.h"

#include <QInputDialog>
#include <QLineEdit>

namespace quellix {

bool TfrmInputMemberCardSafe::Execute(QString &code, QWidget *parent)
{
    QInputDialog box(parent);
    box.setWindowTitle(QStringLiteral("请输入"));
    box.setLabelText(QStringLiteral("请输入会员卡密码保护识别码："));
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(QStringLiteral("确定(&O)"));
    box.setCancelButtonText(QStringLiteral("取消(&C)"));
    if (box.exec() != QDialog::Accepted)
        return false;
    // Written only on acceptance, so a cancelled box leaves the caller's string as it was.
    code = box.textValue();
    return true;
}

bool TfrmInputMemberCardSafe::ExecuteForCard(const QString &cardNo, QString &code, QWidget *parent,
                                             const std::function<bool(QString &code)> &ask)
{
    if (cardNo.trimmed().isEmpty()) {
        MessageService::information(QStringLiteral("请输入会员卡卡号！"), MessageService::hintCaption(), parent);
        return false;
    }
    return ask ? ask(code) : Execute(code, parent);
}

} // namespace quellix
