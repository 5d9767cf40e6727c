/*
 * Lets an operator number blank cards and restore cards to blank, leaving the card work to
 * m_making. The dialog replaces the device's OnCardStatusChanged while it lives and puts the
 * former handler back in its destructor. A card change enters CardStatusChanged, which refreshes
 * the fields and buttons, closes the result box when the card has left and, in automatic mode,
 * starts MakeCard. Clicks and card events both run through guarded, so errors from the card work
 * are dealt with in one place.
 */
#include "Tfm_ICCardFormat.h"

#include "Tfm_ICCardMakeResult.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "devices/Tdm_CardDevice.h"
#include "core/widgets/HandlerGuard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A field for display only: with no focus policy, neither Tab nor a click can stop on it.
QLineEdit *infoEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1)); // the tool-tip yellow of information fields
    edit->setPalette(palette);
    return edit;
}

} // namespace

Tfm_ICCardFormat::Tfm_ICCardFormat(Tdm_CardDevice &device, MadeCardRegister &madeCards, const QByteArray &oldKey,
                                   bool canMultiMake, TDMSys *sys, QWidget *parent)
    : QDialog(parent), m_device(device), m_making(device, madeCards, oldKey, canMultiMake), m_sys(sys)
{
    setWindowTitle(QStringLiteral("IC卡制卡"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *make = new QGroupBox(QStringLiteral("白卡制卡"), this);
    edit_CardNo_Part1 = new QLineEdit(make);
    // Tab passes over the prefix, which is entered by a click, and goes to the serial part.
    edit_CardNo_Part1->setFocusPolicy(Qt::ClickFocus);
    Edit_CardNo_Part2 = new QLineEdit(make);
    Edit_CardNo = infoEdit(make);
    // Both parts are typed in upper case.
    for (QLineEdit *part : {edit_CardNo_Part1, Edit_CardNo_Part2})
        connect(part, &QLineEdit::textEdited, this, [part](const QString &text) {
            if (text != text.toUpper()) {
                const int at = part->cursorPosition();
                part->setText(text.toUpper());
                part->setCursorPosition(at);
            }
        });
    CheckBox_CodeAutoAdd = new QCheckBox(QStringLiteral("卡号自动递增"), make);
    CheckBox_AutoMakeCard = new QCheckBox(QStringLiteral("插入白卡后自动制卡"), make);
    Btn_MakeCard = new QPushButton(QStringLiteral("白卡制卡"), make);
    auto *noteTitle = new QLabel(QStringLiteral("注："), make);
    auto *note = new QLabel(QStringLiteral("卡号总长度不得超过16个字符,前缀里可以包含字母和数字,卡号里只能是数字。"), make);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: red;"));

    auto *grid = new QGridLayout(make);
    grid->addWidget(new QLabel(QStringLiteral("前坠"), make), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("卡号"), make), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("新卡号"), make), 1, 0);
    grid->addWidget(edit_CardNo_Part1, 1, 1);
    grid->addWidget(Edit_CardNo_Part2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("完整卡号"), make), 2, 0);
    grid->addWidget(Edit_CardNo, 2, 1, 1, 2);
    grid->addWidget(CheckBox_CodeAutoAdd, 3, 1);
    grid->addWidget(CheckBox_AutoMakeCard, 3, 2);
    grid->addWidget(Btn_MakeCard, 4, 1, 1, 2);
    grid->addWidget(noteTitle, 5, 0, Qt::AlignTop);
    grid->addWidget(note, 5, 1, 1, 2);

    auto *resume = new QGroupBox(QStringLiteral("恢复为白卡"), this);
    Btn_ResumeBlankCard = new QPushButton(QStringLiteral("将该卡恢复为白卡"), resume);
    auto *resumeLayout = new QVBoxLayout(resume);
    resumeLayout->addWidget(Btn_ResumeBlankCard);

    auto *current = new QGroupBox(QStringLiteral("当前卡信息"), this);
    Edit_CurrentCardNo = infoEdit(current);
    auto *currentLayout = new QGridLayout(current);
    currentLayout->addWidget(new QLabel(QStringLiteral("卡号"), current), 0, 0);
    currentLayout->addWidget(Edit_CurrentCardNo, 0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(make);
    layout->addWidget(resume);
    layout->addWidget(current);
    setMinimumWidth(321);

    // Hung on textChanged, which setText also fires, so a serial raised by MakeCard reaches the
    // full number just as typing does.
    const auto joinNumber = [this] { Edit_CardNo->setText(edit_CardNo_Part1->text() + Edit_CardNo_Part2->text()); };
    connect(edit_CardNo_Part1, &QLineEdit::textChanged, this, joinNumber);
    connect(Edit_CardNo_Part2, &QLineEdit::textChanged, this, joinNumber);
    connect(CheckBox_AutoMakeCard, &QCheckBox::toggled, this, [this] { updateButtons(); });
    connect(Btn_MakeCard, &QPushButton::clicked, this, [this] { guarded([this] { MakeCard(); }); });
    connect(Btn_ResumeBlankCard, &QPushButton::clicked, this, [this] { guarded([this] { ResumeBlankCard(); }); });

    MakeResult = new Tfm_ICCardMakeResult(this);
    // The former handler is put aside before the new one overwrites it. MakeResult has to exist by
    // now, because CardStatusChanged uses it without a null test.
    m_previousOwner = std::move(m_device.OnCardStatusChanged.function());
    m_device.OnCardStatusChanged = [this] { guarded([this] { CardStatusChanged(); }); };
    updateButtons();
}

