/*
 * Lays out the header of a sale bill and keeps its widgets in step with one SaleBill. ShowBill and
 * ShowCard copy the bill into the widgets; the slots made by connectFields write edits back with
 * SetValue and emit Edited. m_filling is raised while code fills the widgets, so that slots
 * testing it do not take the fill for an edit. A card number, typed, picked or read from the
 * visual card, leaves as CardNumberEntered, and a hand tag as HandTagRead. ReadOptions has to run
 * before ShowBill, because refilling the hand-tag list drops the selected tag.
 */
#include "sale/ui/TFram_SaleBillHeader.h"

#include "core/gui/MessageService.h"
#include "sale/ui/CashierErrors.h"
#include "core/tools/Exceptions.h"
#include "payment/ui/Tfm_RefreshHandCard.h"
#include "data_access/PickList.h"
#include "sale/CashierQRCode.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace quellix {

namespace {

QString moneyText(double value)
{
    return QString::number(value, 'f', 2);
}

// A one-line box keeps one line: a pasted line break goes, and a length is
// counted in characters, so an emoji at the end is kept whole or not at all.
QString oneLine(const QString &text, int maxChars)
{
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    // Zero means no limit. That is also what bindText passes for a box without a "maxChars"
    // property, since an unset property converts to 0.
    if (maxChars <= 0)
        return line;
    // Counts characters while stepping in UTF-16 units: a surrogate pair moves two units but
    // counts once. With a limit of 2, a letter followed by an emoji and another letter gives at =
    // 1, then 3, so the emoji stays whole.
    qsizetype at = 0;
    for (int count = 0; at < line.size() && count < maxChars; ++count)
        at += (line.at(at).isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) ? 2 : 1;
    return line.left(at);
}

// The card's fields, read-only, four to a row.
const QList<QPair<QString, QString>> &cardFieldCaptions()
{
    // The second text of each pair is the name under which SaleBill is asked for the value, and
    // also the label's object name.
    static const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("会员卡号"), QStringLiteral("CardNO")},      {QStringLiteral("卡类型"), QStringLiteral("CardTypeName")},
        {QStringLiteral("享受折扣"), QStringLiteral("Discount")},    {QStringLiteral("信用额度"), QStringLiteral("Credit")},
        {QStringLiteral("卡余额"), QStringLiteral("Balance")},       {QStringLiteral("可用余额"), QStringLiteral("Balance2")},
        {QStringLiteral("消费方式"), QStringLiteral("SaleType")},    {QStringLiteral("剩余次数"), QStringLiteral("Time")},
        {QStringLiteral("可用次数"), QStringLiteral("Time2")},       {QStringLiteral("积分"), QStringLiteral("JF")},
        {QStringLiteral("积分比"), QStringLiteral("JFRate")},        {QStringLiteral("挂账余额"), QStringLiteral("decBalanceCredit")},
    };
    return fields;
}

} // namespace

// The widgets are built before any slot is connected, so the values set during build(), such as
// the coefficient moving from 0 to its minimum and then to 1, reach neither the bill nor a
// listener.
TFram_SaleBillHeader::TFram_SaleBillHeader(SaleBill &bill, TDM_Sale &sale, const Readers &readers, QWidget *parent)
    : QWidget(parent), m_bill(bill), m_sale(sale), m_readers(readers)
{
    setObjectName(QStringLiteral("pnl_Middle"));
    build();
    connectFields();
}

TFram_SaleBillHeader::~TFram_SaleBillHeader()
{
    // A frame going while shown is hidden here, while all of it lives: the
    // focus leaving its field runs that field's slot, which reaches the
    // members; QWidget's own hiding comes after they are gone.
    hide();
}

