// The cashier window: its layout, its state and the commands that open,
// save, show and walk through bills.
#include "sale/ui/TfrmSaleBill.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/MoneyText.h"
#include "data_access/PickList.h"
#include "devices/TDM_CustomerDisplay.h"
#include "devices/Tdm_CardDevice.h"
#include "payment/CardAccountHooks.h"
#include "data_access/Tdm_DAO.h"
#include "payment/ui/Tfm_SelectChildCardOfMasterCard.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/CashierQRCode.h"
#include "core/widgets/TfQueryList.h"
#include "sale/SaleBillList.h"
#include "sale/SaleSettings.h"
#include "sale/SaleUnionBills.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/TFram_SaleBillList.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/Tfm_ConsumeItemInput.h"
#include "sale/ui/Tfm_PackageItemAppendInnerItem.h"
#include "sale/ui/Tfm_UnionBillOperate.h"
#include "sale/ui/TfrmSaleGoto.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kVoided = QStringLiteral("单据已作废！");
const QString kSettled = QStringLiteral("单据已结算！");

QString moneyText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

class TfrmSaleBill::OldEntryAnswers final : public TFram_SaleOldEntry::Host
{
public:
    explicit OldEntryAnswers(TfrmSaleBill &window) : w(window) {}

    void DiscountTotalChanged() override { w.discountTotalChanged(); }
    bool IsEditable() override { return w.m_editable; }
    int EditState() override { return w.m_state; }
    bool IsBackOut() override { return w.billVoided(); }
    bool IsAccounted() override { return w.billSettled(); }
    void LineChanged() override
    {
        if (w.m_state == Saved)
            w.m_state = Edited;
    }
    // The employee dialog writes the line's rows at once: the bill is saved
    // without a word and stays open, never offered for settling.
    bool SaveBill() override { return w.saveBill(false); }
    void PushTotalsToPay() override { w.PushTotalsToPay(); }

private:
    TfrmSaleBill &w;
};

class TfrmSaleBill::Prompts final : public ISaleBillPrompts
{
public:
    explicit Prompts(TfrmSaleBill &window) : w(window) {}

    void Inform(const QString &text) override { MessageService::information(text, MessageService::hintCaption(), &w); }
    void Refuse(const QString &text) override { w.showError(text); }
    bool Confirm(const QString &question) override
    {
        return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, &w)
               == MessageService::Answer::Yes;
    }
    bool AdminCheck(const QString &right) override { return w.m_s.shell.AdminCheck(right, &w); }
    std::optional<QString> ChooseChildCard(const QDomElement &childCards) override
    {
        QString chosen;
        if (Tfm_SelectChildCardOfMasterCard::Execute(childCards, chosen, &w) <= 0)
            return std::nullopt;
        return chosen;
    }
    bool AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check) override
    {
        return w.m_s.shell.AskCardPassword(memberId, cardId, check, &w);
    }
    void ShowMemberImage(const QString &imageName) override { w.showMemberImage(imageName); }

private:
    TfrmSaleBill &w;
};

TfrmSaleBill::TfrmSaleBill(const SaleBillServices &services, bool newStyle, int billId, QWidget *parent)
    : QDialog(parent), m_s(services), m_sale(services.sale), m_startBillId(billId)
{
    setWindowTitle(QStringLiteral("前台收银"));
    setObjectName(QStringLiteral("TfrmSaleBill"));
    m_bill = std::make_unique<SaleBill>(SaleBill::Services{m_sale, m_s.system, m_s.members, m_s.stock, m_s.accounts, &m_s.dao,
                                                           m_s.cardTypeDiscounts},
                                        newStyle, SaleBill::CashierLineOptions(m_sale, m_s.system));
    m_prompts = std::make_unique<Prompts>(*this);
    m_flow = std::make_unique<SaleBillFlow>(*m_bill, m_sale, m_s.system, m_s.members, m_s.remote, *m_prompts);
    m_billList = m_sale.MakeBillList();
    buildLayout();
    buildMenu();
    buildToolbar();
    connectBill();
    tmrSaleBillList = new QTimer(this);
    tmrSaleBillList->setSingleShot(true);
    tmrSaleBillList->setInterval(5000);
    connect(tmrSaleBillList, &QTimer::timeout, this, [this] {
        if (Fram_SaleBillList1->isVisible())
            Fram_SaleBillList1->Reload();
    });
    Fram_SaleBillList1->OnOpenBill = [this](int id) {
        if (ConfirmLeaveBill())
            LoadBillByID(id);
    };
    Fram_SaleBillList1->Init(now(), false);
    readOptions();
    qApp->installEventFilter(this);
    // The reader's card events come here while the window is open; the
    // owner before it gets them back when it closes.
    if (Tdm_CardDevice *device = Tdm_CardDevice::Instance())
        m_cardOwner = std::make_unique<CardEventOwner>(*device, [this] { cardStatusChanged(); });
}

void TfrmSaleBill::cardStatusChanged()
{
    Tdm_CardDevice *device = Tdm_CardDevice::Instance();
    if (!device || !device->CardPresent() || !isActiveWindow())
        return;
    const std::optional<QString> number = device->ValidCardNO();
    if (!number) {
        showError(QStringLiteral("该卡不是本店卡."));
        return;
    }
    CardSwiped(*number);
}

void TfrmSaleBill::clearCustomerDisplay()
{
    if (TDM_CustomerDisplay *display = TDM_CustomerDisplay::Instance())
        display->Clear();
}

TfrmSaleBill::~TfrmSaleBill()
{
    m_cardOwner.reset();
    qApp->removeEventFilter(this);
    m_s.qrCode.ReleaseQRReader();
    if (m_s.accounts)
        m_s.accounts->ClearCache();
    m_sale.ADOQ_Bill().close();
    // The frames show the bill's lines and payment: they go first.
    delete m_linesWidget;
    delete frm_BillMultiPay1;
}

void TfrmSaleBill::ShowSaleBill(const SaleBillServices &services, bool newStyle, int billId, QWidget *parent)
{
    TfrmSaleBill form(services, newStyle, billId, parent);
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    form.exec();
}

// ---- layout ------------------------------------------------------------------------------

