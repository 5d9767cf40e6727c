#include "TFram_MemberCardInfo.h"
#include "core/tools/ShownDate.h"

#include "CardCreditQuestion.h"
#include "SelectOnEntry.h"
#include "Tfm_AvailableCardSufficientSetting.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "commission/ui/Tfrm_MultiPersGain.h"
#include "core/gui/MaxLengthNotice.h"
#include "core/gui/MessageService.h"
#include "core/sys/IShopUser.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace quellix {

namespace {

// Rights of the card screens.
constexpr int kRightDeposit = 306;
constexpr int kRightEditGain = 207;
constexpr int kRightSeeGain = 208;

// The validator lets a lone "." or "-" through while it is being typed; such
// a field is refused under its own caption.
std::optional<double> amountOf(const QLineEdit *edit, const QString &caption)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw Exception(caption + QStringLiteral("数值有误"));
    return v;
}

QString moneyText(double v)
{
    return QString::number(v, 'f', 2);
}

void colour(QWidget *w, bool enabled)
{
    w->setEnabled(enabled);
    // Locked amounts read like information, as the other card screens show them.
    w->setStyleSheet(enabled ? QString() : QStringLiteral("background: #ffffe1;"));
}

QLineEdit *amountEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    auto *v = new QDoubleValidator(0, 1e12, 2, e);
    v->setNotation(QDoubleValidator::StandardNotation);
    e->setValidator(v);
    e->setAlignment(Qt::AlignRight);
    SelectOnEntry::Install(e);
    return e;
}

} // namespace