void TFram_SaleBillHeader::build()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    int row = 0;
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    // One row of caption and field pairs; a field is a widget or a layout.
    const auto addPairs = [&](std::initializer_list<std::pair<QString, QObject *>> pairs) {
        // Each pair takes two grid columns, so four pairs fill columns 0 to 7. The row counter is
        // shared with the rows laid out by hand below, which must advance it themselves.
        int column = 0;
        for (const auto &[caption, field] : pairs) {
            grid->addWidget(label(caption), row, column);
            // The cast to QWidget gives null for a layout. Whatever is not a widget is taken for a
            // QLayout unchecked, so pass nothing else in a pair.
            if (auto *widget = qobject_cast<QWidget *>(field))
                grid->addWidget(widget, row, column + 1);
            else
                grid->addLayout(static_cast<QLayout *>(field), row, column + 1);
            column += 2;
        }
        ++row;
    };

    DBCBXEh_BuyerType = new QComboBox(this);
    // The order of the captions carries meaning: the index plus one is the guest kind, so index 2
    // stands for kind 3 in ShowBill and BuyerType().
    DBCBXEh_BuyerType->addItems(TDM_Sale::BuyerTypeCaptions());
    DBEh_MemberCardNO = new QLineEdit(this);
    DBEh_MemberCardNO->setObjectName(QStringLiteral("DBEh_MemberCardNO"));
    btnSwipe = new QPushButton(QStringLiteral("刷卡"), this);
    btnFindMember = new QPushButton(QStringLiteral("查找会员(F3)"), this);
    Btn_QRCode = new QPushButton(QStringLiteral("二维码"), this);
    Btn_QRCode->setToolTip(CashierQRCode::ButtonHint());
    btnMemberEnroll = new QPushButton(QStringLiteral("指纹"), this);
    btnVisualCard = new QPushButton(QStringLiteral("可视卡"), this);
    auto *visualCardMenu = new QMenu(btnVisualCard);
    connect(visualCardMenu->addAction(QStringLiteral("读卡(磁卡)")), &QAction::triggered, this,
            &TFram_SaleBillHeader::readVisualCard);
    // Plain functions rather than member pointers: gcc cannot follow a member
    // pointer through the function wrapper and warns of an unset value.
    const std::pair<QString, bool (*)(ICashierVisualCard &)> commands[] = {
        {QStringLiteral("进卡"), [](ICashierVisualCard &card) { return card.CardIn(); }},
        {QStringLiteral("出卡"), [](ICashierVisualCard &card) { return card.CardOut(); }},
        {QStringLiteral("擦除卡"), [](ICashierVisualCard &card) { return card.Erase(); }},
        {QStringLiteral("清洗设备"), [](ICashierVisualCard &card) { return card.CleanHead(); }},
    };
    // The function pointer is copied into the lambda, because the commands array is gone by the
    // time a menu entry is clicked.
    for (const auto &[caption, command] : commands)
        connect(visualCardMenu->addAction(caption), &QAction::triggered, this, [this, command = command] { visualCardCommand(command); });
    btnVisualCard->setMenu(visualCardMenu);
    Btn_IDCard = new QPushButton(QStringLiteral("手牌"), this);
    Btn_IDCard->setToolTip(QStringLiteral("在ID卡机上刷手牌"));
    DBEh_AddCode = new QLineEdit(this);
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
    // The card row spans columns 3 to 5, which is why the add code starts at column 6.
    grid->addLayout(cardRow, row, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("附加号")), row, 6);
    grid->addWidget(DBEh_AddCode, row, 7);
    ++row;

    vhrBuyerCode = new QLineEdit(this);
    vhrBuyerCode->setReadOnly(true);
    vhrBuyerName = new QLineEdit(this);
    // Twenty characters (counted by bindText), not twenty UTF-16 units.
    vhrBuyerName->setProperty("maxChars", 20);
    // The walk-in names and a common full name stay whole beside the button.
    vhrBuyerName->setMinimumWidth(vhrBuyerName->fontMetrics().horizontalAdvance(QStringLiteral("散客女散客")) + 12);
    btnChooseCustomer = new QPushButton(QStringLiteral("选择顾客..."), this);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(vhrBuyerName, 1);
    nameRow->addWidget(btnChooseCustomer);
    C_BuyerSex = new QComboBox(this);
    C_BuyerSex->addItems({QStringLiteral("女"), QStringLiteral("男")});
    vhrBuyerTel = new QLineEdit(this);
    addPairs({{QStringLiteral("顾客编码"), vhrBuyerCode},
              {QStringLiteral("顾客姓名"), nameRow},
              {QStringLiteral("性别"), C_BuyerSex},
              {QStringLiteral("电话号码"), vhrBuyerTel}});

    int column = 0;
    // Twelve fields at four to a row fill exactly three rows, and the row advances after the last
    // one. With a number of fields that is not a multiple of four, the remark row below would land
    // on the unfinished row.
    for (const auto &f : cardFieldCaptions()) {
        auto *value = new QLabel(this);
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
    auto *remarkValue = new QLabel(this);
    remarkValue->setFrameShape(QFrame::StyledPanel);
    // The remark joins the same list although it is laid out apart, so ShowCard fills it and
    // CardField finds it like the others.
    m_cardFields.append({QStringLiteral("Remark"), remarkValue});
    lblPresentMoneyCaption = label(QStringLiteral("赠送余额"));
    lblPresentMoney = new QLabel(this);
    lblPresentMoney->setFrameShape(QFrame::StyledPanel);
    lblCardShop = new QLabel(this);
    lblCardShop->setFrameShape(QFrame::StyledPanel);
    chkOtherShop = new QCheckBox(QStringLiteral("异店卡"), this);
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

    DBComboBoxEh_RotateCardsCode = new QComboBox(this);
    cxDBCE_GainMoneyRote = new QDoubleSpinBox(this);
    // The range also guards values set from code: the spin box pulls anything outside it to the
    // nearest end, so 0 becomes 0.01 and 1.5 becomes 1.
    cxDBCE_GainMoneyRote->setRange(0.01, 1);
    cxDBCE_GainMoneyRote->setSingleStep(0.05);
    cxDBCE_GainMoneyRote->setValue(1);
    cxDBCE_GainMoneyRote->setToolTip(QStringLiteral("系数范围:0.01~1"));
    vhrRemark = new QLineEdit(this);
    dtmFillDate = new QDateEdit(this);
    dtmFillDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtmFillDate->setCalendarPopup(true);
    addPairs({{QStringLiteral("手牌号码"), DBComboBoxEh_RotateCardsCode},
              {QStringLiteral("提成系数"), cxDBCE_GainMoneyRote},
              {QStringLiteral("单据日期"), dtmFillDate},
              {QStringLiteral("说　　明"), vhrRemark}});

    auto totalLabel = [this] {
        auto *l = new QLabel(this);
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        return l;
    };
    lblSaleTotal = totalLabel();
    lblDiscountTotal = totalLabel();
    lblReceivable = totalLabel();
    lblReceivable->setStyleSheet(QStringLiteral("font-weight: bold; color: #c00000;"));
    C_PreferentialMoney = new QLineEdit(this);
    C_PreferentialMoney->setAlignment(Qt::AlignRight);
    addPairs({{QStringLiteral("消费合计"), lblSaleTotal},
              {QStringLiteral("折后合计"), lblDiscountTotal},
              {QStringLiteral("优惠金额"), C_PreferentialMoney},
              {QStringLiteral("应收金额"), lblReceivable}});
    // The field columns share the spare width equally, while the caption columns keep the width of
    // their text.
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);
}