void TfrmSaleBill::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 0, 4, 4);
    MainMenu1 = new QMenuBar(this);
    root->setMenuBar(MainMenu1);

    // Title: the bill number and its settled / voided marks.
    auto *title = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("前 台 收 银"), this);
    QFont big = caption->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    caption->setFont(big);
    title->addWidget(caption);
    title->addStretch();
    title->addWidget(new QLabel(QStringLiteral("单据号"), this));
    DBEh_BillCode = new QLabel(this);
    DBEh_BillCode->setObjectName(QStringLiteral("DBEh_BillCode"));
    DBEh_BillCode->setMinimumWidth(120);
    DBEh_BillCode->setFrameShape(QFrame::StyledPanel);
    title->addWidget(DBEh_BillCode);
    pnl_IsAccount = new QLabel(this);
    Pnl_BackOut = new QLabel(this);
    for (QLabel *mark : {pnl_IsAccount, Pnl_BackOut}) {
        mark->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
        mark->hide();
        title->addWidget(mark);
    }
    // Who made and settled the bill.
    auto addInfo = [this, title](const QString &text) {
        title->addSpacing(12);
        title->addWidget(new QLabel(text, this));
        auto *value = new QLabel(this);
        title->addWidget(value);
        return value;
    };
    lblFillMan = addInfo(QStringLiteral("制单人"));
    lblAccountMan = addInfo(QStringLiteral("结算人"));
    lblAccountTime = addInfo(QStringLiteral("结算时间"));
    lblCreateTime = addInfo(QStringLiteral("开单时间"));
    root->addLayout(title);

    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    body->addLayout(left, 1);

    // The bill header and the bound card.
    pnl_Middle = new QWidget(this);
    pnl_Middle->setObjectName(QStringLiteral("pnl_Middle"));
    auto *grid = new QGridLayout(pnl_Middle);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    int row = 0;
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    // One row of caption and field pairs; a field is a widget or a layout.
    const auto addPairs = [&](std::initializer_list<std::pair<QString, QObject *>> pairs) {
        int column = 0;
        for (const auto &[caption, field] : pairs) {
            grid->addWidget(label(caption), row, column);
            if (auto *widget = qobject_cast<QWidget *>(field))
                grid->addWidget(widget, row, column + 1);
            else
                grid->addLayout(static_cast<QLayout *>(field), row, column + 1);
            column += 2;
        }
        ++row;
    };

    DBCBXEh_BuyerType = new QComboBox(pnl_Middle);
    DBCBXEh_BuyerType->addItems(TDM_Sale::BuyerTypeCaptions());
    DBEh_MemberCardNO = new QLineEdit(pnl_Middle);
    DBEh_MemberCardNO->setObjectName(QStringLiteral("DBEh_MemberCardNO"));
    btnSwipe = new QPushButton(QStringLiteral("刷卡"), pnl_Middle);
    btnFindMember = new QPushButton(QStringLiteral("查找会员(F3)"), pnl_Middle);
    Btn_QRCode = new QPushButton(QStringLiteral("二维码"), pnl_Middle);
    Btn_QRCode->setToolTip(CashierQRCode::ButtonHint());
    btnMemberEnroll = new QPushButton(QStringLiteral("指纹"), pnl_Middle);
    btnVisualCard = new QPushButton(QStringLiteral("可视卡"), pnl_Middle);
    {
        auto *menu = new QMenu(btnVisualCard);
        connect(menu->addAction(QStringLiteral("读卡(磁卡)")), &QAction::triggered, this,
                &TfrmSaleBill::mnuVisualCardReadClick);
        const std::pair<QString, bool (ICashierVisualCard::*)()> commands[] = {
            {QStringLiteral("进卡"), &ICashierVisualCard::CardIn},
            {QStringLiteral("出卡"), &ICashierVisualCard::CardOut},
            {QStringLiteral("擦除卡"), &ICashierVisualCard::Erase},
            {QStringLiteral("清洗设备"), &ICashierVisualCard::CleanHead},
        };
        for (const auto &[caption, command] : commands)
            connect(menu->addAction(caption), &QAction::triggered, this,
                    [this, command] { visualCardCommand(command); });
        btnVisualCard->setMenu(menu);
    }
    Btn_IDCard = new QPushButton(QStringLiteral("手牌"), pnl_Middle);
    Btn_IDCard->setToolTip(QStringLiteral("在ID卡机上刷手牌"));
    DBEh_AddCode = new QLineEdit(pnl_Middle);
    DBEh_AddCode->setMaxLength(50);
    // A day's add code (date and number) is read whole.
    DBEh_AddCode->setMinimumWidth(DBEh_AddCode->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 12);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(DBEh_MemberCardNO, 1);
    for (QPushButton *b : {btnSwipe, btnFindMember, btnMemberEnroll, btnVisualCard, Btn_QRCode, Btn_IDCard})
        cardRow->addWidget(b);
    grid->addWidget(label(QStringLiteral("顾客类型")), row, 0);
    grid->addWidget(DBCBXEh_BuyerType, row, 1);
    grid->addWidget(label(QStringLiteral("会员刷卡")), row, 2);
    grid->addLayout(cardRow, row, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("附加号")), row, 6);
    grid->addWidget(DBEh_AddCode, row, 7);
    ++row;

    vhrBuyerCode = new QLineEdit(pnl_Middle);
    vhrBuyerCode->setReadOnly(true);
    vhrBuyerName = new QLineEdit(pnl_Middle);
    vhrBuyerName->setMaxLength(20);
    // The walk-in names and a common full name stay whole beside the button.
    vhrBuyerName->setMinimumWidth(vhrBuyerName->fontMetrics().horizontalAdvance(QStringLiteral("散客女散客")) + 12);
    auto *chooseCustomer = new QPushButton(QStringLiteral("选择顾客..."), pnl_Middle);
    connect(chooseCustomer, &QPushButton::clicked, this, &TfrmSaleBill::ChooseCustomer);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(vhrBuyerName, 1);
    nameRow->addWidget(chooseCustomer);
    C_BuyerSex = new QComboBox(pnl_Middle);
    C_BuyerSex->addItems({QStringLiteral("女"), QStringLiteral("男")});
    vhrBuyerTel = new QLineEdit(pnl_Middle);
    addPairs({{QStringLiteral("顾客编码"), vhrBuyerCode},
              {QStringLiteral("顾客姓名"), nameRow},
              {QStringLiteral("性别"), C_BuyerSex},
              {QStringLiteral("电话号码"), vhrBuyerTel}});

    // The card's fields, read-only.
    const QList<QPair<QString, QString>> cardFields = {
        {QStringLiteral("会员卡号"), QStringLiteral("CardNO")},      {QStringLiteral("卡类型"), QStringLiteral("CardTypeName")},
        {QStringLiteral("享受折扣"), QStringLiteral("Discount")},    {QStringLiteral("信用额度"), QStringLiteral("Credit")},
        {QStringLiteral("卡余额"), QStringLiteral("Balance")},       {QStringLiteral("可用余额"), QStringLiteral("Balance2")},
        {QStringLiteral("消费方式"), QStringLiteral("SaleType")},    {QStringLiteral("剩余次数"), QStringLiteral("Time")},
        {QStringLiteral("可用次数"), QStringLiteral("Time2")},       {QStringLiteral("积分"), QStringLiteral("JF")},
        {QStringLiteral("积分比"), QStringLiteral("JFRate")},        {QStringLiteral("挂账余额"), QStringLiteral("decBalanceCredit")},
    };
    int column = 0;
    for (const auto &f : cardFields) {
        auto *value = new QLabel(pnl_Middle);
        value->setObjectName(f.second);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(70);
        m_cardFields.append({f.second, value});
        grid->addWidget(label(f.first), row, column);
        grid->addWidget(value, row, column + 1);
        column += 2;
        if (column == 8) {
            column = 0;
            ++row;
        }
    }
    auto *remarkValue = new QLabel(pnl_Middle);
    remarkValue->setFrameShape(QFrame::StyledPanel);
    m_cardFields.append({QStringLiteral("Remark"), remarkValue});
    lblPresentMoneyCaption = label(QStringLiteral("赠送余额"));
    lblPresentMoney = new QLabel(pnl_Middle);
    lblPresentMoney->setFrameShape(QFrame::StyledPanel);
    lblCardShop = new QLabel(pnl_Middle);
    lblCardShop->setFrameShape(QFrame::StyledPanel);
    chkOtherShop = new QCheckBox(QStringLiteral("异店卡"), pnl_Middle);
    chkOtherShop->setEnabled(false);
    grid->addWidget(label(QStringLiteral("卡备注")), row, 0);
    grid->addWidget(remarkValue, row, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("所属店铺")), row, 4);
    auto *shopRow = new QHBoxLayout;
    shopRow->addWidget(lblCardShop, 1);
    shopRow->addWidget(chkOtherShop);
    grid->addLayout(shopRow, row, 5);
    grid->addWidget(lblPresentMoneyCaption, row, 6);
    grid->addWidget(lblPresentMoney, row, 7);
    ++row;

    DBComboBoxEh_RotateCardsCode = new QComboBox(pnl_Middle);
    cxDBCE_GainMoneyRote = new QDoubleSpinBox(pnl_Middle);
    cxDBCE_GainMoneyRote->setRange(0.01, 1);
    cxDBCE_GainMoneyRote->setSingleStep(0.05);
    cxDBCE_GainMoneyRote->setValue(1);
    cxDBCE_GainMoneyRote->setToolTip(QStringLiteral("系数范围:0.01~1"));
    vhrRemark = new QLineEdit(pnl_Middle);
    dtmFillDate = new QDateEdit(pnl_Middle);
    dtmFillDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtmFillDate->setCalendarPopup(true);
    addPairs({{QStringLiteral("手牌号码"), DBComboBoxEh_RotateCardsCode},
              {QStringLiteral("提成系数"), cxDBCE_GainMoneyRote},
              {QStringLiteral("单据日期"), dtmFillDate},
              {QStringLiteral("说　　明"), vhrRemark}});

    // Totals.
    auto totalLabel = [this] {
        auto *l = new QLabel(pnl_Middle);
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        return l;
    };
    lblSaleTotal = totalLabel();
    lblDiscountTotal = totalLabel();
    lblReceivable = totalLabel();
    lblReceivable->setStyleSheet(QStringLiteral("font-weight: bold; color: #c00000;"));
    C_PreferentialMoney = new QLineEdit(pnl_Middle);
    C_PreferentialMoney->setAlignment(Qt::AlignRight);
    addPairs({{QStringLiteral("消费合计"), lblSaleTotal},
              {QStringLiteral("折后合计"), lblDiscountTotal},
              {QStringLiteral("优惠金额"), C_PreferentialMoney},
              {QStringLiteral("应收金额"), lblReceivable}});
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);
    left->addWidget(pnl_Middle);

    // The member tools.
    auto *tools = new QHBoxLayout;
    const QList<QPair<QString, void (TfrmSaleBill::*)()>> memberTools = {
        {QStringLiteral("顾客消费历史"), &TfrmSaleBill::mnuSaleLogClick},
        {QStringLiteral("卡信息"), &TfrmSaleBill::mnuCardInfoClick},
        {QStringLiteral("卡账户明细"), &TfrmSaleBill::mnuCardAccountClick},
        {QStringLiteral("会员附属记录"), &TfrmSaleBill::mnuMemberExtraClick},
        {QStringLiteral("卡内指定结算"), &TfrmSaleBill::mnuCardSpecifyPayClick},
        {QStringLiteral("选择项目..."), &TfrmSaleBill::mnuItemClick},
    };
    for (const auto &t : memberTools) {
        auto *b = new QPushButton(t.first, this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, t.second);
        tools->addWidget(b);
    }
    tools->addStretch();
    left->addLayout(tools);

    buildLinesFrame(left);
    frm_BillMultiPay1 = new Tfrm_BillMultiPay(m_bill->Pay(), this);
    left->addWidget(frm_BillMultiPay1);

    // Right column: the bill commands, the bill list, price category and
    // the whole-bill payments.
    auto *right = new QVBoxLayout;
    body->addLayout(right);
    auto *commands = new QHBoxLayout;
    btnNew = new QPushButton(QStringLiteral("开单"), this);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnAccount = new QPushButton(QStringLiteral("结算"), this);
    btnUnionBill = new QPushButton(QStringLiteral("合单"), this);
    btnUnionBill->setVisible(m_bill->CanMergeBills());
    for (QPushButton *b : {btnNew, btnSave, btnAccount, btnUnionBill}) {
        b->setMinimumHeight(36);
        b->setMinimumWidth(40);
        commands->addWidget(b);
    }
    right->addLayout(commands);
    // The list gives way to the bill on a 1024-wide screen: it scrolls
    // sideways instead of pushing the window past the screen.
    auto *listArea = new QScrollArea(this);
    listArea->setWidgetResizable(true);
    listArea->setFrameShape(QFrame::NoFrame);
    listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listArea->setMinimumWidth(190);
    listArea->setMaximumWidth(340);
    Fram_SaleBillList1 = new TFram_SaleBillList(*m_billList, listArea);
    listArea->setWidget(Fram_SaleBillList1);
    right->addWidget(listArea, 1);
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(QStringLiteral("当前价格种类"), this));
    ComboBox_PriceCate = new QComboBox(this);
    priceRow->addWidget(ComboBox_PriceCate, 1);
    right->addLayout(priceRow);
    Btn_AllBillAlipay = new QPushButton(QStringLiteral("全单用‘支付宝-当面付’结算"), this);
    Btn_AllBillWeiXin = new QPushButton(QStringLiteral("全单用‘微信支付’结算"), this);
    right->addWidget(Btn_AllBillAlipay);
    right->addWidget(Btn_AllBillWeiXin);

    connect(btnNew, &QPushButton::clicked, this, &TfrmSaleBill::mnuNewClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { mnuSaveClick(); });
    connect(btnAccount, &QPushButton::clicked, this, &TfrmSaleBill::mnuAccountClick);
    connect(btnUnionBill, &QPushButton::clicked, this, &TfrmSaleBill::mnuUnionBillClick);
    connect(btnFindMember, &QPushButton::clicked, this, &TfrmSaleBill::mnuSelectMemberClick);
    connect(btnSwipe, &QPushButton::clicked, this, [this] {
        if (billVoided() || billSettled())
            return;
        focusNextChild();
    });
    connect(Btn_QRCode, &QPushButton::clicked, this, &TfrmSaleBill::Btn_QRCodeClick);
    connect(btnMemberEnroll, &QPushButton::clicked, this, &TfrmSaleBill::btnMemberEnrollClick);
    connect(Btn_IDCard, &QPushButton::clicked, this, &TfrmSaleBill::Btn_IDCardClick);
    connect(Btn_AllBillAlipay, &QPushButton::clicked, this, &TfrmSaleBill::Btn_AllBillAlipayClick);
    connect(Btn_AllBillWeiXin, &QPushButton::clicked, this, &TfrmSaleBill::Btn_AllBillWeiXinClick);
    // The bill's commission keys follow the guest kind shown, picked or set.
    connect(DBCBXEh_BuyerType, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_bill->SetChosenBuyerType(index + 1); });
    connect(DBCBXEh_BuyerType, &QComboBox::activated, this, [this](int index) { BuyerTypeChosen(index + 1); });
    connect(DBEh_MemberCardNO, &QLineEdit::editingFinished, this, [this] {
        const QString number = DBEh_MemberCardNO->text().trimmed();
        if (number.isEmpty() || m_filling)
            return;
        if (billVoided() || billSettled()) {
            MessageService::information(billVoided() ? QStringLiteral("单据已作废") : QStringLiteral("单据已结算"),
                                        MessageService::hintCaption(), this);
            DBEh_MemberCardNO->clear();
            return;
        }
        BindCardByNumber(number, childCardLookUp());
    });
    connect(DBEh_AddCode, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || !hasBillRow() || !m_editable)
            return;
        const QString code = DBEh_AddCode->text().trimmed();
        if (!code.isEmpty() && !m_sale.IsAddCodeFree(m_sale.CurrentBillID(), code)) {
            MessageService::information(QStringLiteral("附加号无效,附加号重复了!"), MessageService::hintCaption(), this);
            return;
        }
        setBillValue(QStringLiteral("vhrAddCode"), code);
    });
    auto bindText = [this](QLineEdit *edit, const QString &field) {
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
            if (!m_filling && hasBillRow())
                setBillValue(field, text);
        });
    };
    bindText(vhrBuyerName, QStringLiteral("vhrBuyerName"));
    bindText(vhrBuyerTel, QStringLiteral("vhrBuyerTel"));
    bindText(vhrRemark, QStringLiteral("vhrRemark"));
    connect(C_BuyerSex, &QComboBox::activated, this, [this](int index) {
        if (!m_filling && hasBillRow())
            setBillValue(QStringLiteral("intBuyerSex"), index + 1);
    });
    connect(dtmFillDate, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!m_filling && hasBillRow())
            setBillValue(QStringLiteral("dtmFillDate"), QDateTime(date, QTime(0, 0)));
    });
    connect(C_PreferentialMoney, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || !hasBillRow())
            return;
        const QString text = C_PreferentialMoney->text().trimmed();
        const QVariant value = text.isEmpty() ? QVariant() : QVariant(text.toDouble());
        if (value != billValue(QStringLiteral("decPreferentialMoney"))) {
            setBillValue(QStringLiteral("decPreferentialMoney"), value);
            receivableChanged();
        }
    });
    connect(cxDBCE_GainMoneyRote, &QDoubleSpinBox::valueChanged, this, &TfrmSaleBill::gainRoteChanged);
    cxDBCE_GainMoneyRote->installEventFilter(this);
    connect(ComboBox_PriceCate, &QComboBox::activated, this, [this](int index) {
        m_sale.SetNumber(SaleSettings::CurPriceCate, ComboBox_PriceCate->itemData(index).toInt());
    });
    connect(DBComboBoxEh_RotateCardsCode, &QComboBox::activated, this, [this](int index) {
        if (!m_filling && hasBillRow())
            setBillValue(QStringLiteral("vhrRotateCardsCode"), DBComboBoxEh_RotateCardsCode->itemData(index).toString());
    });
    if (frm_BillMultiPay1->AmountEdit())
        frm_BillMultiPay1->AmountEdit()->installEventFilter(this);
    // Enter moves between the fields here; no button waits for it.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

