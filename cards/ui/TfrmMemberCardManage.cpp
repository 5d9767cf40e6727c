/*
 * Runs the one-page dialog on which staff deposit to, withdraw from, report lost, activate, change
 * or return a member card, reset its password or trade its points. The constructor builds the
 * fields of one page and a MemberCardManage object that holds the loaded card and carries out the
 * operations; the dialog reads the fields, hands them over and shows the Outcome. A card is loaded
 * by number, picker or fingerprint, and showCard then copies the rules' state to the screen. A
 * success ends in resetForm, while a failure keeps the typed text. Fields of other pages stay
 * null, so code shared between pages tests them before use.
 */
#include "TfrmMemberCardManage.h"

#include "cards/CardStores.h"
#include "devices/ui/Tfram_MemberCardNO.h"

#include "CardBillPrinting.h"
#include "CardCreditQuestion.h"
#include "SelectOnEntry.h"
#include "TFram_CentConvertGift.h"
#include "TfrmInputMemberCardSafe.h"
#include "TfrmAddToSaveMoneyBill.h"
#include "TfrmCardBillList.h"
#include "TfrmMemberCardManageList.h"
#include "TfrmMemberCardSel.h"

#include "cards/GiftCatalogue.h"
#include "cards/ICardManageContext.h"
#include "cards/MemberCardManageLog.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "commission/ui/Tfrm_MultiPersGain.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/PickList.h"
#include "members/TDM_Member.h"
#include "members/ui/TfrmMemberCardPSWSafe.h"
#include "payment/ui/Tfm_CompositePaySet.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

using P = MemberCardManage;

// Item data that marks the split payment in the pay mode list. The same value decides whether
// m_mixedText is passed on, whether the edit button is on and whether a new paid amount cancels
// the split.
constexpr int kManageMixedPayMode = 10000;

// Whether the shop takes a face-to-face payment, by its run parameter.
bool faceToFaceUsable(const CardOperationServices &s, const char *param)
{
    // An unset parameter reads as "0", and a text that is not a whole number converts to 0, so
    // both count as switched off.
    return s.manage.context.RunParam(QLatin1String(param), QStringLiteral("0")).toInt() > 0;
}

// Standard notation keeps exponent forms such as 1e5 out of the field. The validator still lets a
// field be left empty while typing, which is why readers go through typedAmount.
QLineEdit *manageAmountEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    auto *v = new QDoubleValidator(0, 1e9, 2, e);
    v->setNotation(QDoubleValidator::StandardNotation);
    e->setValidator(v);
    SelectOnEntry::Install(e);
    return e;
}

// Keeps "nothing typed" apart from a typed zero: an empty or unreadable text gives nullopt, "0"
// gives 0.0. Callers either pass the optional on to the rules or settle it with value_or(0).
std::optional<double> typedAmount(const QLineEdit *e)
{
    bool ok = false;
    const double v = e->text().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QLineEdit *secretEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QString operationCaption(P::Page page)
{
    switch (page) {
    case P::pgDeposit: return QStringLiteral("存  款");
    case P::pgWithdrawal: return QStringLiteral("确定取款");
    case P::pgLoss: return QStringLiteral("挂  失");
    case P::pgActivate: return QStringLiteral("激  活");
    case P::pgChange: return QStringLiteral("换  卡");
    case P::pgReturn: return QStringLiteral("退  卡");
    case P::pgPassword: return QStringLiteral("修改密码");
    case P::pgPoints: return QStringLiteral("确定兑换积分");
    }
    return QString();
}

} // namespace