// The installed handler captures this, so it must leave the device before the dialog's members are
// destroyed. Dialogs stacked on one device have to close in reverse order for the right handler to
// return.
Tfm_ICCardFormat::~Tfm_ICCardFormat() { m_device.OnCardStatusChanged = std::move(m_previousOwner); }

void Tfm_ICCardFormat::Execute(Tdm_CardDevice &device, MadeCardRegister &madeCards, const QByteArray &oldKey,
                               bool canMultiMake, TDMSys *sys, QWidget *parent)
{
    Tfm_ICCardFormat dialog(device, madeCards, oldKey, canMultiMake, sys, parent);
    dialog.exec();
}

void Tfm_ICCardFormat::guarded(const std::function<void()> &body)
{
    // With a TDMSys the shared guard runs the body. Without one, an Exception is shown here, and
    // other exception types pass on to the caller.
    if (m_sys) {
        HandlerGuard::Run(m_sys, body);
        return;
    }
    try {
        body();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

void Tfm_ICCardFormat::updateButtons()
{
    const bool present = m_device.CardPresent();
    Btn_ResumeBlankCard->setEnabled(present);
    // In automatic mode insertion does the making, so the button is off. With a valid card in and
    // automatic mode off, only the restore button is enabled.
    Btn_MakeCard->setEnabled(present && !m_device.CardValid() && !CheckBox_AutoMakeCard->isChecked());
}

void Tfm_ICCardFormat::CardStatusChanged()
{
    // Without a valid number the field is emptied, so it does not keep the number of the previous
    // card.
    Edit_CurrentCardNo->setText(m_device.ValidCardNO().value_or(QString()));
    // While the box is showing, its exec is still on the stack below this call, inside MakeCard.
    // Closing it lets that MakeCard return.
    if (!m_device.CardPresent() && MakeResult->Showing())
        MakeResult->CloseByCardOut();
    updateButtons();
    if (m_device.CardPresent() && CheckBox_AutoMakeCard->isChecked() && !MakeResult->Showing())
        MakeCard();
}

void Tfm_ICCardFormat::MakeCard()
{
    const QString number = Edit_CardNo->text();
    // The callback is the operator's say on a number that was made before: Yes lets the making go
    // on, any other answer gives false.
    const bool made = m_making.MakeCard(number, [this] {
        return MessageService::question(QStringLiteral("使用该卡号的卡已经被制作过了，是否用该卡号再次制卡 ?"),
                                        MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
            == MessageService::Answer::Yes;
    });
    // The serial is left as it was, so the same number can be tried again.
    if (!made)
        return;
    // Raised before the box opens, since ShowMade blocks until the card is out; the next insertion
    // then finds the new number ready.
    if (CheckBox_CodeAutoAdd->isChecked())
        Edit_CardNo_Part2->setText(ICCardMaking::NextSerial(Edit_CardNo_Part2->text()));
    // The made card is read again when it comes back in; until then the
    // box waits for it to be taken out.
    if (m_device.CardPresent())
        MakeResult->ShowMade();
}

void Tfm_ICCardFormat::ResumeBlankCard()
{
    // If this throws, the success message is skipped and guarded deals with the error.
    m_making.ResumeBlankCard();
    MessageService::information(QStringLiteral("该卡已被恢复为空卡，请拔卡"), MessageService::hintCaption(), this);
}

} // namespace quellix