QAction *TfrmSaleBill::addCommand(QMenu *menu, const QString &caption, void (TfrmSaleBill::*slot)(),
                                  const QKeySequence &key)
{
    QAction *a = menu->addAction(caption);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, slot);
    m_actions.append(a);
    return a;
}

void TfrmSaleBill::buildMenu()
{
    QMenu *bill = MainMenu1->addMenu(QStringLiteral("单据(&B)"));
    addCommand(bill, QStringLiteral("开单(&N)"), &TfrmSaleBill::mnuNewClick, Qt::Key_F2);
    m_itemInputAction = addCommand(bill, QStringLiteral("新增消费项目输入"), &TfrmSaleBill::mnuItemInputClick, Qt::Key_F11);
    QAction *save = bill->addAction(QStringLiteral("保存(&S)"));
    save->setShortcut(Qt::Key_F5);
    connect(save, &QAction::triggered, this, [this] { mnuSaveClick(); });
    m_actions.append(save);
    addCommand(bill, QStringLiteral("删除(&D)"), &TfrmSaleBill::mnuDelClick, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bill->addSeparator();
    addCommand(bill, QStringLiteral("插入分路"), &TfrmSaleBill::mnuAddLineClick);
    addCommand(bill, QStringLiteral("删除分路"), &TfrmSaleBill::mnuDeleteLineClick);
    addCommand(bill, QStringLiteral("输入结算金额"), &TfrmSaleBill::mnuInputPayMoneyClick, Qt::Key_F10);
    m_accountAction = addCommand(bill, QStringLiteral("结算(&A)"), &TfrmSaleBill::mnuAccountClick, Qt::Key_F6);
    addCommand(bill, QStringLiteral("作废(&B)"), &TfrmSaleBill::mnuBackOutClick);
    m_renumberAction = addCommand(bill, QStringLiteral("重新生成收银单据号"), &TfrmSaleBill::mnuRenumberClick);
    bill->addSeparator();
    addCommand(bill, QStringLiteral("钱箱"), &TfrmSaleBill::mnuCashDrawerClick);
    QAction *help = bill->addAction(QStringLiteral("帮助(&H)"));
    help->setVisible(m_s.shell.HasHelp());
    connect(help, &QAction::triggered, this, [this] { m_s.shell.ShowHelp(this); });
    m_actions.append(help);
    QAction *close = bill->addAction(QStringLiteral("退出(&C)"));
    connect(close, &QAction::triggered, this, &QDialog::close);
    m_actions.append(close);

    QMenu *go = MainMenu1->addMenu(QStringLiteral("浏览(&G)"));
    addCommand(go, QStringLiteral("最前一条(&F)"), &TfrmSaleBill::mnuFirstClick);
    addCommand(go, QStringLiteral("上一条(&P)"), &TfrmSaleBill::mnuPriorClick);
    addCommand(go, QStringLiteral("下一条(&N)"), &TfrmSaleBill::mnuNextClick);
    addCommand(go, QStringLiteral("最后一条(&L)"), &TfrmSaleBill::mnuLastClick);
    addCommand(go, QStringLiteral("转到(&T)..."), &TfrmSaleBill::mnuGotoClick);
    addCommand(go, QStringLiteral("查找(&F)"), &TfrmSaleBill::mnuFindClick, QKeySequence(Qt::CTRL | Qt::Key_F));

    QMenu *member = MainMenu1->addMenu(QStringLiteral("会员(&M)"));
    addCommand(member, QStringLiteral("选择会员(&S)"), &TfrmSaleBill::mnuSelectMemberClick, Qt::Key_F3);
    addCommand(member, QStringLiteral("项目信息(&P)"), &TfrmSaleBill::mnuItemClick, Qt::Key_F4);
    addCommand(member, QStringLiteral("选择服务员工(&E)"), &TfrmSaleBill::mnuSelectEmployeeClick, Qt::Key_F9)
        ->setVisible(m_linesFrame->HasEmployeeCommand());
    const QList<QPair<QString, int>> functions = {
        {QStringLiteral("会员办卡(C)"), 302},     {QStringLiteral("会员卡充值(&I)"), 306},
        {QStringLiteral("重新设置会员卡密码(&R)"), 314}, {QStringLiteral("前台报表(&R)"), 507},
        {QStringLiteral("经营状况"), 610},       {QStringLiteral("管理微信"), 719},
        {QStringLiteral("会员报表"), 312},       {QStringLiteral("银联POS机操作"), 716},
    };
    for (const auto &f : functions) {
        QAction *a = member->addAction(f.first);
        const int number = f.second;
        connect(a, &QAction::triggered, this, [this, number] { RunFunction(number); });
        m_actions.append(a);
        if (number == 302)
            a->setShortcut(Qt::Key_F7);
        if (number == 306)
            a->setShortcut(Qt::Key_F8);
        // The member report and the bank terminal are not offered here.
        if (number == 312 || number == 716) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    }
    member->addSeparator();
    addCommand(member, QStringLiteral("顾客消费历史记录"), &TfrmSaleBill::mnuSaleLogClick);
    addCommand(member, QStringLiteral("会员卡信息"), &TfrmSaleBill::mnuCardInfoClick);
    addCommand(member, QStringLiteral("会员卡账户明细"), &TfrmSaleBill::mnuCardAccountClick);
    addCommand(member, QStringLiteral("会员附属记录表"), &TfrmSaleBill::mnuMemberExtraClick);
    addCommand(member, QStringLiteral("卡内指定结算"), &TfrmSaleBill::mnuCardSpecifyPayClick);
    addCommand(member, QStringLiteral("合单"), &TfrmSaleBill::mnuUnionBillClick);

    QMenu *print = MainMenu1->addMenu(QStringLiteral("打印(&P)"));
    addCommand(print, QStringLiteral("打印预览(&V)"), &TfrmSaleBill::mnuPreviewClick);
    addCommand(print, QStringLiteral("打印(&P)"), &TfrmSaleBill::mnuPrintClick);
    addCommand(print, QStringLiteral("开单打印"), &TfrmSaleBill::mnuPrintClick);
    m_visualCardPrintAction = addCommand(print, QStringLiteral("可视卡打印"), &TfrmSaleBill::mnuVisualCardPrintClick);
    m_visualCardPrintAction->setVisible(visualCardEnabled());
}

void TfrmSaleBill::buildToolbar()
{
    // The buttons of the most used commands; each runs its menu item.
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->setMenuBar(nullptr);
    auto *bars = new QWidget(this);
    auto *barsLayout = new QVBoxLayout(bars);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->setSpacing(0);
    barsLayout->addWidget(MainMenu1);
    barsLayout->addWidget(RzToolbar1);
    layout()->setMenuBar(bars);
    const QList<QPair<QString, QString>> buttons = {
        {QStringLiteral("开单"), QStringLiteral("开单(&N)")},       {QStringLiteral("保存"), QStringLiteral("保存(&S)")},
        {QStringLiteral("删除"), QStringLiteral("删除(&D)")},       {QStringLiteral("插行"), QStringLiteral("插入分路")},
        {QStringLiteral("删行"), QStringLiteral("删除分路")},       {QStringLiteral("结算"), QStringLiteral("结算(&A)")},
        {QStringLiteral("作废"), QStringLiteral("作废(&B)")},       {QStringLiteral("选会员"), QStringLiteral("选择会员(&S)")},
        {QStringLiteral("项目"), QStringLiteral("项目信息(&P)")},   {QStringLiteral("办卡"), QStringLiteral("会员办卡(C)")},
        {QStringLiteral("充值"), QStringLiteral("会员卡充值(&I)")}, {QStringLiteral("重设密码"), QStringLiteral("重新设置会员卡密码(&R)")},
        {QStringLiteral("报表"), QStringLiteral("前台报表(&R)")},   {QStringLiteral("钱箱"), QStringLiteral("钱箱")},
        {QStringLiteral("帮助"), QStringLiteral("帮助(&H)")},       {QStringLiteral("退出"), QStringLiteral("退出(&C)")},
    };
    for (const auto &b : buttons) {
        QAction *menuItem = Action(b.second);
        if (!menuItem || !menuItem->isVisible())
            continue;
        QAction *button = RzToolbar1->addAction(b.first);
        connect(button, &QAction::triggered, menuItem, &QAction::trigger);
    }
    // The line grid's own pop-up.
    m_linesFrame->OfferLineCommands([this] { mnuAddLineClick(); }, [this] { mnuDeleteLineClick(); });
}

QAction *TfrmSaleBill::Action(const QString &caption) const
{
    for (QAction *a : m_actions)
        if (a->text() == caption)
            return a;
    return nullptr;
}

QLabel *TfrmSaleBill::CardField(const QString &name) const
{
    for (const auto &f : m_cardFields)
        if (f.first == name)
            return f.second;
    return nullptr;
}

QString TfrmSaleBill::runParam(const QString &name, const QString &defaultValue) const
{
    return m_s.system.RunParam(name, defaultValue);
}

bool TfrmSaleBill::runFlag(const QString &name, bool defaultValue) const
{
    return m_s.system.RunFlag(name, defaultValue);
}

QDateTime TfrmSaleBill::now() const
{
    return m_s.system.Now();
}

QDate TfrmSaleBill::businessDate() const
{
    return m_s.system.BusinessDate();
}

bool TfrmSaleBill::systemFlag(int row) const
{
    return m_s.system.SystemFlag(row);
}

int TfrmSaleBill::memberSetting(int row) const
{
    return m_s.members.MemberSetting(row);
}

void TfrmSaleBill::readOptions()
{
    m_filling = true;
    DBEh_MemberCardNO->setReadOnly(m_sale.GetFlag(SaleSettings::IsOnlySwipeCardOfSale));
    const bool dateReadOnly = m_sale.GetFlag(SaleSettings::SaleBillDateIsReadOnly);
    dtmFillDate->setReadOnly(dateReadOnly);
    dtmFillDate->setCalendarPopup(!dateReadOnly);
    vhrBuyerTel->setReadOnly(m_sale.GetFlag(SaleSettings::BuyerTelReadOnly));
    Btn_IDCard->setVisible(runFlag(QStringLiteral("SaleBillRefreshHandCardEnabled"), false));
    btnMemberEnroll->setVisible(m_s.fingerprint.EnrollEnabled());
    btnMemberEnroll->setEnabled(m_s.fingerprint.CanUseEnroll());
    btnVisualCard->setVisible(visualCardEnabled());
    // Hand tags: the first entry sets none.
    DBComboBoxEh_RotateCardsCode->clear();
    DBComboBoxEh_RotateCardsCode->addItem(QStringLiteral("未设置"), QString());
    PickList tags;
    m_s.dao.GetRotateCardList(tags);
    for (int i = 0; i < tags.count(); ++i)
        DBComboBoxEh_RotateCardsCode->addItem(tags.text(i), tags.text(i));
    DBComboBoxEh_RotateCardsCode->setEnabled(tags.count() > 0);
    PickList categories;
    m_s.dao.GetPriceCategoryList(categories);
    ComboBox_PriceCate->clear();
    for (int i = 0; i < categories.count(); ++i)
        ComboBox_PriceCate->addItem(categories.text(i), categories.id(i));
    ComboBox_PriceCate->setCurrentIndex(ComboBox_PriceCate->findData(m_sale.GetNumber(SaleSettings::CurPriceCate)));
    ComboBox_PriceCate->setEnabled(m_sale.GetFlag(SaleSettings::SaleBillCanChangePriceCate));
    m_bill->LoadPayModes();
    // Renumbering all bills is a right of its own, not a user number.
    m_renumberAction->setVisible(m_s.system.HasRight(QStringLiteral("重新生成收银单据号")));
    // Only a style with the item input dialog offers it.
    m_itemInputAction->setEnabled(m_itemInput != nullptr);
    m_linesFrame->ReadCashierOptions();
    // The payment frame starts empty.
    frm_BillMultiPay1->LoadBill(0);
    m_filling = false;
    showPayButtons();
}

void TfrmSaleBill::showPayButtons()
{
    Btn_QRCode->setVisible(runFlag(QStringLiteral("EnableMemberCardQRCode"), false) && m_editable);
    Btn_AllBillAlipay->setVisible(m_bill->Pay().settings().alipayWhole && m_editable);
    Btn_AllBillWeiXin->setVisible(m_bill->Pay().settings().weChatWhole && m_editable);
}

void TfrmSaleBill::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        formShow();
}