// The order matters: the rules object comes first because buildPage asks it for the page, then the
// widgets, then the connections, and last resetForm, whose showCard call touches widgets from both
// the card group and the page.
TfrmMemberCardManage::TfrmMemberCardManage(const CardOperationServices &services, P::Page page, QWidget *parent)
    : QDialog(parent), m_s(services), m_payModes(std::make_unique<PickList>())
{
    // Works on a copy, so the callbacks added here, which capture this dialog, do not end up in
    // the caller's services.
    MemberCardManageServices rules = services.manage;
    rules.askYesNo = [this](const QString &question) {
        return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
            == MessageService::Answer::Yes;
    };
    // The deposit's serving employees are written by the split frame below.
    if (page == P::pgDeposit && services.gainCalculator && services.gains)
        rules.saveGainRoles = [this](int recordId) { return saveGainRows(recordId); };
    m_rules = std::make_unique<MemberCardManage>(rules, page);
    // Lets the rules open the operation log for a number they do not know. Without stores nothing
    // is shown.
    m_rules->OnUnknownCardNO = [this](const QString &no) {
        if (m_s.stores)
            TfrmMemberCardManageList::ShowOperationLog(m_s.stores->ManageLog(), no, 0, this);
    };
    setWindowTitle(MemberCardManage::PageCaption(page));

    auto *root = new QVBoxLayout(this);
    auto *cardGroup = new QGroupBox(QStringLiteral("会员卡信息"), this);
    auto *grid = new QGridLayout(cardGroup);
    buildCardGroup(grid);

    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("卡号"), this));
    // The number is typed, or read from a card laid on the reader or from
    // the visual-card printer; the card's password is asked here below.
    m_cardNoBox = new Tfram_MemberCardNO(this);
    m_cardNoBox->EnterAsTab = false;
    m_cardNoBox->Init(Tfram_MemberCardNO::NumberOnly, 0);
    // An alias for the edit inside the frame, not a second field: text set or signals connected
    // through m_cardNo are those of the frame itself.
    m_cardNo = m_cardNoBox->C_CardNO;
    find->addWidget(m_cardNoBox, 2);
    find->addWidget(new QLabel(QStringLiteral("密码"), this));
    m_password = secretEdit(this);
    find->addWidget(m_password, 1);
    m_verify = new QPushButton(QStringLiteral("验  证"), this);
    m_pick = new QPushButton(QStringLiteral("选　择"), this);
    m_balance = new QPushButton(QStringLiteral("套餐卡余额"), this);
    m_balance->hide();
    m_enroll = new QPushButton(QStringLiteral("会员指纹"), this);
    m_enroll->setVisible(m_s.screens && m_s.screens->EnrollEnabled());
    m_enroll->setEnabled(m_s.screens && m_s.screens->CanUseEnroll());
    find->addWidget(m_verify);
    find->addWidget(m_pick);
    find->addWidget(m_enroll);
    find->addWidget(m_balance);
    root->addLayout(find);
    root->addWidget(cardGroup);

    m_tabs = new QTabWidget(this);
    // buildPage reads m_rules->page() and creates the widgets of that page alone, so m_rules must
    // already exist here.
    m_tabs->addTab(buildPage(), MemberCardManage::PageTab(page));
    root->addWidget(m_tabs);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    buttons->addWidget(close);
    root->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_verify, &QPushButton::clicked, this, &TfrmMemberCardManage::btnFindCardNOClick);
    connect(m_password, &QLineEdit::returnPressed, this, &TfrmMemberCardManage::btnFindCardNOClick);
    // textEdited is raised by the user's typing and not by setText. Code that fills in the number
    // itself therefore has to reset the rules and the password field on its own, as
    // btnFindMemberClick does. Typing also reopens a password field that a fingerprint or safe key
    // had locked.
    connect(m_cardNo, &QLineEdit::textEdited, this, [this] {
        m_rules->CardNOChanged();
        m_password->setEnabled(true);
        m_verify->setEnabled(true);
        if (m_forgot)
            m_forgot->setEnabled(true);
    });
    // Without the deposit password a committed number loads the card.
    connect(m_cardNo, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the focus leaves. The HasCard test stops a
        // card that is already loaded from being loaded a second time, and the empty test lets the
        // user pass through the field without a message.
        if (m_rules->page() != P::pgDeposit || m_rules->NeedsPassword() || m_cardNo->text().trimmed().isEmpty()
            || m_rules->HasCard())
            return;
        QString message;
        // Exceptions are turned into messages here because they must not pass through Qt's event
        // dispatch. The other slots that load a card do the same.
        try {
            if (!m_rules->LoadCardByNumber(m_cardNo->text(), QString(), message) && !message.isEmpty())
                MessageService::information(message, MessageService::hintCaption(), this);
        } catch (const std::exception &e) {
            MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        }
        showCard();
    });
    // A card read from a device is taken as a typed and committed number.
    m_cardNoBox->OnAfterInsertCard = [this](bool read) {
        // A device fills the field without the Enter or focus change that would raise the signal,
        // so it is emitted by hand and the slot above loads the card under its usual conditions.
        if (read)
            emit m_cardNo->editingFinished();
    };
    connect(m_pick, &QPushButton::clicked, this, &TfrmMemberCardManage::btnFindMemberClick);
    connect(m_enroll, &QPushButton::clicked, this, &TfrmMemberCardManage::btnMemberEnrollClick);
    connect(m_balance, &QPushButton::clicked, this, [this] {
        // The button is normally visible just for sale type 3, as showCard sets it; the test
        // repeats that condition before the card id is handed on.
        if (m_rules->saleType() != 3) {
            MessageService::information(QStringLiteral("此功能只对通卡有效"), MessageService::hintCaption(), this);
            return;
        }
        if (m_s.screens)
            m_s.screens->ShowPackageBalance(m_rules->cardId(), this);
    });
    resetForm();
    resize(sizeHint().expandedTo(QSize(760, 560)));
}

TfrmMemberCardManage::~TfrmMemberCardManage()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
}

void TfrmMemberCardManage::ShowCardManage(const CardOperationServices &services, P::Page page, const QString &cardNo,
                                          QWidget *parent)
{
    // The dialog lives on the stack and exec blocks, so the call returns once the window is closed
    // and the services need to stay valid for that long.
    TfrmMemberCardManage form(services, page, parent);
    if (!cardNo.isEmpty())
        form.SetCardNO(cardNo);
    form.exec();
}

void TfrmMemberCardManage::SetCardNO(const QString &cardNo)
{
    // setText does not raise textEdited, so this merely fills in the number. The card is loaded
    // later, by the verify button, by Enter in the password field or, on a deposit page without
    // password, when editing of the number finishes.
    m_cardNo->setText(cardNo);
    m_password->setFocus();
}

void TfrmMemberCardManage::buildCardGroup(QGridLayout *grid)
{
    // The order is a contract with showCard, which fills the fields by position: both lists hold
    // 20 entries, and a caption added or moved here needs the same change there.
    const QStringList captions{QStringLiteral("顾客编码"), QStringLiteral("姓　　名"), QStringLiteral("性　　别"),
                               QStringLiteral("生　　日"), QStringLiteral("身份证号"), QStringLiteral("移动电话"),
                               QStringLiteral("联系电话"), QStringLiteral("地　　址"), QStringLiteral("备　　注"),
                               QStringLiteral("会员卡类型"), QStringLiteral("折　　扣"), QStringLiteral("信用额度"),
                               QStringLiteral("消费方式"), QStringLiteral("次 数 比"), QStringLiteral("余　　额"),
                               QStringLiteral("剩余次数"), QStringLiteral("状　　态"), QStringLiteral("积　　分"),
                               QStringLiteral("可取金额"), QStringLiteral("挂账余额")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *label = new QLabel(captions[i], this);
        auto *value = new QLineEdit(this);
        value->setReadOnly(true);
        value->setFocusPolicy(Qt::NoFocus);
        // Three caption and value pairs share a grid row. For example i = 7 gives row 2, with the
        // label in column 2 and the value in column 3.
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(value, i / 3, (i % 3) * 2 + 1);
        m_display << qMakePair(captions[i], value);
    }
}

