/*
 * Lets the user choose a new type from those of one sale kind and has the command object move the
 * cards. The dialog closes after a completed change, and also when the confirmation is answered
 * with No, so its exec result does not tell whether cards were changed. That is kept in m_changed,
 * which ShowCardTypeBatchChange returns.
 */
#include "Tfm_CardTypeBatchChange.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quellix {

Tfm_CardTypeBatchChange::Tfm_CardTypeBatchChange(CardTypeListCommands &commands, int cardTypeId, int saleKind,
                                                 const QString &name, QWidget *parent)
    : QDialog(parent), m_commands(commands), m_cardTypeId(cardTypeId)
{
    setWindowTitle(QStringLiteral("批量更改卡类型"));
    auto *g = new QGridLayout(this);
    auto *old = new QLineEdit(name);
    old->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("原卡类型")), 0, 0);
    g->addWidget(old, 0, 1);
    m_newType = new QComboBox;
    m_newType->setMinimumWidth(220);
    for (const CardTypeListCommands::TypeEntry &t : commands.TypesOfKind(saleKind, cardTypeId))
        m_newType->addItem(t.text, t.id);
    // Adding the first item makes a combo select it; -1 undoes that, so the user has to choose a
    // type and the click handler can detect that none was chosen.
    m_newType->setCurrentIndex(-1);
    g->addWidget(new QLabel(QStringLiteral("新卡类型")), 1, 0);
    g->addWidget(m_newType, 1, 1);
    auto *note = new QLabel(QStringLiteral("注：会员卡只能更改为相同消费类型的卡类型，所以只列出与原卡类型消费类型相同的卡类型；"
                                           "更改卡类型后会员卡的折扣不会自动变更为新卡类型的折扣。"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: red"));
    g->addWidget(note, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_change = new QPushButton(QStringLiteral("确定更改"));
    auto *quit = new QPushButton(QStringLiteral("取消退出"));
    buttons->addWidget(m_change);
    buttons->addWidget(quit);
    g->addLayout(buttons, 3, 0, 1, 2);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_change, &QPushButton::clicked, this, [this] {
        // Checked before the question, so currentData below belongs to a real entry.
        if (m_newType->currentIndex() < 0) {
            MessageService::information(QStringLiteral("尚未指定新的卡类型"), MessageService::hintCaption(), this);
            return;
        }
        if (MessageService::question(QStringLiteral("确定批量修改指定卡类型所属的会员卡为新的卡类型吗 ?"),
                                     MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
            == MessageService::Answer::Yes) {
            try {
                m_commands.BatchChangeType(m_cardTypeId, m_newType->currentData().toInt());
            } catch (const Exception &e) {
                // A refusal leaves the dialog open.
                MessageService::information(e.message(), MessageService::hintCaption(), this);
                return;
            }
            // Reached only when BatchChangeType returned without raising.
            m_changed = true;
            MessageService::information(QStringLiteral("变更卡类型操作完成"), MessageService::hintCaption(), this);
        }
        // Both the completed change and the answer No arrive here; in the second case m_changed is
        // still false.
        accept();
    });
}

bool Tfm_CardTypeBatchChange::ShowCardTypeBatchChange(CardTypeListCommands &commands, int cardTypeId, int saleKind,
                                                      const QString &name, QWidget *parent)
{
    Tfm_CardTypeBatchChange form(commands, cardTypeId, saleKind, name, parent);
    // The result is ignored because Accepted also covers a declined confirmation; Changed makes
    // the distinction.
    form.exec();
    return form.Changed();
}

} // namespace quellix