void TfrmSaleBill::formShow()
{
    m_linesFrame->FirstShown();
    m_shown = true;
    if (m_startBillId <= 0) {
        // Opened here, not on a timer or a posted call: those wait for the
        // end of whatever handler opened the cashier, and the window would
        // stand there without a bill meanwhile.
        mnuNewClick();
        return;
    }
    LoadBillByID(m_startBillId);
    m_state = Edited;
}

void TfrmSaleBill::closeEvent(QCloseEvent *event)
{
    if (!ConfirmLeaveBill()) {
        event->ignore();
        return;
    }
    tmrSaleBillList->stop();
    event->accept();
}

void TfrmSaleBill::buildLinesFrame(QVBoxLayout *area)
{
    if (SaleEntryLines *lines = m_bill->Lines()) {
        frm_SvrItemInput1 = new Tfrm_SvrItemInput(m_sale, *lines, this);
        frm_SvrItemInput1->SetItemArrange(m_s.arrange, m_s.dispatch && m_s.dispatch->Enabled());
        frm_SvrItemInput1->OnTotalsChanged = [this](Tfrm_SvrItemInput &) { lineTotalsChanged(); };
        frm_SvrItemInput1->ChooseInnerItem = [this](int &kind, int &id) {
            // The categories are asked afresh: another station may have added one.
            const QDomDocument cates = m_s.accounts ? m_s.accounts->GetExtraAccountCateSet() : QDomDocument();
            return Tfm_PackageItemAppendInnerItem::Execute(m_s.dao, cates, kind, id, this);
        };
        m_linesFrame = frm_SvrItemInput1;
        m_linesWidget = frm_SvrItemInput1;
        m_itemInput = std::make_unique<Tfm_ConsumeItemInput>(this);
        m_itemInput->Configure(m_sale);
        m_itemInput->SetPriceEditable(!m_sale.GetFlag(SaleSettings::IsPriceReadOnly));
    } else {
        m_oldEntryAnswers = std::make_unique<OldEntryAnswers>(*this);
        m_bill->OldLines()->SetCashier(m_oldEntryAnswers.get());
        m_oldEntry = new TFram_SaleOldEntry(m_sale, *m_bill->OldLines(), *m_oldEntryAnswers, this);
        m_linesFrame = m_oldEntry;
        m_linesWidget = m_oldEntry;
    }
    area->addWidget(m_linesWidget, 1);
}