// Looks a value up by its exact caption, including the wide spaces inside some of them. A caption
// that is not in the list gives an empty string, the same as a blank field.
QString TfrmMemberCardManage::CardValue(const QString &caption) const
{
    for (const auto &d : m_display)
        if (d.first == caption)
            return d.second->text();
    return QString();
}

QWidget *TfrmMemberCardManage::buildPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    const P::Page p = m_rules->page();
    int row = 0;
    // Places a label and its widget side by side in the current row without advancing it, so two
    // calls with columns 0 and 2 share a row. The label is returned for fields that are hidden
    // together with it.
    const auto add = [&](const QString &caption, QWidget *w, int column = 0) {
        auto *label = new QLabel(caption, page);
        grid->addWidget(label, row, column);
        grid->addWidget(w, row, column + 1);
        return label;
    };
    m_operate = new QPushButton(operationCaption(p), page);
    auto *actions = new QHBoxLayout;
    switch (p) {
    case P::pgDeposit: {
        m_paid = manageAmountEdit(page);
        m_credited = manageAmountEdit(page);
        add(QStringLiteral("存款实收"), m_paid);
        add(QStringLiteral("充值金额"), m_credited, 2);
        ++row;
        m_points = manageAmountEdit(page);
        m_pointsLabel = add(QStringLiteral("送 积 分"), m_points);
        m_present = manageAmountEdit(page);
        m_presentLabel = add(QStringLiteral("赠送金额"), m_present, 2);
        const bool points = m_s.settings && m_s.settings->CanGiveJF();
        m_points->setVisible(points);
        m_pointsLabel->setVisible(points);
        ++row;
        m_payMode = new QComboBox(page);
        // The list is kept in a member and not just copied to the combo box, because ApplyPayMode
        // goes through it again to find the extra modes for a split.
        if (m_s.payModes)
            m_s.payModes->DepositPayModes(*m_payModes);
        for (const PickItem &item : *m_payModes)
            m_payMode->addItem(item.text, item.id);
        add(QStringLiteral("结算方式"), m_payMode);
        m_mixedEdit = new QPushButton(QStringLiteral("修改"), page);
        m_mixedEdit->setEnabled(false);
        grid->addWidget(m_mixedEdit, row, 2);
        // Reopens an existing split. Passing false means that cancelling keeps the split as it
        // was, whereas cancelling right after choosing the mode drops it.
        connect(m_mixedEdit, &QPushButton::clicked, this, [this] { ApplyPayMode(false); });
        ++row;
        m_repayment = manageAmountEdit(page);
        add(QStringLiteral("本次还款"), m_repayment);
        m_allRepay = new QPushButton(QStringLiteral("全部还款"), page);
        grid->addWidget(m_allRepay, row, 2);
        m_creditBalance = new QLabel(page);
        grid->addWidget(m_creditBalance, row, 3);
        ++row;
        auto *bills = new QPushButton(QStringLiteral("账单历史"), page);
        m_addBill = new QPushButton(QStringLiteral("追加账单"), page);
        m_addBill->setVisible(m_s.settings && m_s.settings->HasRight(CardOperationServices::AddDepositBillRight));
        actions->addWidget(bills);
        actions->addWidget(m_addBill);
        // The whole deposit through a face-to-face payment, when the shop takes them.
        const auto wholeBill = [this, actions, page](const QString &caption, const char *usableParam, int payMode) {
            auto *button = new QPushButton(caption, page);
            // Both conditions are needed: the deposit list must offer the mode and the shop's
            // parameter must be above zero. The click looks the index up again and gives up if the
            // mode is not found.
            button->setVisible(m_payMode->findData(payMode) >= 0 && faceToFaceUsable(m_s, usableParam));
            actions->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, payMode] {
                const int index = m_payMode->findData(payMode);
                if (index < 0)
                    return;
                // setCurrentIndex does not raise activated, so payModeChanged is called by hand.
                // Without it an earlier split text would survive and its edit button would stay
                // on.
                m_payMode->setCurrentIndex(index);
                payModeChanged();
                btnOperateClick();
            });
            return button;
        };
        m_alipayAll = wholeBill(QStringLiteral("全单使用‘支付宝-当面付’支付"), "Alipay_CanRealPay", 22);
        m_weixinAll = wholeBill(QStringLiteral("全单使用‘微信支付’支付"), "WeiXin_CanRealPay", 23);
        connect(bills, &QPushButton::clicked, this, &TfrmMemberCardManage::btnBillsClick);
        connect(m_addBill, &QPushButton::clicked, this, &TfrmMemberCardManage::btnAddBillClick);
        connect(m_allRepay, &QPushButton::clicked, this, &TfrmMemberCardManage::btnAllRepayClick);
        connect(m_paid, &QLineEdit::textEdited, this, &TfrmMemberCardManage::paidChanged);
        // activated reports the user's own choice alone, so the places that put the list back to
        // index 0 do not run this slot, and they clear the split themselves.
        connect(m_payMode, &QComboBox::activated, this, &TfrmMemberCardManage::payModeChanged);
        // The same two services decide in the constructor whether saveGainRoles is set, so the
        // callback and the frame it reads exist together.
        if (m_s.gainCalculator && m_s.gains) {
            ++row;
            auto *gainGroup = new QGroupBox(QStringLiteral("员工提成"), page);
            auto *gainLayout = new QVBoxLayout(gainGroup);
            m_gain = new Tfrm_MultiPersGain(m_s.manage.dao, gainGroup);
            // Stays off until prepareGain finds a loaded card, since the split depends on the card
            // type.
            m_gain->setEnabled(false);
            m_gain->setObjectName(QStringLiteral("frm_MultiPersGain1"));
            gainLayout->addWidget(m_gain);
            grid->addWidget(gainGroup, row, 0, 1, 4);
        }
        break;
    }
    case P::pgWithdrawal: {
        m_amount = manageAmountEdit(page);
        add(QStringLiteral("取款金额"), m_amount);
        ++row;
        // Radio buttons with the same parent exclude each other, so reading m_toCredit alone is
        // enough to know where the money goes.
        m_toCash = new QRadioButton(QStringLiteral("作为现金支出"), page);
        m_toCredit = new QRadioButton(QStringLiteral("挂账还款到该会员卡所属会员挂账账户"), page);
        m_toCash->setChecked(true);
        grid->addWidget(m_toCash, row, 0, 1, 2);
        grid->addWidget(m_toCredit, row, 2, 1, 2);
        ++row;
        auto *bills = new QPushButton(QStringLiteral("账单历史..."), page);
        actions->addWidget(bills);
        connect(bills, &QPushButton::clicked, this, &TfrmMemberCardManage::btnBillsClick);
        break;
    }
    case P::pgChange: {
        m_newCardNo = new QLineEdit(page);
        add(QStringLiteral("新 卡 号"), m_newCardNo);
        auto *check = new QPushButton(QStringLiteral("检查卡号"), page);
        grid->addWidget(check, row, 2);
        m_checkResult = new QLabel(page);
        grid->addWidget(m_checkResult, row, 3);
        ++row;
        m_newPassword = secretEdit(page);
        m_confirm = secretEdit(page);
        add(QStringLiteral("新卡密码"), m_newPassword);
        add(QStringLiteral("确认密码"), m_confirm, 2);
        ++row;
        connect(check, &QPushButton::clicked, this, &TfrmMemberCardManage::btnCheckCardNOClick);
        connect(m_newCardNo, &QLineEdit::editingFinished, this, &TfrmMemberCardManage::btnCheckCardNOClick);
        break;
    }
    case P::pgPassword: {
        m_newPassword = secretEdit(page);
        m_confirm = secretEdit(page);
        add(QStringLiteral("新密码"), m_newPassword);
        add(QStringLiteral("确认密码"), m_confirm, 2);
        ++row;
        const QString initial = m_s.settings ? m_s.settings->DefaultCardPassword() : QString();
        if (!initial.isEmpty())
            grid->addWidget(new QLabel(QStringLiteral("会员卡初始密码为 ") + initial, page), row++, 0, 1, 4);
        m_forgot = new QPushButton(QStringLiteral("忘记密码"), page);
        m_safeKey = new QPushButton(QStringLiteral("设置会员卡密码保护"), page);
        // Both protection buttons follow one setting, while the unlock button below depends on a
        // user right instead.
        const bool safe = m_s.settings && m_s.settings->NeedPSWSafe();
        m_forgot->setVisible(safe);
        m_safeKey->setVisible(safe);
        actions->addWidget(m_forgot);
        actions->addWidget(m_safeKey);
        connect(m_forgot, &QPushButton::clicked, this, &TfrmMemberCardManage::btnForgotClick);
        m_unlock = new QPushButton(QStringLiteral("解除密码锁定"), page);
        m_unlock->setVisible(m_s.settings && m_s.settings->HasRight(CardOperationServices::UnlockCardPasswordRight));
        actions->addWidget(m_unlock);
        connect(m_unlock, &QPushButton::clicked, this, &TfrmMemberCardManage::btnUnlockClick);
        connect(m_safeKey, &QPushButton::clicked, this, &TfrmMemberCardManage::btnSafeKeyClick);
        break;
    }
    case P::pgPoints: {
        // The frame needs both services. Without them m_gift stays null and the operate button is
        // disabled at the end of this method.
        if (m_s.gifts && m_s.catalogue) {
            m_gift = new TFram_CentConvertGift(*m_s.gifts, *m_s.catalogue, page);
            grid->addWidget(m_gift, row, 0, 1, 4);
            ++row;
        }
        break;
    }
    default:
        break;
    }
    actions->addStretch();
    actions->addWidget(m_operate);
    // The extra row is needed because the gain group does not advance the counter after placing
    // itself. On the withdrawal page row ends at 2, so the buttons go to row 3 and row 4 takes the
    // spare height, which keeps the fields at the top.
    grid->addLayout(actions, row + 1, 0, 1, 4);
    grid->setRowStretch(row + 2, 1);
    connect(m_operate, &QPushButton::clicked, this, &TfrmMemberCardManage::btnOperateClick);
    if (p == P::pgPoints && !m_gift)
        m_operate->setEnabled(false);
    return page;
}

