/*
 * Takes a card from swipe or typing through three stages, Swipe, Password and Confirmed, and hands
 * back its id. Keys and card events fill the number, LookUp() finds the card and loads the
 * details, and CheckPassword() or the device's fingerprint answer moves on to verified().
 * setStage() decides which rows are visible, so the details loaded during look-up stay hidden
 * until Confirmed. When an initialized device is present it is asked for the password first, and
 * the on-screen field takes over once the device gives up.
 */
#include "Tfm_RefreshCard.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "devices/Tdm_CardDevice.h"
#include "payment/BillMultiPay.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Fixed two decimals, so 12.5 shows as "12.50" and 0 as "0.00".
QString cardMoney(double value) { return QString::number(value, 'f', 2); }

} // namespace

Tfm_RefreshCard::Tfm_RefreshCard(int cardKind, IPayCardLookUp *cards, Tdm_CardDevice *device, QWidget *parent)
    : QDialog(parent), m_kind(cardKind), m_cards(cards), m_device(device)
{
    setWindowTitle(QStringLiteral("刷卡"));
    auto *layout = new QVBoxLayout(this);
    auto *numberRow = new QHBoxLayout;
    m_number = new QLineEdit;
    m_number->setReadOnly(true);
    // Without focus here, keystrokes reach the dialog's keyPressEvent(), which filters them and
    // builds the number itself.
    m_number->setFocusPolicy(Qt::NoFocus);
    numberRow->addWidget(new QLabel(QStringLiteral("会员卡号")));
    numberRow->addWidget(m_number, 1);
    layout->addLayout(numberRow);
    m_prompt = new QLabel(QStringLiteral("请在刷卡机上刷卡，或直接输入卡号后“回车”！"));
    layout->addWidget(m_prompt);

    m_passwordRow = new QWidget;
    auto *passwordRow = new QHBoxLayout(m_passwordRow);
    passwordRow->setContentsMargins(0, 0, 0, 0);
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    auto *check = new QPushButton(QStringLiteral("确定"));
    passwordRow->addWidget(new QLabel(QStringLiteral("验证密码")));
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(check);
    layout->addWidget(m_passwordRow);

    m_details = new QWidget;
    auto *details = new QFormLayout(m_details);
    m_holder = new QLabel;
    m_type = new QLabel;
    m_surplus = new QLabel;
    m_validSurplus = new QLabel;
    m_credit = new QLabel;
    m_cent = new QLabel;
    details->addRow(QStringLiteral("持 卡 人"), m_holder);
    details->addRow(QStringLiteral("卡 类 型"), m_type);
    details->addRow(QStringLiteral("卡 余 额"), m_surplus);
    details->addRow(QStringLiteral("可用余额"), m_validSurplus);
    details->addRow(QStringLiteral("信用额度"), m_credit);
    details->addRow(QStringLiteral("当前积分"), m_cent);
    m_timeItems = new QTableWidget(0, 4);
    m_timeItems->setHorizontalHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("支付项目"), QStringLiteral("剩余次数"), QStringLiteral("可用次数")});
    m_timeItems->verticalHeader()->hide();
    m_timeItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both counts stay in sight without scrolling sideways.
    m_timeItems->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_timeItems->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_timeItems->setMinimumWidth(360);
    details->addRow(m_timeItems);
    layout->addWidget(m_details);

    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确定"));
    m_again = new QPushButton(QStringLiteral("重新刷卡"));
    auto *cancel = new QPushButton(QStringLiteral("取消退出"));
    // An autoDefault button would be clicked by Enter, and in the Swipe stage Enter has to reach
    // keyPressEvent() to start the look-up.
    for (QPushButton *b : {check, m_ok, m_again, cancel})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_again);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(check, &QPushButton::clicked, this, &Tfm_RefreshCard::CheckPassword);
    // Enter in the password field just moves the focus to the button; the check runs from the
    // button's click.
    connect(m_password, &QLineEdit::returnPressed, check, qOverload<>(&QWidget::setFocus));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_again, &QPushButton::clicked, this, &Tfm_RefreshCard::SwipeAgain);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The card events are this window's while it is open.
    if (m_device)
        m_owner = std::make_unique<CardEventOwner>(*m_device, [this] { CardEvent(); });
    // Last step, because setStage() touches widgets created throughout the constructor.
    setStage(Swipe);
}