// ---- the bill row ----------------------------------------------------------------------------

bool TfrmSaleBill::unsavedChanges() const
{
    return billEditing() || m_linesFrame->LinesModified();
}

int TfrmSaleBill::BuyerType() const
{
    return DBCBXEh_BuyerType->currentIndex() + 1;
}

bool TfrmSaleBill::refuseLineChange()
{
    if (billVoided() || billSettled()) {
        MessageService::information(billVoided() ? kVoided : kSettled, MessageService::hintCaption(), this);
        return true;
    }
    return false;
}

void TfrmSaleBill::showError(const QString &text)
{
    MessageService::warning(text, MessageService::hintCaption(), this);
}

void TfrmSaleBill::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        showError(e.message());
    }
}

void TfrmSaleBill::log(const QString &step)
{
    m_s.system.Log(now().toString(QStringLiteral("yy-MM-dd hh:mm:ss ")) + step);
}

void TfrmSaleBill::showHeader()
{
    m_filling = true;
    DBEh_BillCode->setText(billCode());
    const int kind = billValue(QStringLiteral("intBuyerType")).toInt();
    DBCBXEh_BuyerType->setCurrentIndex(kind >= 1 && kind <= 4 ? kind - 1 : 0);
    DBEh_AddCode->setText(billValue(QStringLiteral("vhrAddCode")).toString());
    vhrBuyerCode->setText(billValue(QStringLiteral("vhrBuyerCode")).toString());
    vhrBuyerName->setText(billValue(QStringLiteral("vhrBuyerName")).toString());
    C_BuyerSex->setCurrentIndex(billValue(QStringLiteral("intBuyerSex")).toInt() == 2 ? 1 : 0);
    vhrBuyerTel->setText(billValue(QStringLiteral("vhrBuyerTel")).toString());
    vhrRemark->setText(billValue(QStringLiteral("vhrRemark")).toString());
    dtmFillDate->setDate(billValue(QStringLiteral("dtmFillDate")).toDateTime().date());
    const QVariant preferential = billValue(QStringLiteral("decPreferentialMoney"));
    C_PreferentialMoney->setText(preferential.isValid() ? moneyText(preferential.toDouble()) : QString());
    lblSaleTotal->setText(moneyText(billValue(QStringLiteral("decSaleTotal")).toDouble()));
    lblDiscountTotal->setText(moneyText(billValue(QStringLiteral("decDiscountTotal")).toDouble()));
    lblReceivable->setText(moneyText(billValue(QStringLiteral("decAccountReceivable")).toDouble()));
    const double rote = billValue(QStringLiteral("decGainMoneyRote")).toDouble();
    cxDBCE_GainMoneyRote->setValue(rote > 0 ? rote : 1);
    const int tag = DBComboBoxEh_RotateCardsCode->findData(billValue(QStringLiteral("vhrRotateCardsCode")).toString());
    DBComboBoxEh_RotateCardsCode->setCurrentIndex(tag < 0 ? 0 : tag);
    lblFillMan->setText(billValue(QStringLiteral("vhrFillMan")).toString());
    lblAccountMan->setText(billValue(QStringLiteral("vhrAccountMan")).toString());
    const QString timeFormat = QStringLiteral("yyyy年MM月dd日 hh:mm:ss");
    lblAccountTime->setText(billValue(QStringLiteral("dtmAccountTime")).toDateTime().toString(timeFormat));
    lblCreateTime->setText(billValue(QStringLiteral("dtmCreateTime")).toDateTime().toString(timeFormat));
    const bool settled = billSettled();
    const bool voided = billVoided();
    pnl_IsAccount->setText(settled ? QStringLiteral("已结") : QStringLiteral("未结"));
    Pnl_BackOut->setText(voided ? QStringLiteral("作废") : QStringLiteral("有效"));
    pnl_IsAccount->setVisible(settled || voided);
    Pnl_BackOut->setVisible(settled || voided);
    const bool memberKind = DBCBXEh_BuyerType->currentIndex() == 2;
    vhrBuyerName->setReadOnly(memberKind || billValue(QStringLiteral("intBuyerID")).toInt() >= 1);
    m_filling = false;
}