// Writes each keystroke to the given bill field. It listens to textEdited, which setText does not
// emit, so neither ShowBill nor the correction below calls the slot again.
void TFram_SaleBillHeader::bindText(QLineEdit *edit, const QString &field)
{
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString &typed) {
        if (!takesTyping())
            return;
        const QString text = oneLine(typed, edit->property("maxChars").toInt());
        if (text != typed) {
            // setText moves the cursor to the end, so its place is kept and put back, limited to
            // the shortened text. Without this, typing in the middle of a full box would jump to
            // the end at every key.
            const int cursor = int(qMin<qsizetype>(edit->cursorPosition(), text.size()));
            edit->setText(text);
            edit->setCursorPosition(cursor);
        }
        m_bill.SetValue(field, text);
        emit Edited();
    });
}

void TFram_SaleBillHeader::connectFields()
{
    connect(btnFindMember, &QPushButton::clicked, this, &TFram_SaleBillHeader::SelectMember);
    connect(Btn_IDCard, &QPushButton::clicked, this, &TFram_SaleBillHeader::readHandTag);
    // Reads no card itself: on an open bill it only passes the focus to the next widget in the tab
    // order.
    connect(btnSwipe, &QPushButton::clicked, this, [this] {
        if (m_bill.IsVoided() || m_bill.IsSettled())
            return;
        focusNextChild();
    });
    // The bill's commission keys follow the guest kind shown, picked or set.
    connect(DBCBXEh_BuyerType, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_bill.SetChosenBuyerType(index + 1); });
    // activated comes only from the user's choice, so ShowBill and ShowBuyerType can set the index
    // without announcing a chosen kind. BuyerTypeChosen goes out even when takesTyping() refuses
    // the edit.
    connect(DBCBXEh_BuyerType, &QComboBox::activated, this, [this](int index) {
        if (takesTyping())
            emit Edited();
        emit BuyerTypeChosen(index + 1);
    });
    // editingFinished comes with Enter and also when the focus leaves, so an empty box has to pass
    // silently. The number is not written to the bill here; that is left to the receiver of
    // CardNumberEntered.
    connect(DBEh_MemberCardNO, &QLineEdit::editingFinished, this, [this] {
        const QString number = DBEh_MemberCardNO->text().trimmed();
        if (number.isEmpty() || m_filling)
            return;
        if (m_bill.IsVoided() || m_bill.IsSettled()) {
            MessageService::information(m_bill.IsVoided() ? QStringLiteral("单据已作废") : QStringLiteral("单据已结算"),
                                        MessageService::hintCaption(), window());
            DBEh_MemberCardNO->clear();
            return;
        }
        emit CardNumberEntered(number);
    });
    connect(DBEh_AddCode, &QLineEdit::editingFinished, this, [this] {
        if (!takesTyping() || !m_editable)
            return;
        const QString code = DBEh_AddCode->text().trimmed();
        // A duplicate code is not written, so the bill keeps its former code while the box still
        // shows the refused one. An empty code skips the test and can be stored.
        if (!code.isEmpty() && !m_sale.IsAddCodeFree(m_sale.CurrentBillID(), code)) {
            MessageService::information(QStringLiteral("附加号无效,附加号重复了!"), MessageService::hintCaption(), window());
            return;
        }
        // Leaving the box with the code unchanged must not mark the bill as edited.
        if (code == m_bill.Value(QStringLiteral("vhrAddCode")).toString())
            return;
        m_bill.SetValue(QStringLiteral("vhrAddCode"), code);
        emit Edited();
    });
    bindText(vhrBuyerName, QStringLiteral("vhrBuyerName"));
    bindText(vhrBuyerTel, QStringLiteral("vhrBuyerTel"));
    bindText(vhrRemark, QStringLiteral("vhrRemark"));
    connect(C_BuyerSex, &QComboBox::activated, this, [this](int index) {
        if (!takesTyping())
            return;
        // Stored from 1: the first entry, 女, is 1 and the second, 男, is 2. ShowBill turns this
        // back into an index.
        m_bill.SetValue(QStringLiteral("intBuyerSex"), index + 1);
        emit Edited();
    });
    connect(dtmFillDate, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!takesTyping())
            return;
        // The bill keeps a date with a time, so the chosen day is stored at midnight.
        m_bill.SetValue(QStringLiteral("dtmFillDate"), QDateTime(date, QTime(0, 0)));
        emit Edited();
    });
    connect(C_PreferentialMoney, &QLineEdit::editingFinished, this, [this] {
        if (!takesTyping())
            return;
        const QString text = C_PreferentialMoney->text().trimmed();
        // An empty box is stored as an unset value, not as 0; ShowBill makes the same difference,
        // showing an unset amount as blank and zero as 0.00.
        const QVariant value = text.isEmpty() ? QVariant() : QVariant(text.toDouble());
        if (value != m_bill.Value(QStringLiteral("decPreferentialMoney"))) {
            m_bill.SetValue(QStringLiteral("decPreferentialMoney"), value);
            emit Edited();
            // Sent after the bill holds the new amount, so a receiver can read it from there.
            emit PreferentialChanged();
        }
    });
    // The coefficient is only announced here, not written to the bill. ShowBill and ClearCard
    // silence the signal through m_filling; ShowLoadedCard and ShowGainMoneyRote let it out when
    // the value changes.
    connect(cxDBCE_GainMoneyRote, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_filling)
            emit GainMoneyRoteChanged(value);
    });
    connect(DBComboBoxEh_RotateCardsCode, &QComboBox::activated, this, [this](int index) {
        if (!takesTyping())
            return;
        // The item's data is stored instead of its caption: the first entry shows 未设置 but stores
        // an empty text.
        m_bill.SetValue(QStringLiteral("vhrRotateCardsCode"), DBComboBoxEh_RotateCardsCode->itemData(index).toString());
        emit Edited();
    });
}