// Defined here and not in the header, where CardEventOwner is only declared: unique_ptr needs the
// complete type to delete it.
Tfm_RefreshCard::~Tfm_RefreshCard() = default;

QString Tfm_RefreshCard::Number() const { return m_number->text(); }

void Tfm_RefreshCard::fail(const QString &message) { MessageService::error(message, QString(), this); }

// Shows the rows that belong to the stage, puts the focus on its main control and resizes the
// window to fit what is left visible. It changes no card data, so callers reset m_cardId and the
// number themselves.
void Tfm_RefreshCard::setStage(Stage stage)
{
    m_stage = stage;
    m_prompt->setVisible(stage == Swipe);
    m_passwordRow->setVisible(stage == Password);
    m_details->setVisible(stage == Confirmed);
    m_ok->setVisible(stage == Confirmed);
    m_again->setVisible(stage == Confirmed);
    if (stage == Password)
        m_password->setFocus();
    if (stage == Confirmed)
        m_ok->setFocus();
    adjustSize();
}

// Appends the accepted characters in upper case and drops the others without a message: "ab 1;"
// adds "AB1;". Besides digits and Latin letters it lets '-', ';' and '?' through.
void Tfm_RefreshCard::TypeNumber(const QString &text)
{
    for (const QChar c : text) {
        if (c.isDigit() || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z') || (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z')
            || c == QLatin1Char('-') || c == QLatin1Char(';') || c == QLatin1Char('?'))
            m_number->setText(m_number->text() + c.toUpper());
    }
}

void Tfm_RefreshCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Once a card is found, keys belong to the password field and the buttons, so the number can
    // no longer be edited.
    if (m_stage != Swipe) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Backspace)
        m_number->backspace();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter on an empty number does nothing, which avoids a "no such card" message.
        if (!m_number->text().isEmpty())
            LookUp();
    } else
        TypeNumber(event->text());
}

// Replaces whatever was typed with the device's number and looks it up at once, with no Enter
// needed. The stage is not consulted, so a card presented later starts a new look-up.
void Tfm_RefreshCard::CardEvent()
{
    if (!m_device || !m_device->CardPresent() || !m_device->CardValid())
        return;
    m_number->setText(m_device->CardNO);
    LookUp();
}