TFram_MemberCardInfo::TFram_MemberCardInfo(const CardIssueFormServices &services, QWidget *parent)
    : QWidget(parent), m_s(services)
{
    setObjectName(QStringLiteral("Fram_MemberCardInfo"));
    auto *grid = new QGridLayout;
    int row = 0;
    auto label = [&](const QString &text, int r, int c) {
        auto *l = new QLabel(text, this);
        grid->addWidget(l, r, c);
        return l;
    };

    label(QStringLiteral("会员卡号"), row, 0);
    edtCardNO = new QLineEdit(this);
    edtCardNO->setObjectName(QStringLiteral("edtCardNO"));
    edtCardNO->setMaxLength(20);
    grid->addWidget(edtCardNO, row, 1);
    btnCheckCardNO = new QPushButton(QStringLiteral("检查卡号"), this);
    btnCheckCardNO->setObjectName(QStringLiteral("btnCheckCardNO"));
    btnCheckCardNO->setAutoDefault(false);
    grid->addWidget(btnCheckCardNO, row, 2);
    lblCardNOCheck = new QLabel(this);
    lblCardNOCheck->setObjectName(QStringLiteral("lblCardNOCheck"));
    grid->addWidget(lblCardNOCheck, row, 3);
    connect(btnCheckCardNO, &QPushButton::clicked, this, [this] { ShowCardNOCheck(true); });
    connect(edtCardNO, &QLineEdit::editingFinished, this, [this] { ShowCardNOCheck(false); });

    ++row;
    label(QStringLiteral("卡 类 型"), row, 0);
    C_CardType = new QComboBox(this);
    C_CardType->setObjectName(QStringLiteral("C_CardType"));
    grid->addWidget(C_CardType, row, 1);
    connect(C_CardType, &QComboBox::activated, this, [this](int index) {
        try {
            ApplyCardType(C_CardType->itemData(index).toInt());
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
    label(QStringLiteral("折　　扣"), row, 2);
    edtDiscount = new QDoubleSpinBox(this);
    edtDiscount->setObjectName(QStringLiteral("edtDiscount"));
    edtDiscount->setRange(0, 1.0);
    edtDiscount->setDecimals(2);
    edtDiscount->setSingleStep(0.01);
    grid->addWidget(edtDiscount, row, 3);

    ++row;
    auto *creditLabel = label(QStringLiteral("信用额度"), row, 0);
    creditLabel->setObjectName(QStringLiteral("lblCredit"));
    edtCredit = new QDoubleSpinBox(this);
    edtCredit->setObjectName(QStringLiteral("edtCredit"));
    edtCredit->setRange(0, 1e9);
    edtCredit->setDecimals(2);
    grid->addWidget(edtCredit, row, 1);
    pnlTimeRate = new QWidget(this);
    pnlTimeRate->setObjectName(QStringLiteral("pnlTimeRate"));
    {
        auto *h = new QHBoxLayout(pnlTimeRate);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("次 数 比"), pnlTimeRate));
        DBNEh_TimeMoney = new QDoubleSpinBox(pnlTimeRate);
        DBNEh_TimeMoney->setObjectName(QStringLiteral("DBNEh_TimeMoney"));
        DBNEh_TimeMoney->setRange(0, 1e9);
        DBNEh_TimeMoney->setReadOnly(true);
        h->addWidget(DBNEh_TimeMoney);
        h->addWidget(new QLabel(QStringLiteral("元消费"), pnlTimeRate));
        DBNEh_TimeRate = new QDoubleSpinBox(pnlTimeRate);
        DBNEh_TimeRate->setObjectName(QStringLiteral("DBNEh_TimeRate"));
        DBNEh_TimeRate->setRange(0, 1e9);
        DBNEh_TimeRate->setDecimals(0);
        DBNEh_TimeRate->setReadOnly(true);
        h->addWidget(DBNEh_TimeRate);
        h->addWidget(new QLabel(QStringLiteral("次"), pnlTimeRate));
        h->addStretch(1);
    }
    // The uses-per-money row of a count card takes a row of its own: beside
    // the credit it widened the count-card dialog past a 1024-wide screen.
    ++row;
    grid->addWidget(pnlTimeRate, row, 0, 1, 4);

    ++row;
    chkLifeLimit = new QCheckBox(QStringLiteral("有效期至"), this);
    chkLifeLimit->setObjectName(QStringLiteral("chkLifeLimit"));
    grid->addWidget(chkLifeLimit, row, 0);
    edtLifeTerminate = new QDateEdit(this);
    edtLifeTerminate->setObjectName(QStringLiteral("edtLifeTerminate"));
    edtLifeTerminate->setCalendarPopup(true);
    edtLifeTerminate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtLifeTerminate->setEnabled(false);
    grid->addWidget(edtLifeTerminate, row, 1);
    label(QStringLiteral("止"), row, 2);
    connect(chkLifeLimit, &QCheckBox::toggled, edtLifeTerminate, &QWidget::setEnabled);

    ++row;
    label(QStringLiteral("备　　注"), row, 0);
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    grid->addWidget(edtRemark, row, 1, 1, 3);

    ++row;
    m_newCardOnly << label(QStringLiteral("密　　码"), row, 0);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(10);
    MaxLengthNotice::Attach(edtPassword);
    grid->addWidget(edtPassword, row, 1);
    m_newCardOnly << label(QStringLiteral("确认密码"), row, 2);
    edtPassword2 = new QLineEdit(this);
    edtPassword2->setObjectName(QStringLiteral("edtPassword2"));
    edtPassword2->setEchoMode(QLineEdit::Password);
    edtPassword2->setMaxLength(10);
    MaxLengthNotice::Attach(edtPassword2);
    grid->addWidget(edtPassword2, row, 3);

    ++row;
    m_newCardOnly << label(QStringLiteral("存款实收"), row, 0);
    cxCE_FUNDMoney = amountEdit(this, "cxCE_FUNDMoney");
    grid->addWidget(cxCE_FUNDMoney, row, 1);
    m_newCardOnly << label(QStringLiteral("充值金额"), row, 2);
    cxCE_AccountMoney = amountEdit(this, "cxCE_AccountMoney");
    grid->addWidget(cxCE_AccountMoney, row, 3);
    connect(cxCE_FUNDMoney, &QLineEdit::textEdited, this, [this](const QString &text) {
        cxCE_AccountMoney->setText(text);
        updateGainBase();
    });
    connect(cxCE_AccountMoney, &QLineEdit::textEdited, this, [this] { updateGainBase(); });

    ++row;
    m_newCardOnly << label(QStringLiteral("充值结算"), row, 0);
    C_PayMode = new QComboBox(this);
    C_PayMode->setObjectName(QStringLiteral("C_PayMode"));
    grid->addWidget(C_PayMode, row, 1);
    lblPoints = label(QStringLiteral("送 积 分"), row, 2);
    edtPoints = amountEdit(this, "edtPoints");
    grid->addWidget(edtPoints, row, 3);

    ++row;
    pnlFundMode = new QWidget(this);
    pnlFundMode->setObjectName(QStringLiteral("pnlFundMode"));
    {
        auto *h = new QHBoxLayout(pnlFundMode);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("存款模式"), pnlFundMode));
        C_SelFundModeSet = new QComboBox(pnlFundMode);
        C_SelFundModeSet->setObjectName(QStringLiteral("C_SelFundModeSet"));
        h->addWidget(C_SelFundModeSet, 1);
        btnSelFundModeSet = new QPushButton(QStringLiteral("模式"), pnlFundMode);
        btnSelFundModeSet->setObjectName(QStringLiteral("btnSelFundModeSet"));
        btnSelFundModeSet->setAutoDefault(false);
        h->addWidget(btnSelFundModeSet);
    }
    connect(btnSelFundModeSet, &QPushButton::clicked, this, [this] {
        try {
            editFundMode();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
    grid->addWidget(pnlFundMode, row, 0, 1, 4);
    connect(C_SelFundModeSet, &QComboBox::activated, this, [this] {
        try {
            selectFundMode();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });

    ++row;
    DBCheckBoxEh_CanSendNotifySMS = new QCheckBox(QStringLiteral("是否发送短信(在账单结算或卡充值时)"), this);
    DBCheckBoxEh_CanSendNotifySMS->setObjectName(QStringLiteral("DBCheckBoxEh_CanSendNotifySMS"));
    grid->addWidget(DBCheckBoxEh_CanSendNotifySMS, row, 0, 1, 4);
    // Each long option on its own row: side by side they widen the card
    // dialog past a 1024-wide screen.
    ++row;
    DBCheckBoxEh_CanDeductSCharge = new QCheckBox(QStringLiteral("卡类型设置了扣服务费时是否扣服务费"), this);
    DBCheckBoxEh_CanDeductSCharge->setObjectName(QStringLiteral("DBCheckBoxEh_CanDeductSCharge"));
    grid->addWidget(DBCheckBoxEh_CanDeductSCharge, row, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    grpParentCard = new QGroupBox(QStringLiteral("主卡绑定"), this);
    grpParentCard->setObjectName(QStringLiteral("grpParentCard"));
    {
        auto *h = new QHBoxLayout(grpParentCard);
        h->addWidget(new QLabel(QStringLiteral("主卡号"), grpParentCard));
        edtParentCardNo = new QLineEdit(grpParentCard);
        edtParentCardNo->setObjectName(QStringLiteral("edtParentCardNo"));
        h->addWidget(edtParentCardNo, 1);
        Btn_SetParentCard = new QPushButton(QStringLiteral("绑定主卡"), grpParentCard);
        Btn_SetParentCard->setObjectName(QStringLiteral("Btn_SetParentCard"));
        Btn_SetParentCard->setAutoDefault(false);
        h->addWidget(Btn_SetParentCard);
    }
    connect(Btn_SetParentCard, &QPushButton::clicked, this, [this] { SetParentCardClick(); });

    grpGain = new QGroupBox(this);
    grpGain->setObjectName(QStringLiteral("grpGain"));
    {
        auto *v = new QVBoxLayout(grpGain);
        auto *h = new QHBoxLayout;
        rbNewCard = new QRadioButton(QStringLiteral("办卡提成"), grpGain);
        rbNewCard->setObjectName(QStringLiteral("rbNewCard"));
        rbSaveMoney = new QRadioButton(QStringLiteral("充值提成"), grpGain);
        rbSaveMoney->setObjectName(QStringLiteral("rbSaveMoney"));
        h->addWidget(rbNewCard);
        h->addWidget(rbSaveMoney);
        h->addSpacing(20);
        h->addWidget(new QLabel(QStringLiteral("提成基数"), grpGain));
        edtGainBase = amountEdit(grpGain, "edtGainBase");
        h->addWidget(edtGainBase);
        h->addStretch();
        v->addLayout(h);
        frm_MultiPersGain1 = new Tfrm_MultiPersGain(m_s.dao, grpGain);
        frm_MultiPersGain1->setObjectName(QStringLiteral("frm_MultiPersGain1"));
        // The card's half of the dialog is narrow: the columns share its
        // width instead of running under a scroll bar.
        frm_MultiPersGain1->grdRoles->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        v->addWidget(frm_MultiPersGain1);
    }
    connect(rbNewCard, &QRadioButton::clicked, this, [this] {
        updateGainBase();
        loadGainRoles();
    });
    connect(rbSaveMoney, &QRadioButton::clicked, this, [this] {
        updateGainBase();
        loadGainRoles();
    });

    m_newCardOnly << edtPassword << edtPassword2 << cxCE_FUNDMoney << cxCE_AccountMoney << C_PayMode << btnCheckCardNO
                  << lblCardNOCheck << grpGain;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addWidget(grpParentCard);
    layout->addWidget(grpGain);
    layout->addStretch();

    if (frm_MultiPersGain1) {
        // The split's owner: the card type's own commission pair, the
        // cashier's money and the rows of the card being saved.
        class Owner : public MultiPersGainRoles::IOwner
        {
        public:
            explicit Owner(TFram_MemberCardInfo &frame) : f(frame) {}
            MultiPersGainRoles::ParamLookUp LookUpParams(int, int, int, int employeeId) override
            {
                MultiPersGainRoles::ParamLookUp answer;
                answer.gainPairOnly = true;
                f.m_s.dao.GetCardOperateGainParam(f.C_CardType->currentData().toInt(), employeeId, f.gainKind(),
                                                   answer.values[MultiPersGainRoles::GainRate],
                                                   answer.values[MultiPersGainRoles::GainValue]);
                return answer;
            }
            QList<double> CalcTurnoverMoney(const MultiPersGainRoles::CalcInput &in) override
            {
                return f.m_s.gainCalculator.CalcTurnoverMoney(in);
            }
            QList<double> CalcGainMoney(const MultiPersGainRoles::CalcInput &in) override
            {
                return f.m_s.gainCalculator.CalcGainMoney(in);
            }
            void SaveRole(const MultiPersGainRoles::SavedRole &r) override
            {
                Tdm_DAO::CardOperateGain g = CardOperateGainSplit::GainRow(r);
                g.gainKind = f.gainKind();
                g.mapItemId = r.itemId.value_or(f.m_mapItemId);
                g.operateId = r.roleId;
                g.cardId = f.m_savingCardId;
                g.cardNo = f.m_savingCardNo;
                g.cardTypeName = f.C_CardType->currentText();
                f.m_s.dao.AddCardOperateGain(g);
            }
            void WriteInTransaction(const std::function<void()> &write) override { write(); }

        private:
            TFram_MemberCardInfo &f;
        };
        frm_MultiPersGain1->Roles().SetOwner(std::make_shared<Owner>(*this));
    }
}

TFram_MemberCardInfo::~TFram_MemberCardInfo()
{
    // A frame going while shown is hidden here, while all of it lives: the
    // focus leaving its field runs that field's slot, which reaches the
    // members; QWidget's own hiding comes after they are gone.
    hide();
}

int TFram_MemberCardInfo::gainKind() const
{
    return rbSaveMoney->isChecked() ? MemberCardIssue::GainDeposit : MemberCardIssue::GainCardIssue;
}

void TFram_MemberCardInfo::LoadCard(int saleType, int cardTypeId)
{
    m_loaded = false;
    m_cardId = 0;
    edtCardNO->setReadOnly(false);
    for (QWidget *w : std::as_const(m_newCardOnly))
        w->setVisible(true);
    m_saleType = saleType;
    m_settings = m_s.rules.Settings();
    m_baseValue = 0;
    m_type = MemberCardIssue::Request{};
    m_type.SaleType = saleType;

    QStringList ids, names;
    m_s.customer.member.GetCardTypeItems(0, saleType, ids, names);
    C_CardType->clear();
    for (int i = 0; i < ids.size(); ++i)
        C_CardType->addItem(names.value(i), ids.at(i).toInt());
    C_CardType->setCurrentIndex(-1);
    if (C_CardType->findData(cardTypeId) < 0)
        cardTypeId = 0;

    C_PayMode->clear();
    PickList modes;
    // The face-to-face dialogs are not here: Alipay and WeChat Pay are
    // booked like any other pay mode, and mixed payments are not offered.
    m_s.dao.GetFundPayModeList(2, modes, false, false);
    for (const PickItem &m : modes)
        C_PayMode->addItem(m.text, m.id);
    C_PayMode->setCurrentIndex(0);

    edtCardNO->clear();
    lblCardNOCheck->clear();
    edtPassword->clear();
    edtPassword2->clear();
    cxCE_FUNDMoney->clear();
    cxCE_AccountMoney->clear();
    edtPoints->clear();
    edtRemark->clear();
    edtCredit->setValue(0);
    edtDiscount->setValue(1);
    chkLifeLimit->setChecked(false);
    DBCheckBoxEh_CanSendNotifySMS->setChecked(true);
    DBCheckBoxEh_CanDeductSCharge->setChecked(true);
    DBCheckBoxEh_CanDeductSCharge->setEnabled(saleType == MemberCardIssue::MoneyCard
                                              || saleType == MemberCardIssue::PackageCard);
    const int defaultKind = m_s.rules.DefCardEmpGainType();
    (defaultKind == 2 ? rbSaveMoney : rbNewCard)->setChecked(true);
    m_fundLines.clear();
    m_presentMoney = m_presentCent = 0;
    m_parentCardId = 0;
    edtParentCardNo->clear();
    showParentCard();

    setupAmountControls();
    if (cardTypeId > 0) {
        C_CardType->setCurrentIndex(C_CardType->findData(cardTypeId));
        ApplyCardType(cardTypeId);
    } else {
        selectFundMode();
        loadGainRoles();
    }
    m_loaded = true;
    updateGainBase();
    edtCardNO->setFocus();
}

QString TFram_MemberCardInfo::LoadExisting(int cardId)
{
    m_card.setFields(TDM_Member::CardFields(false));
    m_s.customer.member.LoadCardByID(cardId, m_card);
    if (m_card.isEmpty())
        throw Exception(QStringLiteral("没有找到会员卡信息"));
    const int saleType = m_card.value(QStringLiteral("SaleType")).toInt();
    const int typeId = m_card.value(QStringLiteral("CardTypeID")).toInt();
    LoadCard(saleType, 0);
    m_loaded = false;
    m_cardId = cardId;
    m_loadedCardTypeId = typeId;
    if (C_CardType->findData(typeId) < 0)
        C_CardType->addItem(m_card.value(QStringLiteral("CardTypeName")).toString(), typeId);
    C_CardType->setCurrentIndex(C_CardType->findData(typeId));
    m_type.CardTypeID = typeId;
    m_type.CardTypeCode = m_card.value(QStringLiteral("CardTypeCode")).toString();
    m_type.CardTypeName = m_card.value(QStringLiteral("CardTypeName")).toString();
    edtCardNO->setText(m_card.value(QStringLiteral("CardNO")).toString());
    edtCardNO->setReadOnly(true);
    edtDiscount->setValue(m_card.value(QStringLiteral("Discount")).toDouble());
    edtCredit->setValue(m_card.value(QStringLiteral("Credit")).toDouble());
    DBNEh_TimeMoney->setValue(m_card.value(QStringLiteral("TimeMoney")).toDouble());
    DBNEh_TimeRate->setValue(m_card.value(QStringLiteral("TimeRate")).toDouble());
    const QDateTime life = m_card.value(QStringLiteral("LiftTerminateTime")).toDateTime();
    chkLifeLimit->setChecked(!IsEmptyDate(life));
    if (!IsEmptyDate(life))
        edtLifeTerminate->setDate(life.date());
    edtRemark->setText(m_card.value(QStringLiteral("Remark")).toString());
    // An empty option reads as on.
    const QVariant sms = m_card.value(QStringLiteral("intCanSendNotifySMS"));
    const QVariant charge = m_card.value(QStringLiteral("intCanDeductSCharge"));
    DBCheckBoxEh_CanSendNotifySMS->setChecked(sms.isNull() || sms.toString().isEmpty() || sms.toInt() >= 1);
    DBCheckBoxEh_CanDeductSCharge->setChecked(charge.isNull() || charge.toString().isEmpty() || charge.toInt() >= 1);
    m_parentCardId = m_card.value(QStringLiteral("intParentCardID")).toInt();
    edtParentCardNo->setText(m_card.value(QStringLiteral("vhrParentCardNo")).toString());
    showParentCard();
    SafeKey = m_card.value(QStringLiteral("SafeKey")).toString();
    MemberID = m_card.value(QStringLiteral("MemberID")).toInt();
    MemberName = m_card.value(QStringLiteral("MemberName")).toString();
    for (QWidget *w : std::as_const(m_newCardOnly))
        w->setVisible(false);
    pnlFundMode->setVisible(false);
    lblPoints->setVisible(false);
    edtPoints->setVisible(false);
    m_ownShop = m_card.value(QStringLiteral("ShopID")).toInt() == m_s.issue.context.ShopID();
    m_shared = TMemberController::IsCardShared(m_card.value(QStringLiteral("CardProperty")).toString());
    SetReadOnly(!m_ownShop);
    m_loaded = true;
    if (m_ownShop)
        return QString();
    QString text = QStringLiteral("异店卡");
    if (m_shared)
        text += QStringLiteral(",共享会员卡");
    const QString shop = m_card.value(QStringLiteral("ShopName")).toString();
    if (!shop.isEmpty())
        text += QStringLiteral(",店铺:") + shop;
    return text;
}

void TFram_MemberCardInfo::setupAmountControls()
{
    const bool paidRight = m_s.user.Purview(kRightDeposit) > 0;
    const bool count = m_saleType == MemberCardIssue::CountCard;
    const bool package = m_saleType == MemberCardIssue::PackageCard;
    colour(cxCE_FUNDMoney, paidRight && !package && !m_readOnly);
    colour(cxCE_AccountMoney, paidRight && !package && !count && m_settings.AmountsMayDiffer && !m_readOnly);
    const bool points =
        m_cardId == 0 && m_saleType == MemberCardIssue::MoneyCard && m_s.rules.CanGiveJFForSaveMoney();
    lblPoints->setVisible(points);
    edtPoints->setVisible(points);
    edtCredit->setVisible(!count && !package);
    findChild<QLabel *>(QStringLiteral("lblCredit"))->setVisible(!count && !package);
    pnlTimeRate->setVisible(count);
    pnlFundMode->setVisible(package && m_cardId == 0);
    const bool seeGain = m_s.user.Purview(kRightSeeGain) > 0;
    if (frm_MultiPersGain1) {
        frm_MultiPersGain1->ParamEditable = m_s.user.Purview(kRightEditGain) > 0;
        frm_MultiPersGain1->ParamVisible = seeGain;
    }
}

void TFram_MemberCardInfo::ApplyCardType(int cardTypeId)
{
    if (m_readOnly)
        return;
    MemberCardIssue issue(m_s.customer.member, m_s.dao, m_s.issue, m_settings);
    MemberCardIssue::Request r;
    r.SaleType = m_saleType;
    if (!issue.ApplyCardType(r, cardTypeId))
        return;
    m_type = r;
    m_baseValue = r.BaseValue;
    cxCE_FUNDMoney->setText(r.PaidMoney ? moneyText(*r.PaidMoney) : QString());
    cxCE_AccountMoney->setText(r.AccountMoney ? moneyText(*r.AccountMoney) : QString());
    chkLifeLimit->setChecked(r.LiftTerminateTime.isValid());
    if (r.LiftTerminateTime.isValid())
        edtLifeTerminate->setDate(r.LiftTerminateTime.date());
    edtDiscount->setValue(r.Discount);
    DBNEh_TimeMoney->setValue(r.TimeMoney);
    DBNEh_TimeRate->setValue(r.TimeRate);
    selectFundMode();
    updateGainBase();
    loadGainRoles();
}

void TFram_MemberCardInfo::selectFundMode()
{
    if (m_saleType != MemberCardIssue::PackageCard)
        return;
    const int cardTypeId = C_CardType->currentData().toInt();
    if (C_SelFundModeSet->count() == 0 || C_SelFundModeSet->property("cardType").toInt() != cardTypeId) {
        const QSignalBlocker block(C_SelFundModeSet);
        C_SelFundModeSet->clear();
        C_SelFundModeSet->setProperty("cardType", cardTypeId);
        C_SelFundModeSet->addItem(QStringLiteral("默认存款模式"), 0);
        if (cardTypeId > 0) {
            QStringList names;
            QList<int> ids;
            m_s.rules.FundModes(cardTypeId, names, ids);
            for (int i = 0; i < names.size(); ++i)
                C_SelFundModeSet->addItem(names.at(i), ids.value(i));
        }
        C_SelFundModeSet->setCurrentIndex(0);
    }
    m_fundLines.clear();
    m_presentMoney = m_presentCent = 0;
    double fund = 0, account = 0;
    const int mode = C_SelFundModeSet->currentData().toInt();
    if (mode > 0 || cardTypeId > 0)
        m_s.rules.FundModeDetails(mode, cardTypeId, m_fundLines, m_presentCent, m_presentMoney, fund, account);
    cxCE_FUNDMoney->setText(moneyText(fund));
    cxCE_AccountMoney->setText(moneyText(account));
    updateGainBase();
}

void TFram_MemberCardInfo::editFundMode()
{
    // Right 327: the user may change what a time item is credited with.
    const bool accountEditable = m_s.user.Purview(327) > 0;
    double account = amountOf(cxCE_AccountMoney, QStringLiteral("充值金额")).value_or(0);
    double fund = amountOf(cxCE_FUNDMoney, QStringLiteral("存款实收")).value_or(0);
    double times = 0;
    double presentMoney = m_presentMoney, presentCent = m_presentCent;
    QStringList lines = m_fundLines;
    if (!Tfm_AvailableCardSufficientSetting::Execute(m_s.cardTypes, m_s.cardTypes.NewStyle(),
                                                     C_CardType->currentData().toInt(), lines, accountEditable,
                                                     account, fund, times, presentMoney, presentCent, this))
        return;
    m_fundLines = lines;
    m_presentMoney = presentMoney;
    m_presentCent = presentCent;
    cxCE_FUNDMoney->setText(moneyText(fund));
    cxCE_AccountMoney->setText(moneyText(account));
    updateGainBase();
}

void TFram_MemberCardInfo::showParentCard()
{
    const bool bound = m_parentCardId > 0;
    Btn_SetParentCard->setText(bound ? QStringLiteral("清除主卡") : QStringLiteral("绑定主卡"));
    edtParentCardNo->setReadOnly(bound || m_readOnly);
    edtParentCardNo->setStyleSheet(bound ? QStringLiteral("background: #ffffe1;") : QString());
}

void TFram_MemberCardInfo::SetParentCardClick()
{
    try {
        if (m_parentCardId > 0) {
            if (MessageService::question(QStringLiteral("确定将当前卡绑定的主卡清除吗 ?"), MessageService::hintCaption(),
                                         MessageService::Buttons::YesNo, this)
                != MessageService::Answer::Yes)
                return;
            // A new card is bound only when it is saved: nothing to undo on the server.
            if (m_cardId > 0)
                m_s.customer.member.ClearParentCard(m_cardId);
            m_parentCardId = 0;
            edtParentCardNo->clear();
        } else {
            const QString number = edtParentCardNo->text().trimmed();
            if (number.isEmpty())
                throw Exception(QStringLiteral("尚未指定主卡卡号"));
            if (MessageService::question(QStringLiteral("确定将设置本卡的主卡吗 ?"), MessageService::hintCaption(),
                                         MessageService::Buttons::YesNo, this)
                != MessageService::Answer::Yes)
                return;
            int parent = 0;
            if (m_cardId > 0)
                m_s.customer.member.SetParentCard(m_cardId, parent, number);
            else
                m_s.customer.member.CheckParentCard(C_CardType->currentData().toInt(), parent, number);
            m_parentCardId = parent;
        }
        showParentCard();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TFram_MemberCardInfo::updateGainBase()
{
    if (!m_loaded)
        return;
    MemberCardIssue::Request r = m_type;
    r.GainKind = gainKind();
    MemberCardIssue issue(m_s.customer.member, m_s.dao, m_s.issue, m_settings);
    const bool fixed = issue.GainBaseFixed(r);
    colour(edtGainBase, !fixed && !m_readOnly);
    if (fixed)
        edtGainBase->setText(moneyText(m_baseValue));
    else
        edtGainBase->setText(cxCE_FUNDMoney->text());
}

void TFram_MemberCardInfo::loadGainRoles()
{
    if (!frm_MultiPersGain1)
        return;
    QStringList roles;
    m_mapItemId = m_s.dao.GetCardOptMappedItem(C_CardType->currentData().toInt(), 0, gainKind(), roles);
    frm_MultiPersGain1->LoadGainRoles(roles);
}

bool TFram_MemberCardInfo::ShowCardNOCheck(bool asked)
{
    const QString number = edtCardNO->text().trimmed();
    if (number.isEmpty()) {
        lblCardNOCheck->setStyleSheet(QStringLiteral("color: red;"));
        lblCardNOCheck->setText(QStringLiteral("卡号不能为空!"));
        return false;
    }
    if (!m_s.customer.member.CheckSameCardNO(0, number)) {
        lblCardNOCheck->setStyleSheet(QStringLiteral("color: red;"));
        lblCardNOCheck->setText(QStringLiteral("卡号已被使用,请输入新卡号!"));
        return false;
    }
    lblCardNOCheck->setStyleSheet(QStringLiteral("color: blue;"));
    lblCardNOCheck->setText(asked ? QStringLiteral("卡号可以使用!") : QString());
    return true;
}

MemberCardIssue::Request TFram_MemberCardInfo::Input() const
{
    MemberCardIssue::Request r = m_type;
    r.SaleType = m_saleType;
    r.MemberID = MemberID;
    r.MemberName = MemberName;
    r.SafeKey = SafeKey;
    r.CardNO = edtCardNO->text().trimmed();
    r.CardTypeID = C_CardType->currentIndex() >= 0 ? C_CardType->currentData().toInt() : 0;
    r.CardTypeName = C_CardType->currentText();
    r.Password = edtPassword->text();
    r.PasswordConfirm = edtPassword2->text();
    r.Discount = edtDiscount->value();
    r.Credit = edtCredit->isVisible() ? edtCredit->value() : 0;
    r.LiftTerminateTime = chkLifeLimit->isChecked() ? QDateTime(edtLifeTerminate->date(), QTime(0, 0)) : QDateTime();
    r.Remark = edtRemark->text();
    r.CanSendNotifySMS = DBCheckBoxEh_CanSendNotifySMS->isChecked();
    r.CanDeductSCharge = DBCheckBoxEh_CanDeductSCharge->isChecked();
    r.PaidMoney = amountOf(cxCE_FUNDMoney, QStringLiteral("存款实收"));
    r.AccountMoney = amountOf(cxCE_AccountMoney, QStringLiteral("充值金额"));
    r.PayMode = C_PayMode->currentData().toInt();
    r.Points = edtPoints->isVisible() ? amountOf(edtPoints, QStringLiteral("送积分")) : std::nullopt;
    r.FundLines = m_fundLines;
    r.PresentMoney = m_presentMoney;
    r.PresentCent = m_presentCent;
    r.GainKind = gainKind();
    r.GainBase = amountOf(edtGainBase, QStringLiteral("提成基数"));
    r.ParentCardID = m_parentCardId;
    return r;
}

bool TFram_MemberCardInfo::ValidateInput()
{
    if (m_cardId > 0) {
        const MemberCardIssue::Request r = Input();
        if (r.CardTypeID <= 0) {
            C_CardType->setFocus();
            throw Exception(QStringLiteral("会员卡类型不能为空"));
        }
        MemberCardIssue::CheckCardOfShop(m_ownShop, m_shared);
        return true;
    }
    MemberCardIssue issue(m_s.customer.member, m_s.dao, m_s.issue, m_settings);
    MemberCardIssue::Request r = Input();
    try {
        issue.Validate(r);
    } catch (const Exception &e) {
        // The focus goes where the user has to mend the input.
        const QString text = e.message();
        if (text.contains(QStringLiteral("卡号")))
            edtCardNO->setFocus();
        else if (text == QStringLiteral("会员卡类型不能为空"))
            C_CardType->setFocus();
        else if (text == QStringLiteral("两次输入密码不一致"))
            edtPassword->setFocus();
        else if (text == QStringLiteral("请输入充值金额"))
            cxCE_AccountMoney->setFocus();
        if (text == QStringLiteral("卡号已被使用,请输入新卡号!"))
            ShowCardNOCheck(false);
        throw;
    }
    // Only an amount the user may type differs from the paid one by mistake.
    if (!cxCE_AccountMoney->isEnabled() || CardCreditQuestion::Confirmed(r.PaidMoney, r.AccountMoney, this))
        return true;
    SelectOnEntry::Reselect(cxCE_AccountMoney);
    return false;
}

int TFram_MemberCardInfo::writeGains(int recordId, double base)
{
    if (!frm_MultiPersGain1)
        return 0;
    MultiPersGainRoles &roles = frm_MultiPersGain1->Roles();
    roles.RecordID = recordId;
    roles.BaseMoney = base;
    int written = 0;
    for (const MultiPersGainRoles::Role &role : roles.Roles())
        if (role.employeeId)
            ++written;
    frm_MultiPersGain1->SaveGainRoles();
    return written;
}

int TFram_MemberCardInfo::SaveCard(QString &message)
{
    message.clear();
    if (m_readOnly)
        return 0;
    MemberCardIssue::Services services = m_s.issue;
    services.WriteGains = [this](int recordId, int cardId, double base) {
        m_savingCardId = cardId;
        m_savingCardNo = edtCardNO->text().trimmed();
        return writeGains(recordId, base);
    };
    MemberCardIssue issue(m_s.customer.member, m_s.dao, services, m_settings);
    MemberCardIssue::Request r = Input();
    if (m_cardId > 0) {
        MemberCardIssue::CheckCardOfShop(m_ownShop, m_shared);
        issue.SaveExisting(m_card, r, m_loadedCardTypeId);
        return m_cardId;
    }
    const MemberCardIssue::Result result = issue.Issue(r);
    message = result.Message;
    return result.CardID;
}

void TFram_MemberCardInfo::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->setReadOnly(readOnly);
    // A saved card keeps its number; a bound master card is changed by its button.
    edtCardNO->setReadOnly(readOnly || m_cardId > 0);
    showParentCard();
    C_CardType->setEnabled(!readOnly);
    C_PayMode->setEnabled(!readOnly);
    C_SelFundModeSet->setEnabled(!readOnly);
    btnSelFundModeSet->setEnabled(!readOnly);
    btnCheckCardNO->setEnabled(!readOnly);
    Btn_SetParentCard->setEnabled(!readOnly);
    setupAmountControls();
}

} // namespace quellix