// Brings the screen in line with the rules' state and may be called at any time, with or without a
// card. It loads nothing itself, but it starts the gain split and feeds the gift frame when the
// card has changed.
void TfrmMemberCardManage::showCard()
{
    const MemberCardManage &r = *m_rules;
    const auto text = [&](const char *field) { return r.cardText(QString::fromLatin1(field)); };
    QStringList values;
    if (r.HasCard()) {
        const int sale = r.saleType();
        // Ten characters keep just the date of a text such as "1990-05-01 00:00:00", and a lunar
        // birthday gets its mark behind it.
        const QString birth = text("Birth").left(10) + (r.card(QStringLiteral("IsCNBirth")).toInt() ? QStringLiteral(" 农历") : QString());
        const QString state = (r.isDisabled() ? QStringLiteral("禁用 ") : QStringLiteral("启用 ")) + text("StatusReason");
        // Must follow the caption order of buildCardGroup. The state text is trimmed because an
        // empty StatusReason would leave a space at its end.
        values << text("MemberCode") << text("MemberName") << text("Sex") << birth << text("CardID") << text("MobilePhone")
               << text("Tel") << text("Address") << text("Remark") << text("CardTypeName") << text("Discount")
               << text("Credit")
               << (sale == 2 ? QStringLiteral("次卡") : sale == 3 ? QStringLiteral("套餐卡") : QStringLiteral("金额卡"))
               << text("TimeMoney") + QLatin1Char(':') + text("TimeRate")
               << FormatFloat(QStringLiteral("￥#,##0.00"), r.card(QStringLiteral("MoneyAccountBalance")).toDouble())
               << text("Time") << state.trimmed() << text("JF") << FormatFloat(QStringLiteral("0.##"), r.Withdrawable())
               << FormatFloat(QStringLiteral("0.##"), r.card(QStringLiteral("decMemberCreditBalance")).toDouble());
    }
    // value(i) gives an empty string beyond the end of the list, so with no card loaded the empty
    // list blanks the whole group.
    for (int i = 0; i < m_display.size(); ++i)
        m_display[i].second->setText(values.value(i));
    m_balance->setVisible(r.HasCard() && r.saleType() == 3);
    // m_repayment exists on the deposit page alone and so stands for that page; the other deposit
    // widgets used in this block were created along with it.
    if (m_repayment) {
        const bool owes = r.OwesCredit();
        m_repayment->setReadOnly(!owes);
        m_allRepay->setEnabled(owes);
        m_creditBalance->setStyleSheet(owes ? QStringLiteral("color: red") : QStringLiteral("color: green"));
        m_creditBalance->setText(r.HasCard() ? FormatFloat(QStringLiteral("0.##"), r.card(QStringLiteral("decMemberCreditBalance")).toDouble())
                                             : QString());
        // For sale type 2 the credited amount cannot be typed. Read-only rather than disabled is
        // used here, and creditConfirmed accepts either as a reason not to ask.
        const bool count = r.saleType() == 2;
        m_credited->setReadOnly(count);
        if (m_points && count)
            m_points->setReadOnly(true);
        // When the present is entered by itself, its own field appears and the credited amount is
        // locked below, so the extra money is not typed in two places.
        const bool alone = r.PresentAlone();
        m_present->setVisible(alone);
        m_presentLabel->setVisible(alone);
        // An unset parameter counts as "true", and just the exact text "false" forbids a credited
        // amount that differs from the paid one.
        const bool differ = m_s.manage.context.RunParam(QStringLiteral("CardFundCanRMoneyAMoneyNTS"), QStringLiteral("true"))
                            != QLatin1String("false");
        // With the parameter at "false" and a card of sale type 1 the field is disabled and simply
        // follows the paid amount through paidChanged. With sale type 2 it stays enabled but
        // read-only. A separately entered present disables it in both cases.
        m_credited->setEnabled(!alone && (differ || count));
    }
    // The split is prepared again only for another card id. A refresh for the same card, for
    // instance after a refused deposit, keeps the employees already entered.
    if (m_gain && r.cardId() != m_gainCardId)
        prepareGain();
    // As with the split, a refresh for the same card leaves the gift frame untouched.
    if (m_gift && r.cardId() != m_giftCardId) {
        m_giftCardId = r.cardId();
        m_gift->SetCard(m_giftCardId, text("CardNO"), r.card(QStringLiteral("JF")).toDouble(), text("CardTypeName"),
                        text("MemberName"));
    }
    if (m_safeKey) {
        m_safeKey->setEnabled(r.HasCard() && !r.HasSafeKey());
        m_safeKey->setText(r.HasSafeKey() ? QStringLiteral("已设置会员卡密码保护") : QStringLiteral("设置会员卡密码保护"));
    }
}