void TFram_SaleBillHeader::ReadOptions(const PickList &handTags, bool handTagReader, bool fingerprint, bool fingerprintUsable,
                                       bool visualCard)
{
    // Read-only stops typing but not setText, so a number picked in SelectMember or read in
    // readVisualCard still appears in the box.
    DBEh_MemberCardNO->setReadOnly(m_sale.GetFlag(SaleSettings::IsOnlySwipeCardOfSale));
    const bool dateReadOnly = m_sale.GetFlag(SaleSettings::SaleBillDateIsReadOnly);
    dtmFillDate->setReadOnly(dateReadOnly);
    dtmFillDate->setCalendarPopup(!dateReadOnly);
    vhrBuyerTel->setReadOnly(m_sale.GetFlag(SaleSettings::BuyerTelReadOnly));
    Btn_IDCard->setVisible(handTagReader);
    btnMemberEnroll->setVisible(fingerprint);
    btnMemberEnroll->setEnabled(fingerprintUsable);
    btnVisualCard->setVisible(visualCard);
    // Refilling leaves 未设置 selected and writes nothing to the bill, since only activated does
    // that. ShowBill must follow to select the bill's own tag again.
    DBComboBoxEh_RotateCardsCode->clear();
    DBComboBoxEh_RotateCardsCode->addItem(QStringLiteral("未设置"), QString());
    for (int i = 0; i < handTags.count(); ++i)
        DBComboBoxEh_RotateCardsCode->addItem(handTags.text(i), handTags.text(i));
    DBComboBoxEh_RotateCardsCode->setEnabled(handTags.count() > 0);
}