// Finds the card, rejects one of the wrong kind, fills the details and then starts the password
// step. An Exception from the services or the device ends in a message, and the dialog stays open.
void Tfm_RefreshCard::LookUp()
{
    try {
        // Without m_cards the id is 0, so the CardInfo() call on the next statement is skipped and
        // the card counts as not found.
        const int id = m_cards ? m_cards->FindCardByNumber(m_number->text()) : 0;
        // A number whose card cannot be read is no card here either.
        const std::optional<PayCardInfo> found = id >= 1 ? m_cards->CardInfo(id) : std::nullopt;
        if (!found) {
            m_number->clear();
            setStage(Swipe);
            fail(QStringLiteral("该卡在本系统中不存在"));
            return;
        }
        const PayCardInfo &info = *found;
        // Kind 1 refuses count cards and kind 2 accepts nothing else; the check comes before
        // m_cardId is set, so a refused card is not taken over.
        if (m_kind == 1 && info.timeCard) {
            m_number->clear();
            fail(QStringLiteral("该卡不是储值卡"));
            return;
        }
        if (m_kind == 2 && !info.timeCard) {
            m_number->clear();
            fail(QStringLiteral("该卡不是次卡"));
            return;
        }
        // Set before the password step: CheckPassword() checks against m_cardId and
        // devicePassword() passes m_memberId on.
        m_cardId = id;
        m_memberId = info.memberID;
        m_cardNo = info.cardNo;
        if (m_number->text().isEmpty())
            m_number->setText(m_cardNo);
        m_holder->setText(info.memberName);
        m_type->setText(info.cardTypeName);
        m_surplus->setText(cardMoney(info.surplusMoney));
        m_validSurplus->setText(cardMoney(info.validSurplusMoney));
        m_credit->setText(cardMoney(info.creditMoney));
        m_cent->setText(QString::number(info.centSurplus));
        m_timeItems->setVisible(info.timeCard);
        // Rows of a previously looked-up card must go before this card's items are inserted.
        m_timeItems->setRowCount(0);
        if (info.timeCard) {
            const QList<CardTimeItem> items = m_cards->PackageTimeItems(id);
            for (int row = 0; row < items.size(); ++row) {
                m_timeItems->insertRow(row);
                const CardTimeItem &item = items.at(row);
                const QStringList cells{QString::number(row + 1), item.payItem, QString::number(item.surplusTime),
                                        QString::number(item.validSurplusTime)};
                for (int c = 0; c < cells.size(); ++c)
                    m_timeItems->setItem(row, c, new QTableWidgetItem(cells.at(c)));
            }
        }
        // Both flags describe the password entry for one card, so a device that gave up on the
        // last card is asked again for this one.
        m_fromDevice = false;
        m_deviceRefused = false;
        // Must come before the device is asked, because CheckPassword() returns at once in any
        // stage but Password.
        setStage(Password);
        if (m_device && m_device->Initialized) {
            const auto inReader = m_device->ValidCardNO();
            // No password is asked when CardPwdProtect is set and the card in the reader is the
            // one looked up. Typed numbers were upper-cased, hence the comparison without case.
            if (m_device->CardPwdProtect && inReader && inReader->compare(m_cardNo, Qt::CaseInsensitive) == 0)
                verified();
            else
                devicePassword(Tdm_CardDevice::FirstEntry);
        }
    } catch (const Exception &e) {
        fail(e.message());
    }
}

// Gets the password from the device, with three outcomes: it gives up and the operator types, a
// fingerprint confirms the holder directly, or a password goes through CheckPassword(). A wrong
// password leads back here, so the two methods alternate until one of them stops.
void Tfm_RefreshCard::devicePassword(int promptKind)
{
    QString password;
    bool fingerOK = false;
    if (!m_device->ReadCardPassword(password, fingerOK, true, promptKind, m_memberId)) {
        // The device gave up: the operator types from here on.
        m_deviceRefused = true;
        m_fromDevice = false;
        return;
    }
    if (fingerOK) {
        verified();
        return;
    }
    m_password->setText(password);
    // Set before the check, which reads it to decide whether a wrong password is asked for again
    // on the device.
    m_fromDevice = true;
    CheckPassword();
}

void Tfm_RefreshCard::CheckPassword()
{
    if (m_stage != Password)
        return;
    const QString typed = m_password->text();
    // Cleared before the check, so a wrong password is not left in the field for the next attempt
    // to be added to.
    m_password->clear();
    bool ok = false;
    try {
        ok = m_cards && m_cards->CheckCardPassword(m_cardId, typed);
    } catch (const Exception &e) {
        fail(e.message());
        return;
    }
    if (ok) {
        verified();
        return;
    }
    // A wrong password from the device is asked for there again, without the message below, which
    // is meant for typed entry.
    if (m_fromDevice && !m_deviceRefused && m_device) {
        devicePassword(Tdm_CardDevice::AgainAfterWrong);
        return;
    }
    m_password->setFocus();
    fail(QStringLiteral("未通过密码验证，请重新输入密码"));
}

void Tfm_RefreshCard::verified() { setStage(Confirmed); }

void Tfm_RefreshCard::SwipeAgain()
{
    m_number->clear();
    // Drops the id that LookUp() stored, so CardID() no longer reports the previous card.
    m_cardId = 0;
    setStage(Swipe);
}

int Tfm_RefreshCard::Execute(int cardKind, IPayCardLookUp *cards, Tdm_CardDevice *device, QWidget *parent)
{
    Tfm_RefreshCard dialog(cardKind, cards, device, parent);
    // The dialog result has to be tested because m_cardId is already set in the Password stage,
    // before anything is verified.
    return dialog.exec() == QDialog::Accepted ? dialog.CardID() : 0;
}

} // namespace quellix