void TfrmSaleBill::setEditableControls(bool on)
{
    // The member tools and the payment frame stay usable on a closed bill.
    for (QWidget *w : pnl_Middle->findChildren<QWidget *>())
        w->setEnabled(on);
    chkOtherShop->setEnabled(false);
    // The fingerprint button follows the reader, not the bill.
    btnMemberEnroll->setEnabled(m_s.fingerprint.CanUseEnroll());
    m_linesFrame->SetLinesEditable(on);
}

void TfrmSaleBill::billShown()
{
    if (!hasBillRow()) {
        m_billId = 0;
        m_editable = true;
        return;
    }
    m_billId = m_sale.CurrentBillID();
    m_linesFrame->ReadBillLines(m_billId);
    reloadBillCard();
    m_editable = !billSettled() && !billVoided();
    setEditableControls(m_editable);
    m_linesFrame->BillLinesShown();
    showHeader();
    if (m_editable) {
        frm_BillMultiPay1->LoadBill(0);
        if (m_billId > 0)
            PushTotalsToPay();
    } else {
        frm_BillMultiPay1->LoadBill(m_billId);
    }
    showPayButtons();
}

void TfrmSaleBill::LoadBillByID(int billId)
{
    m_state = Idle;
    ClearBoundCard();
    m_bill->Load(billId);
    m_sale.SetEditState(Idle);
    m_bindSource = billValue(QStringLiteral("intCardBandCate")).toInt();
    billShown();
    showPayButtons();
}

// ---- leave prompt, new bill, save ----------------------------------------------------------

void TfrmSaleBill::reloadBillCard()
{
    // The card of the bill is reloaded without asking anything.
    const QString cardCode = billValue(QStringLiteral("vhrBuyerCardCode")).toString();
    if (cardCode.isEmpty())
        return;
    bool cancelled = false;
    try {
        LoadMemberCard(cardCode, true, cancelled, true, false, false, false);
    } catch (const Exception &e) {
        showError(e.message());
    }
}

bool TfrmSaleBill::emptyNewBill()
{
    return m_state == Opened && !m_bill->HasItemLines();
}

bool TfrmSaleBill::ConfirmLeaveBill()
{
    // A bill opened and left without a single line has nothing to keep:
    // asking to save it only makes the cashier answer a question.
    if (hasBillRow() && emptyNewBill()) {
        m_state = Idle;
        return true;
    }
    if (!unsavedChanges() || !hasBillRow())
        return true;
    switch (MessageService::question(QStringLiteral("是否保存当前单据[") + billCode() + QStringLiteral("]？"),
                                     MessageService::hintCaption(), MessageService::Buttons::YesNoCancel, this)) {
    case MessageService::Answer::Yes:
        return mnuSaveClick();
    case MessageService::Answer::No:
        m_state = Idle;
        return true;
    default:
        return false;
    }
}

void TfrmSaleBill::assignBillCode()
{
    m_bill->AssignCode();
    DBEh_BillCode->setText(billCode());
}

void TfrmSaleBill::focusFirst()
{
    if (m_sale.GetFlag(SaleSettings::SaleBillCardNONewPOS)) {
        DBEh_MemberCardNO->setFocus();
        return;
    }
    switch (m_sale.GetSaleBillFirstFocus()) {
    case 1:
        dtmFillDate->setFocus();
        break;
    case 2:
        DBEh_AddCode->setFocus();
        DBEh_AddCode->setCursorPosition(DBEh_AddCode->text().size());
        break;
    case 4:
        DBEh_MemberCardNO->setFocus();
        break;
    default:
        DBCBXEh_BuyerType->setFocus();
    }
}