void TFram_SaleBillHeader::ShowBill()
{
    // Held until every widget is filled, because setting a date or a coefficient emits the same
    // signal as a user's change.
    m_filling = true;
    const auto value = [this](const char *field) { return m_bill.Value(QLatin1String(field)); };
    const int kind = value("intBuyerType").toInt();
    // Kinds 1 to 4 map to indexes 0 to 3; anything else, such as 0 for an unset field, shows the
    // first kind.
    DBCBXEh_BuyerType->setCurrentIndex(kind >= 1 && kind <= 4 ? kind - 1 : 0);
    DBEh_AddCode->setText(value("vhrAddCode").toString());
    vhrBuyerCode->setText(value("vhrBuyerCode").toString());
    vhrBuyerName->setText(value("vhrBuyerName").toString());
    C_BuyerSex->setCurrentIndex(value("intBuyerSex").toInt() == 2 ? 1 : 0);
    vhrBuyerTel->setText(value("vhrBuyerTel").toString());
    vhrRemark->setText(value("vhrRemark").toString());
    dtmFillDate->setDate(value("dtmFillDate").toDateTime().date());
    const QVariant preferential = value("decPreferentialMoney");
    C_PreferentialMoney->setText(preferential.isValid() ? moneyText(preferential.toDouble()) : QString());
    lblSaleTotal->setText(moneyText(value("decSaleTotal").toDouble()));
    lblDiscountTotal->setText(moneyText(value("decDiscountTotal").toDouble()));
    lblReceivable->setText(moneyText(value("decAccountReceivable").toDouble()));
    const double rote = value("decGainMoneyRote").toDouble();
    // A missing or zero coefficient is shown as 1, not as the box's minimum of 0.01.
    cxDBCE_GainMoneyRote->setValue(rote > 0 ? rote : 1);
    const int tag = DBComboBoxEh_RotateCardsCode->findData(value("vhrRotateCardsCode").toString());
    // A tag that is not in the list, because it was removed or never set, falls back to the first
    // entry, 未设置. The bill's own value stays as it is.
    DBComboBoxEh_RotateCardsCode->setCurrentIndex(tag < 0 ? 0 : tag);
    // Taken from the box, so the kind must have been set above. The name is locked for kind 3, and
    // for any kind once the bill has a buyer ID of 1 or more.
    const bool memberKind = DBCBXEh_BuyerType->currentIndex() == 2;
    vhrBuyerName->setReadOnly(memberKind || value("intBuyerID").toInt() >= 1);
    m_filling = false;
}