// Puts the dialog back to its state without a card. The rules are reset first because showCard,
// near the end, displays what they hold.
void TfrmMemberCardManage::resetForm()
{
    m_rules->ResetForm();
    m_password->clear();
    m_password->setEnabled(true);
    // The password and its button disappear just on a deposit page whose rules ask for no
    // password; there the number alone loads the card.
    const bool passwordRow = m_rules->page() != P::pgDeposit || m_rules->NeedsPassword();
    m_password->setVisible(passwordRow);
    m_verify->setVisible(passwordRow);
    for (QLineEdit *e : {m_paid, m_credited, m_points, m_present, m_amount, m_newCardNo, m_newPassword, m_confirm})
        if (e)
            e->clear();
    if (m_repayment)
        m_repayment->setText(QStringLiteral("0"));
    // Does not raise activated, so the split text and its edit button are cleared separately
    // below.
    if (m_payMode)
        m_payMode->setCurrentIndex(0);
    m_mixedText.clear();
    if (m_mixedEdit)
        m_mixedEdit->setEnabled(false);
    if (m_checkResult)
        m_checkResult->clear();
    showCard();
    m_cardNo->setFocus();
}

// Turns the rules' hint about the faulty input into a field. A field that the current page did not
// build is null, and then the focus stays where it is.
void TfrmMemberCardManage::focusOn(P::Focus focus)
{
    QLineEdit *target = nullptr;
    switch (focus) {
    case P::fcCardNO: target = m_cardNo; break;
    case P::fcPassword: target = m_password; break;
    case P::fcAmount: target = m_amount; break;
    case P::fcNewCardNO: target = m_newCardNo; break;
    case P::fcNewPassword: target = m_newPassword; break;
    case P::fcNone: break;
    }
    if (target)
        target->setFocus();
}

