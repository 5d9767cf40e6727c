/*
 * Lets a user change how the commission of one card operation is divided among persons. The window
 * shows the operation's data read-only above an editable frame, which is prepared from the review
 * settings and then loaded with the values stored for the record. Saving asks for confirmation and
 * passes the frame's content to CardOperateGainSplit, which does the actual resplit. Execute is
 * the entry point and tells the caller whether a change was saved.
 */
#include "Tfm_ModifyCardOperateGainSetting.h"

#include "commission/CommissionStores.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "commission/ui/Tfrm_MultiPersGain.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

QLineEdit *readOnlyEdit(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    return edit;
}

QString baseText(double v)
{
    // Two decimals are written first and trailing zeros then cut: 12.50 becomes 12.5, and 100.00
    // becomes 100. The point stops the loop, so zeros before it survive and 0 still shows as "0".
    QString text = QString::number(v, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

Tfm_ModifyCardOperateGainSetting::Tfm_ModifyCardOperateGainSetting(const CommissionSheetServices &services,
                                                                   const Operation &operation, QWidget *parent)
    : QDialog(parent), m_s(services), m_op(operation)
{
    setObjectName(QStringLiteral("fmModifyCardOperateGainSetting"));
    setWindowTitle(QStringLiteral("修改办卡、充值提成设置"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("发生时间"),
                 readOnlyEdit(operation.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), this));
    form->addRow(QStringLiteral("会员卡号"), readOnlyEdit(operation.cardNo, this));
    form->addRow(QStringLiteral("提成类别"),
                 readOnlyEdit(operation.gainKind == 1 ? QStringLiteral("办卡提成") : QStringLiteral("充值提成"), this));
    form->addRow(QStringLiteral("提成基数"), readOnlyEdit(baseText(operation.baseMoney), this));

    m_frame = new Tfrm_MultiPersGain(*m_s.dao, this);
    CardOperateGainSplit::Setup setup;
    setup.kind = operation.gainKind;
    // The type is looked up through the card's id; the operation's cardTypeName is only passed on
    // when saving.
    setup.cardTypeId = m_s.review->CardTypeOfCard(operation.cardId);
    setup.baseMoney = operation.baseMoney;
    setup.canChangeTurnover = m_s.review->CanChangeTurnover();
    setup.hasDefault = m_s.review->HasDefault();
    setup.turnoverFromOperate = m_s.review->TurnoverFromOperate();
    setup.distMember = true;
    setup.distCostMember = true;
    CardOperateGainSplit::Prepare(*m_frame, *m_s.dao, setup, *m_s.calculator);
    // Stored persons are loaded by record id after Prepare, so they go into a frame already set up
    // for this kind of operation.
    m_frame->LoadPersonValues(m_s.stores->GainRecords().PersonValues(operation.id));

    auto *save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("Btn_Save"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {save, cancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_frame, 1);
    layout->addLayout(buttons);
    resize(640, 420);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The window closes only when Save returns true. A declined question or a caught Exception
    // leaves it open with the entries intact, so the user can correct them and try again. Catching
    // here also matters because Qt does not support exceptions leaving a slot.
    connect(save, &QPushButton::clicked, this, [this] {
        try {
            if (Save())
                accept();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
}

bool Tfm_ModifyCardOperateGainSetting::Execute(const CommissionSheetServices &services, const Operation &operation,
                                               QWidget *parent)
{
    // Both loading and saving use this id as their key, so an operation without a positive one is
    // turned away before the window is built.
    if (operation.id <= 0) {
        MessageService::information(QStringLiteral("员工提成设置是以前产生的，当时产生的数据不能用于本操作"),
                                    MessageService::hintCaption(), parent);
        return false;
    }
    Tfm_ModifyCardOperateGainSetting dialog(services, operation, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool Tfm_ModifyCardOperateGainSetting::Save()
{
    if (MessageService::question(QStringLiteral("确定保存本次修改吗 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return false;
    CardOperateGainSplit::Card card;
    card.recordId = m_op.id;
    card.cardId = m_op.cardId;
    card.cardNo = m_op.cardNo;
    card.cardTypeName = m_op.cardTypeName;
    card.baseMoney = m_op.baseMoney;
    // If this throws, true is not returned and the handler in the constructor reports the message.
    CardOperateGainSplit::Resplit(*m_frame, *m_s.dao, m_op.gainKind, card);
    return true;
}

} // namespace quellix