// Expects a kind from 1 to 4, as there is no range check: 0 would give index -1 and empty the box.
// The bill still learns the kind, because the slot calling SetChosenBuyerType does not test
// m_filling.
void TFram_SaleBillHeader::ShowBuyerType(int kind)
{
    m_filling = true;
    DBCBXEh_BuyerType->setCurrentIndex(kind - 1);
    m_filling = false;
}

int TFram_SaleBillHeader::BuyerType() const
{
    return DBCBXEh_BuyerType->currentIndex() + 1;
}

void TFram_SaleBillHeader::ShowCard()
{
    const bool bound = m_bill.HasCardRow();
    for (const auto &f : m_cardFields)
        f.second->setText(m_bill.CardFieldText(f.first));
    // The test for a bound row comes first, so the card's sale kind is asked for only when there
    // is a card. The present balance shows for sale kind 3 alone.
    const bool package = bound && m_bill.Card().saleKind == 3;
    lblPresentMoneyCaption->setVisible(package);
    lblPresentMoney->setVisible(package);
    if (package && m_bill.CardRow().hasField(QStringLiteral("decPresentMoneyBalance")))
        lblPresentMoney->setText(QString::number(m_bill.CardRow().asFloat(QStringLiteral("decPresentMoneyBalance")), 'f', 2));
}

// Call it once the bill holds the new card, since all values shown come from there. The other-shop
// mark follows the card only when the header was written.
void TFram_SaleBillHeader::ShowLoadedCard(bool wroteHeader, double gainMoneyRote)
{
    const MemTable &c = m_bill.CardRow();
    if (wroteHeader)
        chkOtherShop->setChecked(m_bill.Card().otherShopTicked);
    // The label is left alone only if the header was not written, no shop is showing and the row
    // has no ShopName. A shop left from an earlier card is therefore replaced in every case.
    if (wroteHeader || !lblCardShop->text().isEmpty() || c.hasField(QStringLiteral("ShopName")))
        lblCardShop->setText(c.asString(QStringLiteral("ShopName")));
    // Zero or less means that the card brings no coefficient, and the one shown stays. m_filling
    // is not raised, so a changed value goes out as GainMoneyRoteChanged.
    if (gainMoneyRote > 0)
        cxDBCE_GainMoneyRote->setValue(gainMoneyRote);
    ShowCard();
}

// Resets the widgets only. The bill must have dropped its card before this, because ShowCard at
// the end reads the fields from it again.
void TFram_SaleBillHeader::ClearCard()
{
    lblCardShop->clear();
    chkOtherShop->setChecked(false);
    // The return to 1 is part of clearing and must not be announced as a new coefficient.
    m_filling = true;
    cxDBCE_GainMoneyRote->setValue(1);
    m_filling = false;
    ShowCard();
}

// m_filling is not raised here, so listeners hear of the value if it differs from the one shown.
void TFram_SaleBillHeader::ShowGainMoneyRote(double rote)
{
    cxDBCE_GainMoneyRote->setValue(rote);
}

void TFram_SaleBillHeader::SetEditable(bool on, bool fingerprintUsable)
{
    m_editable = on;
    // The search goes through all levels of children, so it also reaches labels and the parts
    // inside combo boxes. The two widgets with rules of their own have to be set after the loop,
    // which would otherwise overwrite them.
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(on);
    chkOtherShop->setEnabled(false);
    // Fingerprint enrolment depends on the reader alone and stays available while the bill is
    // locked.
    btnMemberEnroll->setEnabled(fingerprintUsable);
}

void TFram_SaleBillHeader::FocusFirst()
{
    if (m_sale.GetFlag(SaleSettings::SaleBillCardNONewPOS)) {
        DBEh_MemberCardNO->setFocus();
        return;
    }
    // The new-POS flag above wins over this setting. Values other than 1, 2 and 4, including 3,
    // lead to the guest kind.
    switch (m_sale.GetSaleBillFirstFocus()) {
    case 1:
        dtmFillDate->setFocus();
        break;
    case 2:
        DBEh_AddCode->setFocus();
        // The cursor goes behind the existing code, so typing continues it.
        DBEh_AddCode->setCursorPosition(DBEh_AddCode->text().size());
        break;
    case 4:
        DBEh_MemberCardNO->setFocus();
        break;
    default:
        DBCBXEh_BuyerType->setFocus();
    }
}