void TfrmSaleBill::mnuNewClick()
{
    m_s.shell.WaitShow(QStringLiteral("正在开单,请稍候..."));
    bool openInput = false;
    try {
        log(QStringLiteral("开单=1"));
        if (m_state != Opened && ConfirmLeaveBill()) {
            log(QStringLiteral("开单=2"));
            m_bill->New();
            m_linesFrame->ReadBillLines(0);
            m_state = Opened;
            m_billId = 0;
            ClearBoundCard();
            clearCustomerDisplay();
            log(QStringLiteral("开单=3"));
            m_bill->TakeNewBillDefaults(businessDate());
            log(QStringLiteral("开单=4"));
            m_editable = true;
            setEditableControls(true);
            m_linesFrame->BillLinesShown();
            showHeader();
            BuyerTypeChosen(1);
            focusFirst();
            log(QStringLiteral("开单=5"));
            openInput = m_itemInput && m_sale.GetFlag(SaleSettings::AutoShowConsumeItemInput);
        }
    } catch (const Exception &e) {
        m_s.shell.WaitClose();
        showError(e.message());
    }
    m_s.shell.WaitClose();
    showPayButtons();
    if (openInput)
        mnuItemInputClick();
}

bool TfrmSaleBill::ValidateBill()
{
    if (const auto refusal = m_bill->CheckHeader(dtmFillDate->date(), DBEh_AddCode->text(), vhrBuyerName->text())) {
        showError(refusal->text);
        QWidget *const fields[] = {nullptr, dtmFillDate, DBEh_AddCode, vhrBuyerName, C_PreferentialMoney};
        if (QWidget *field = fields[int(refusal->field)])
            field->setFocus();
        return false;
    }
    // The lines' totals go into the header where the lines keep them apart.
    lineTotalsChanged();
    if (!m_linesFrame->CheckLines())
        return false;
    if (m_state == Opened && billCode().isEmpty())
        assignBillCode();
    return true;
}

bool TfrmSaleBill::saveLines(const QString &failure)
{
    try {
        m_linesFrame->SaveLinesApart(m_billId);
        return true;
    } catch (const Exception &e) {
        showError(failure + (failure.endsWith(QStringLiteral("：")) ? e.message() : QString()));
        return false;
    }
}

bool TfrmSaleBill::mnuSaveClick()
{
    return saveBill(true);
}

bool TfrmSaleBill::saveBill(bool aloud)
{
    focusNextChild();
    if (!unsavedChanges()) {
        startListRefresh();
        return true;
    }
    // The header, then the lines under the id the header was saved with.
    const auto store = [this] {
        if (!ValidateBill() || !m_sale.SaveBill(saveInput()))
            return false;
        m_billId = m_sale.CurrentBillID();
        if (m_billId <= 0) {
            showError(QStringLiteral("保存失败.单据ID为零！"));
            return false;
        }
        return saveLines(QStringLiteral("保存消费明细出错："));
    };
    m_busy = true;
    bool saved = false;
    try {
        if (!store()) {
            m_busy = false;
            return false;
        }
        DBEh_BillCode->setText(billCode());
        if (aloud)
            MessageService::information(QStringLiteral("保存成功.单据号:") + billCode(), MessageService::hintCaption(), this);
        m_state = Saved;
        m_sale.SetEditState(Saved);
        saved = true;
        if (aloud)
            mnuInputPayMoneyClick();
        startListRefresh();
    } catch (const Exception &e) {
        showError(e.message());
    }
    m_busy = false;
    if (saved && aloud && m_flow->SettleAfterSave())
        mnuAccountClick();
    return saved;
}

void TfrmSaleBill::startListRefresh()
{
    if (m_sale.GetFlag(SaleSettings::IsAutoLoadSaleList))
        tmrSaleBillList->start();
}

// ---- header edits ------------------------------------------------------------------------------

void TfrmSaleBill::BuyerTypeChosen(int kind)
{
    if (!m_shown || !m_editable || m_busy || !hasBillRow() || !billEditing()) {
        // Before the window is shown the choice is only displayed.
        return;
    }
    m_filling = true;
    DBCBXEh_BuyerType->setCurrentIndex(kind - 1);
    m_filling = false;
    ClearBoundCard();
    vhrBuyerName->setReadOnly(kind == 3);
    m_bill->SetBuyerType(kind);
    showHeader();
    cardChanged();
    PushTotalsToPay();
    if (const std::optional<double> discount = m_bill->GuestDiscount(kind))
        m_linesFrame->SetGuestDiscount(*discount);
}

void TfrmSaleBill::BuyerTypeEnter()
{
    const int kind = BuyerType();
    if (kind == 3) {
        ClearBoundCard();
        DBEh_MemberCardNO->setFocus();
        return;
    }
    BuyerTypeChosen(kind);
    m_linesFrame->FocusLines();
}

void TfrmSaleBill::ChooseCustomer()
{
    if (vhrBuyerName->isReadOnly() || !hasBillRow())
        return;
    const int member = m_s.memberForms.PickMemberID(this);
    if (member <= 0)
        return;
    setBillValue(QStringLiteral("intBuyerType"), 4);
    setBillValue(QStringLiteral("intBuyerID"), member);
    m_bill->Card().memberId = member;
    showHeader();
}

void TfrmSaleBill::discountTotalChanged()
{
    m_bill->TakeAutoPreferential();
    receivableChanged();
}

void TfrmSaleBill::receivableChanged()
{
    const double receivable = m_bill->TakeReceivable();
    showHeader();
    PushTotalsToPay();
    if (TDM_CustomerDisplay *display = TDM_CustomerDisplay::Instance()) {
        display->SetLamp(3);
        display->ShowValue(QString::number(receivable, 'f', 2));
    }
}

void TfrmSaleBill::gainRoteChanged(double value)
{
    if (m_filling)
        return;
    m_bill->SetGainMoneyRote(value, m_editable);
}

// ---- navigation ----------------------------------------------------------------------------------

void TfrmSaleBill::mnuFirstClick()
{
    guarded([&] {
        if (ConfirmLeaveBill())
            LoadBillByID(m_sale.FirstBill());
    });
}

void TfrmSaleBill::mnuLastClick()
{
    guarded([&] {
        if (ConfirmLeaveBill())
            LoadBillByID(m_sale.LastBill());
    });
}

void TfrmSaleBill::mnuPriorClick()
{
    guarded([&] {
        if (m_state == Opened || m_billId <= 0)
            return mnuLastClick();
        if (!ConfirmLeaveBill())
            return;
        const int id = m_sale.PriorBill(m_billId);
        LoadBillByID(id > 0 ? id : m_sale.LastBill());
    });
}

void TfrmSaleBill::mnuNextClick()
{
    guarded([&] {
        if (m_state == Opened || m_billId <= 0)
            return mnuFirstClick();
        if (!ConfirmLeaveBill())
            return mnuFirstClick();
        const int id = m_sale.NextBill(m_billId);
        if (id > 0)
            LoadBillByID(id);
    });
}

void TfrmSaleBill::mnuGotoClick()
{
    QString code;
    if (!TfrmSaleGoto::Execute(code, this))
        return;
    guarded([&] {
        const int id = m_sale.FindBillByCode(code);
        if (id <= 0) {
            MessageService::information(QStringLiteral("没有找到相关数据"), MessageService::hintCaption(), this);
            return;
        }
        if (ConfirmLeaveBill())
            LoadBillByID(id);
    });
}