// Warnings come before the main message, and the form changes after both, so the user still sees
// the input that a message speaks of. A failure refreshes the card but leaves the typed fields for
// correction.
void TfrmMemberCardManage::showOutcome(const P::Outcome &o)
{
    for (const QString &warning : o.warnings)
        MessageService::warning(warning, MessageService::hintCaption(), this);
    if (!o.message.isEmpty())
        MessageService::information(o.message, MessageService::hintCaption(), this);
    if (o.ok)
        resetForm();
    else {
        showCard();
        focusOn(o.focus);
    }
}

void TfrmMemberCardManage::btnFindCardNOClick()
{
    m_rules->CardNOChanged();
    QString message;
    bool ok = false;
    try {
        ok = m_rules->LoadCardByNumber(m_cardNo->text(), m_password->text(), message);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    // Runs after a failed load too, so the display follows the rules and does not keep an earlier
    // card. It comes before the message box, which would otherwise cover outdated data.
    showCard();
    if (!ok && !message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
    // The missing password is recognised by its message text, so the rules must return exactly
    // EmptyPasswordText() for the focus to move there.
    if (!ok && message == MemberCardManage::EmptyPasswordText())
        m_password->setFocus();
    if (ok)
        focusNextChild();
}

MemberCardManage::DepositInput TfrmMemberCardManage::depositInput() const
{
    P::DepositInput in;
    // Paid and credited stay optional so that the rules can tell an empty field from zero; the
    // three other amounts fall back to 0.
    in.paid = typedAmount(m_paid);
    in.credited = typedAmount(m_credited);
    in.points = typedAmount(m_points).value_or(0);
    in.presentMoney = typedAmount(m_present).value_or(0);
    in.repayment = typedAmount(m_repayment).value_or(0);
    in.payMode = m_payMode->currentData().toInt();
    // A split text goes along just with the split mode, so a leftover one cannot accompany an
    // ordinary payment.
    in.mixedText = in.payMode == kManageMixedPayMode ? m_mixedText : QString();
    return in;
}

bool TfrmMemberCardManage::creditConfirmed()
{
    const P::DepositInput in = depositInput();
    // Only an amount the user may type differs from the paid one by mistake.
    if (m_credited->isReadOnly() || !m_credited->isEnabled() || CardCreditQuestion::Confirmed(in.paid, in.credited, this))
        return true;
    // Refusing the question sends the user back to the credited amount with its text selected,
    // ready to be overtyped.
    SelectOnEntry::Reselect(m_credited);
    return false;
}

void TfrmMemberCardManage::btnOperateClick()
{
    // The rules can open a question box while an operation runs, and its event loop could deliver
    // another click. Disabling m_operate would not stop the whole-bill buttons, which call this
    // method directly, so the flag does.
    if (m_running)
        return;
    if (m_rules->page() == P::pgDeposit && !creditConfirmed())
        return;
    m_running = true;
    m_operate->setEnabled(false);
    const QString no = m_cardNo->text();
    const QString password = m_password->text();
    P::Outcome o;
    switch (m_rules->page()) {
    case P::pgDeposit: o = m_rules->DepositClick(no, password, depositInput()); break;
    case P::pgWithdrawal: o = m_rules->WithdrawalClick(no, password, typedAmount(m_amount), m_toCredit->isChecked()); break;
    case P::pgLoss: o = m_rules->ReportLossClick(no, password); break;
    case P::pgActivate: o = m_rules->ActivateClick(no, password); break;
    case P::pgChange:
        o = m_rules->ChangeCardClick(no, password, m_newCardNo->text(), m_newPassword->text(), m_confirm->text());
        // When the new number is at fault, its message is also left beside the field, where it
        // remains after the message box is closed.
        if (o.focus == P::fcNewCardNO && m_checkResult)
            m_checkResult->setText(o.message);
        break;
    case P::pgReturn: o = m_rules->ReturnCardClick(no, password); break;
    case P::pgPassword:
        o = m_rules->ChangePasswordClick(no, password, m_newPassword->text(), m_confirm->text());
        break;
    case P::pgPoints: o = convertPoints(no, password); break;
    }
    m_operate->setEnabled(true);
    m_running = false;
    // On success this resets the form, so the printing below can rely on nothing from the fields:
    // the bill is found through o.billId, and the page does not change.
    showOutcome(o);
    // The bill just written is printed the way the shop prints card bills.
    if (o.ok && m_rules->page() == P::pgDeposit && m_s.settings)
        CardBillPrinting::Print(m_s, true, o.billId, m_s.settings->SaveMoneyPrintMode(), this);
    if (o.ok && m_rules->page() == P::pgWithdrawal && m_s.settings)
        CardBillPrinting::Print(m_s, false, o.billId, m_s.settings->WithdrawalPrintMode(), this);
}

void TfrmMemberCardManage::paidChanged()
{
    // The credited amount follows while the paid one is typed and replaces an entry made earlier.
    // With 100 paid and 120 credited, changing the paid amount to 200 makes both 200.
    m_credited->setText(m_paid->text());
    // A split of another amount no longer adds up.
    if (m_payMode->currentData().toInt() == kManageMixedPayMode) {
        m_payMode->setCurrentIndex(0);
        m_mixedEdit->setEnabled(false);
    }
    m_mixedText.clear();
    if (m_gain)
        m_gain->Roles().BaseMoney = typedAmount(m_paid).value_or(0);
}

// Leaving the split mode discards the split, and choosing it opens the split dialog at once. If
// that is cancelled, ApplyPayMode returns the list to its first mode and turns the edit button off
// again.
void TfrmMemberCardManage::payModeChanged()
{
    const bool mixed = m_payMode->currentData().toInt() == kManageMixedPayMode;
    if (!mixed)
        m_mixedText.clear();
    m_mixedEdit->setEnabled(mixed);
    if (mixed)
        ApplyPayMode(true);
}

void TfrmMemberCardManage::ApplyPayMode(bool justChosen)
{
    const auto dropMixed = [this] {
        m_payMode->setCurrentIndex(0);
        m_mixedText.clear();
        m_mixedEdit->setEnabled(false);
    };
    const double paid = typedAmount(m_paid).value_or(0);
    // A split needs a total to add up to. An empty or zero paid amount therefore ends the split
    // mode before the message appears, even when the user only wanted to edit an existing split.
    if (paid <= 0) {
        dropMixed();
        MessageService::information(QStringLiteral("充值实收金额有误"), MessageService::hintCaption(), this);
        return;
    }
    // The dialog works on a copy, and m_mixedText takes the result just when it is confirmed. A
    // first split starts with the total alone, so 100 paid becomes PayMoney "100.00".
    QString set = m_mixedText;
    if (set.isEmpty())
        Tvx_StrTools::SetParamValue(set, QStringLiteral("PayMoney"), QString::number(paid, 'f', 2));
    // The fixed modes, then the extra ones the deposit list offers.
    QList<int> modes{1, 6, 10, 8, 5};
    QHash<int, QString> names;
    for (const PickItem &item : *m_payModes) {
        // Modes 21 to 30 of the deposit list are added together with their names, which the split
        // dialog receives separately. The split mode itself, 10000, falls outside the range and so
        // cannot become a part of a split.
        if (item.id >= 21 && item.id <= 30) {
            modes << item.id;
            names.insert(item.id, item.text);
        }
    }
    if (Tfm_CompositePaySet::Execute(set, modes, false, faceToFaceUsable(m_s, "Alipay_CanRealPay"),
                                     faceToFaceUsable(m_s, "WeiXin_CanRealPay"), names, this)) {
        m_mixedText = set;
        return;
    }
    if (justChosen)
        dropMixed();
}

void TfrmMemberCardManage::prepareGain()
{
    const MemberCardManage &r = *m_rules;
    // Recorded before anything can fail. Otherwise a failing preparation would be repeated, with
    // its warning, on each refresh of the same card.
    m_gainCardId = r.cardId();
    m_gain->setEnabled(r.HasCard());
    if (!r.HasCard()) {
        m_gain->LoadGainRoles();
        return;
    }
    CardOperateGainSplit::Setup setup;
    // The same kind is passed to CardOperateGainSplit::Save in saveGainRows; the two must stay
    // equal.
    setup.kind = 2;
    setup.cardTypeId = r.card(QStringLiteral("CardTypeID")).toInt();
    setup.baseMoney = typedAmount(m_paid).value_or(0);
    setup.canChangeTurnover = m_s.settings && m_s.settings->GainCanChangeTurnover();
    setup.mayEdit = m_s.settings && m_s.settings->HasRight(207);
    setup.maySee = m_s.settings && m_s.settings->HasRight(208);
    const ICardOperateGainRules::GainLookUp look = m_s.gains->LookUp();
    setup.distMember = look.distMember;
    setup.distCostMember = look.distCostMember;
    setup.hasDefault = look.hasDefault;
    setup.turnoverFromOperate = look.turnoverFromOperate;
    // A failure here becomes a warning and the card stays loaded, so the user can go on.
    try {
        CardOperateGainSplit::Prepare(*m_gain, m_s.manage.dao, setup, *m_s.gainCalculator);
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

// Returns how many roles with an employee were saved, and 0 when there is nothing to save or
// saving fails. With three roles of which two name an employee the result is 2, or 0 if Save
// returns false.
int TfrmMemberCardManage::saveGainRows(int recordId)
{
    if (!m_gain)
        return 0;
    int persons = 0;
    for (const MultiPersGainRoles::Role &role : m_gain->Roles().Roles())
        if (role.employeeId)
            ++persons;
    if (persons == 0)
        return 0;
    CardOperateGainSplit::Card card;
    card.recordId = recordId;
    // The card and the paid amount are read from the live form, so this has to run while the
    // deposit is in progress, before showOutcome resets both.
    card.cardId = m_rules->cardId();
    card.cardNo = m_rules->cardText(QStringLiteral("CardNO"));
    card.cardTypeName = m_rules->cardText(QStringLiteral("CardTypeName"));
    card.baseMoney = typedAmount(m_paid).value_or(0);
    return CardOperateGainSplit::Save(*m_gain, m_s.manage.dao, 2, card) ? persons : 0;
}

MemberCardManage::Outcome TfrmMemberCardManage::convertPoints(const QString &typedNo, const QString &password)
{
    P::Outcome o = m_rules->LoadCardByNO(typedNo, password);
    if (!o.ok)
        return o;
    // Needed before Convert: showCard is what hands a newly loaded card to the gift frame, which
    // would otherwise still work with the card it had before.
    showCard();
    try {
        // If Convert returns false the message stays empty, so showOutcome says nothing and leaves
        // the form as it is. Just an exception brings a text of its own.
        o.ok = m_gift && m_gift->Convert();
        o.message = o.ok ? QStringLiteral("操作成功") : QString();
    } catch (const std::exception &e) {
        o.ok = false;
        o.message = QString::fromUtf8(e.what());
    }
    return o;
}

void TfrmMemberCardManage::btnFindMemberClick()
{
    const QString chosen = m_s.screens ? m_s.screens->PickCard(this) : QString();
    // The picker answers with a parameter text from which the number is taken. No screens or an
    // empty answer both give an empty number, and the form stays unchanged.
    const QString no = Tvx_StrTools::GetParamValue(chosen, QStringLiteral("CardNO"));
    if (no.isEmpty())
        return;
    // The card itself is loaded by "验  证" with its password.
    m_rules->ResetForm();
    m_cardNo->setText(no);
    m_password->clear();
    m_password->setEnabled(true);
    m_verify->setEnabled(true);
    showCard();
    m_password->setFocus();
}

void TfrmMemberCardManage::btnMemberEnrollClick()
{
    if (!m_s.screens)
        return;
    const int memberId = m_s.screens->FindMemberByFingerprint(this);
    if (memberId <= 0)
        return;
    QString no;
    // The count decides the path: none ends with a message, one uses the number already filled in,
    // and several open a selection. Cancelling that leaves the form as it was.
    const int cards = TfrmMemberCardSel::GetSingleCardNO(m_s.manage.member, memberId, no);
    if (cards <= 0) {
        MessageService::information(QStringLiteral("没有找到该顾客所属的会员卡"), MessageService::hintCaption(), this);
        return;
    }
    if (cards > 1) {
        int cardId = 0;
        if (!TfrmMemberCardSel::SelectMemberCard(m_s.manage.member, memberId, cardId, no, this) || no.isEmpty())
            return;
    }
    m_cardNo->setText(no);
    QString message;
    bool ok = false;
    try {
        ok = m_rules->ChooseCardWithoutPassword(no, message);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    showCard();
    if (!ok) {
        if (!message.isEmpty())
            MessageService::information(message, MessageService::hintCaption(), this);
        return;
    }
    // The finger stands for the password.
    m_password->clear();
    // The locked field keeps a password from being typed for a card opened by finger. It opens
    // again when another number is typed or picked, or when the form is reset.
    m_password->setEnabled(false);
    focusNextChild();
}

void TfrmMemberCardManage::btnAllRepayClick()
{
    // The paid amount goes into the calculation, so this is a snapshot: changing the paid amount
    // later does not update the repayment until the button is pressed again.
    m_repayment->setText(FormatFloat(QStringLiteral("0.##"), m_rules->FullRepayment(typedAmount(m_paid).value_or(0))));
    m_repayment->setFocus();
}

void TfrmMemberCardManage::btnCheckCardNOClick()
{
    QString text;
    // Starts as a failure, so an exception shows its text in red; just state 0 is shown in blue.
    int state = 2;
    try {
        state = m_rules->CheckNewCardNO(m_newCardNo->text(), text);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    }
    m_checkResult->setStyleSheet(state == 0 ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
    m_checkResult->setText(text);
}

void TfrmMemberCardManage::btnForgotClick()
{
    QString code;
    // Cancelling the code entry changes nothing. Otherwise the rules check the code against the
    // typed number, and success opens the card on this page so that a new password can be set.
    if (!TfrmInputMemberCardSafe::ExecuteForCard(m_cardNo->text(), code, this))
        return;
    const P::Outcome o = m_rules->CheckSafeKey(m_cardNo->text(), code, m_password->text());
    showCard();
    if (o.ok) {
        // The card is open without its password: the old one stays unknown.
        m_password->clear();
        m_password->setEnabled(false);
    }
    if (!o.message.isEmpty())
        MessageService::information(o.message, MessageService::hintCaption(), this);
    focusOn(o.focus);
}

void TfrmMemberCardManage::btnUnlockClick()
{
    // The same right decides whether the button is visible; asking again here covers a right that
    // was changed while the dialog was open.
    if (!m_s.settings || !m_s.settings->HasRight(CardOperationServices::UnlockCardPasswordRight))
        return;
    const P::Outcome o = m_rules->UnlockPassword(m_cardNo->text());
    if (!o.message.isEmpty())
        MessageService::information(o.message, MessageService::hintCaption(), this);
    focusOn(o.focus);
}

void TfrmMemberCardManage::btnSafeKeyClick()
{
    // Checked before the user is asked for a code, so nobody fills in the protection dialog for a
    // card that cannot take it.
    const P::Outcome check = m_rules->SetSafeKeyCheck();
    if (!check.ok) {
        MessageService::information(check.message, MessageService::hintCaption(), this);
        return;
    }
    QString code;
    if (!TfrmMemberCardPSWSafe::Execute(code, this))
        return;
    const P::Outcome o = m_rules->SetSafeKey(code);
    if (!o.message.isEmpty())
        MessageService::information(o.message, MessageService::hintCaption(), this);
    // Refreshes the button, which turns off and changes its caption once the rules report a safe
    // key.
    showCard();
}

void TfrmMemberCardManage::btnBillsClick()
{
    if (!m_s.stores)
        return;
    // Deposit and withdrawal pages share this slot, and the page chooses which kind of bill is
    // listed. The number is passed as typed, so no card has to be loaded.
    const bool deposits = m_rules->page() == P::pgDeposit;
    TfrmCardBillList::ShowBills(m_s, deposits, m_cardNo->text().trimmed(), this);
}

void TfrmMemberCardManage::btnAddBillClick()
{
    if (!m_rules->HasCard()) {
        MessageService::information(QStringLiteral("没有会员卡信息"), MessageService::hintCaption(), this);
        return;
    }
    // Takes the pay mode and amounts as they stand in the form, with empty amounts passed as 0.
    // The form is not reset afterwards, so the entries remain.
    TfrmAddToSaveMoneyBill::Execute(m_s, m_rules->cardRow(), m_payMode->currentData().toInt(),
                                    typedAmount(m_paid).value_or(0), typedAmount(m_credited).value_or(0), this);
}

} // namespace quellix