std::optional<SaleBill::HeaderRefusal> TFram_SaleBillHeader::Check()
{
    // Takes the date, add code and name from the widgets instead of the bill, so text that was
    // typed but refused by the add-code slot is checked as well.
    return m_bill.CheckHeader(dtmFillDate->date(), DBEh_AddCode->text(), vhrBuyerName->text());
}

void TFram_SaleBillHeader::FocusRefused(SaleBill::HeaderField field)
{
    // Indexed by the number of the HeaderField, so the order must match the enum: 0 is no field, 1
    // the date, 2 the add code, 3 the name and 4 the preferential amount. A new enum value needs
    // its entry here, or the index runs past the end.
    QWidget *const fields[] = {nullptr, dtmFillDate, DBEh_AddCode, vhrBuyerName, C_PreferentialMoney};
    if (QWidget *refused = fields[int(field)])
        refused->setFocus();
}

// Names the keys that HandleKey uses itself in the card number box; the two must be changed
// together.
bool TFram_SaleBillHeader::KeepsShortcut(QObject *watched, QKeyEvent *key) const
{
    return watched == DBEh_MemberCardNO && (key->key() == Qt::Key_F6 || key->key() == Qt::Key_F7);
}

// Returns true when the key has been used. F6 and F7 count as used even if their button is
// disabled and the click does nothing.
bool TFram_SaleBillHeader::HandleKey(QObject *watched, QKeyEvent *key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == DBEh_MemberCardNO && key->key() == Qt::Key_F6)
        btnSwipe->click();
    else if (watched == DBEh_MemberCardNO && key->key() == Qt::Key_F7)
        btnFindMember->click();
    else if (watched == cxDBCE_GainMoneyRote && enter)
        emit SaveAsked();
    else if (watched == DBCBXEh_BuyerType && enter)
        emit BuyerTypeConfirmed();
    else
        return false;
    return true;
}

void TFram_SaleBillHeader::showError(const QString &text) { ShowCashierError(window(), text); }

void TFram_SaleBillHeader::guarded(const std::function<void()> &work) { RunTellingCashierErrors(window(), work); }

void TFram_SaleBillHeader::SelectMember()
{
    // The focus moves before the refusal is tested, so the cashier is in the card box whether a
    // card is picked or not.
    DBEh_MemberCardNO->setFocus();
    if (const QString refusal = m_bill.MemberPickRefusal(); !refusal.isEmpty()) {
        showError(refusal);
        return;
    }
    guarded([&] {
        const QString number = m_readers.memberForms.PickMemberCard(window());
        if (number.isEmpty())
            return;
        DBEh_MemberCardNO->setText(number);
        // setText does not emit editingFinished, so the number is announced here. An empty number,
        // where nothing was picked, leaves the box as it was.
        emit CardNumberEntered(number);
    });
}

void TFram_SaleBillHeader::readVisualCard()
{
    guarded([&] {
        const QString number = m_readers.visualCard.ReadCardNO();
        if (number.isEmpty())
            return;
        DBEh_MemberCardNO->setText(number);
        emit CardNumberEntered(number);
    });
}

// Shared by the menu entries that only move, erase or clean; each command reports failure by
// returning false, which is told to the cashier.
void TFram_SaleBillHeader::visualCardCommand(bool (*command)(ICashierVisualCard &))
{
    guarded([this, command] {
        if (!command(m_readers.visualCard))
            showError(QStringLiteral("操作失败"));
    });
}

void TFram_SaleBillHeader::readHandTag()
{
    guarded([&] {
        QString number;
        // The dialog hands the tag back through number. It is not shown in any box here, and a
        // blank result ends without a signal.
        Tfm_RefreshHandCard::Execute(false, number, window());
        if (!number.trimmed().isEmpty())
            emit HandTagRead(number.trimmed());
    });
}

// Looks through the card labels, the remark included, by exact name. An unknown name gives null,
// so the caller has to test the result.
QLabel *TFram_SaleBillHeader::CardField(const QString &name) const
{
    for (const auto &f : m_cardFields)
        if (f.first == name)
            return f.second;
    return nullptr;
}

} // namespace quellix