void TfrmSaleBill::mnuFindClick()
{
    guarded([&] {
        using T = FieldType;
        const auto field = [](const char *name, T type, const char *title, const char *format = "") {
            TQueryField f;
            f.field.name = QLatin1String(name);
            f.field.type = type;
            f.field.displayLabel = QString::fromUtf8(title);
            f.field.visible = *title != 0;
            f.displayFormat = QString::fromUtf8(format);
            if (type == T::Float)
                f.alignment = Qt::AlignRight;
            return f;
        };
        const QList<TQueryField> fields = {
            field("intID", T::Integer, ""),
            field("vhrBillCode", T::String, "单据号"),
            field("vhrAddCode", T::String, "附加号"),
            field("vhrBuyerCardCode", T::String, "会员卡号"),
            field("vhrBuyerCode", T::String, "顾客编码"),
            field("vhrBuyerName", T::String, "顾客姓名"),
            field("decSaleTotal", T::Float, "消费合计", "#,##0.00"),
            field("decDiscountTotal", T::Float, "折后合计", "#,##0.00"),
            field("decPreferentialMoney", T::Float, "优惠金额", "#,##0.00"),
            field("decAccountReceivable", T::Float, "应收金额", "#,##0.00"),
            field("vhrFillMan", T::String, "制单人"),
            field("dtmFillDate", T::DateTime, "制单时间", "yyyy年MM月dd日"),
            field("vhrAccountMan", T::String, "结算人"),
            field("dtmAccountTime", T::DateTime, "结算时间", "yyyy-MM-dd hh:NN:ss"),
            field("vhrRemark", T::String, "说明"),
        };
        QStringList columns;
        for (const TQueryField &f : fields)
            columns << f.field.name;
        TfQueryList list(m_sale.QuerySource(), this);
        int chosen = 0;
        bool newBill = false;
        list.OnView = [&list, &chosen, this] {
            MemTable &rows = list.Data();
            const int id = rows.isEmpty() ? 0 : rows.asInteger(QStringLiteral("intID"));
            if (id > 0 && ConfirmLeaveBill()) {
                chosen = id;
                list.accept();
            }
        };
        list.OnAdd = [&list, &newBill] {
            newBill = true;
            list.accept();
        };
        list.OnDelete = [] {};
        list.ShowQuery(windowTitle(), TDM_Sale::BillFinderSql(columns), QString(), fields, false, true);
        if (chosen > 0)
            LoadBillByID(chosen);
        else if (newBill)
            mnuNewClick();
    });
}

// ---- lines -------------------------------------------------------------------------------------------

void TfrmSaleBill::mnuAddLineClick()
{
    if (!refuseLineChange())
        m_linesFrame->AddEmptyLine();
}

void TfrmSaleBill::mnuDeleteLineClick()
{
    if (!refuseLineChange())
        m_linesFrame->DeleteCurrentLine();
}

void TfrmSaleBill::mnuSelectEmployeeClick()
{
    if (!m_linesFrame->HasEmployeeCommand() || refuseLineChange())
        return;
    m_linesFrame->SelectLineEmployees();
}

void TfrmSaleBill::mnuInputPayMoneyClick()
{
    if (!hasBillRow() || billSettled() || billVoided())
        return;
    vhrRemark->setFocus();
    PushTotalsToPay();
}

void TfrmSaleBill::mnuItemClick()
{
    if (refuseLineChange())
        return;
    guarded([&] {
        const int itemId = m_s.items.PickItem(m_linesFrame->PickKind(), this);
        if (itemId <= 0)
            return;
        if (m_s.items.IsItemNotForSale(itemId)) {
            MessageService::information(QStringLiteral("该项目禁止外卖."), MessageService::hintCaption(), this);
            return;
        }
        m_linesFrame->AddPickedItem(itemId);
    });
}

void TfrmSaleBill::mnuItemInputClick()
{
    if (refuseLineChange())
        return;
    if (!m_itemInput || m_itemInput->isVisible()) {
        MessageService::information(QStringLiteral("请使用新方式收银."), MessageService::hintCaption(), this);
        return;
    }
    guarded([&] {
        frm_SvrItemInput1->OpenConsumeItemInput(*m_itemInput, m_sale.GetNumber(SaleSettings::SaleBillStartItemMode) == 2 ? 2 : 1);
        if (m_state == Saved || (m_state == Edited && m_billId > 0)) {
            if (!saveLines(QStringLiteral("保存消费明细出错，稍后再试")))
                return;
        }
        if (m_flow->SettleRefusal(m_billId).isEmpty() && !frm_BillMultiPay1->CanInputPayMoney())
            btnAccount->setFocus();
        else
            frm_BillMultiPay1->FocusPayInput();
    });
}

// ---- other commands ------------------------------------------------------------------------------------

void TfrmSaleBill::RunFunction(int function)
{
    const QString message = m_s.shell.RunFunction(function);
    if (!message.isEmpty())
        showError(message);
}


void TfrmSaleBill::mnuRenumberClick()
{
    // A right of its own guards this, whoever the user is.
    if (!m_s.system.HasRight(QStringLiteral("重新生成收银单据号")))
        return;
    try {
        m_s.shell.WaitShow(QStringLiteral("正在准备重新生成收银单据号，请稍等... ..."));
        m_s.shell.WaitShow(QStringLiteral("开始重新生成收银单据号，请稍等... ..."));
        m_sale.RenumberBills();
        m_s.shell.WaitClose();
    } catch (const Exception &e) {
        m_s.shell.WaitClose();
        showError(e.message());
    }
}

void TfrmSaleBill::mnuUnionBillClick()
{
    if (!m_bill->CanMergeBills()) {
        showError(QStringLiteral("只有新方式收银才能使用此功能"));
        return;
    }
    guarded([&] {
        const bool readOnly = billSettled() || billVoided();
        if (!readOnly) {
            if (!ValidateBill())
                return;
            m_sale.SaveBill(saveInput());
            m_billId = m_sale.CurrentBillID();
            if (!saveLines(QStringLiteral("保存消费明细出错：")))
                return;
            m_state = Edited;
        }
        int parent = 0;
        if (m_flow->MergedElsewhere(m_billId, parent)) {
            if (parent > 0)
                LoadBillByID(parent);
            return;
        }
        const std::unique_ptr<SaleUnionBills> merged =
            m_sale.MakeUnionBills();
        SaleUnionBills &bills = *merged;
        const auto codes = [this](QString &code, QString &addCode) {
            code = m_sale.NextBillCode();
            addCode = m_sale.NextAddCode(businessDate());
        };
        if (Tfm_UnionBillOperate::Execute(bills, m_billId, codes, m_s.system.UserName(),
                                          m_s.system.UserID(), readOnly, this)) {
            m_linesFrame->ReadBillLines(m_billId);
            lineTotalsChanged();
            mnuSaveClick();
        }
    });
}

// ---- keys --------------------------------------------------------------------------------------------------

void TfrmSaleBill::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmSaleBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && frm_BillMultiPay1 && watched == frm_BillMultiPay1->AmountEdit())
        QTimer::singleShot(0, frm_BillMultiPay1->AmountEdit(), &QLineEdit::selectAll);
    // F6 and F7 belong to the card number edit while it has the focus: the
    // window's settle and new-card short cuts wait.
    if (event->type() == QEvent::ShortcutOverride && watched == DBEh_MemberCardNO) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F6 || key == Qt::Key_F7) {
            event->accept();
            return false;
        }
    }
    if (event->type() != QEvent::KeyPress || !isActiveWindow())
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    // The numeric pad's "*" settles and its "-" (or the configured key)
    // opens the item input; neither character is typed.
    if (keypad && key->key() == Qt::Key_Asterisk) {
        QTimer::singleShot(0, this, &TfrmSaleBill::mnuAccountClick);
        return true;
    }
    const int inputKey = m_sale.GetNumber(SaleSettings::ConsumeItemInputKV);
    if ((inputKey == 109 || inputKey == 0) ? (keypad && key->key() == Qt::Key_Minus) : key->nativeVirtualKey() == quint32(inputKey)) {
        QTimer::singleShot(0, this, &TfrmSaleBill::mnuItemInputClick);
        return true;
    }
    if (watched == DBEh_MemberCardNO && key->key() == Qt::Key_F6) {
        btnSwipe->click();
        return true;
    }
    if (watched == DBEh_MemberCardNO && key->key() == Qt::Key_F7) {
        mnuSelectMemberClick();
        return true;
    }
    if (watched == cxDBCE_GainMoneyRote && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        mnuSaveClick();
        return true;
    }
    if (watched == DBCBXEh_BuyerType && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        if (m_sale.GetFlag(SaleSettings::SaleBillCardNONewPOS))
            mnuItemInputClick();
        else
            BuyerTypeEnter();
        return true;
    }
    const bool inLineGrids = m_linesFrame->OwnsKeys(widget);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !inLineGrids
        && (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget))) {
        focusNextChild();
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !inLineGrids) {
        if (key->key() == Qt::Key_Left && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            focusPreviousChild();
            return true;
        }
        if (key->key() == Qt::Key_Right && edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
