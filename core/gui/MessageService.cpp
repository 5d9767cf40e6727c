/*
 * Turns each message into either a modal QMessageBox or an entry in the installed script. The four
 * convenience calls all go through show(), which fixes the title first and then asks the shared
 * script pointer which way to go. With a script installed no box is built: take() records the
 * message and picks the answer. Otherwise show() builds the box, waits for it to close and maps
 * the pressed button to an Answer.
 */
#include "MessageService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

namespace quellix {

MessageService::Script *MessageService::s_script = nullptr;

namespace {

// The title bar's icon and its three buttons.
constexpr int kTitleBarRoom = 160;

// Matches the default buttons show() sets on a real box, so an unscripted message gets the answer
// that pressing Enter would give; the two must change together.
MessageService::Answer defaultAnswer(MessageService::Buttons b)
{
    switch (b) {
    case MessageService::Buttons::Ok:
    case MessageService::Buttons::OkCancel:
        return MessageService::Answer::Ok;
    default:
        return MessageService::Answer::Yes;
    }
}

} // namespace

// Scripts nest: the new one takes over and remembers the one it displaced, which gets no messages
// until this one ends. They must therefore be destroyed in reverse order of creation, as local
// variables are.
MessageService::Script::Script() : m_previous(MessageService::s_script)
{
    MessageService::s_script = this;
}

MessageService::Script::~Script()
{
    MessageService::s_script = m_previous;
}

MessageService::Script &MessageService::Script::answer(Answer a)
{
    m_answers << a;
    return *this;
}

MessageService::Script &MessageService::Script::answerBy(std::function<std::optional<Answer>(const Shown &)> rule)
{
    m_rule = std::move(rule);
    return *this;
}

QStringList MessageService::Script::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

// The rule is asked first, and an answer from it leaves the queue untouched. Otherwise every
// message uses up one queued answer, plain information boxes included, and nothing checks that it
// fits the buttons. With only No queued, two YesNo questions get No and then Yes.
MessageService::Answer MessageService::Script::take(const Shown &s)
{
    m_shown << s;
    if (m_rule)
        if (const std::optional<Answer> a = m_rule(s))
            return *a;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return defaultAnswer(s.buttons);
}

MessageService::Answer MessageService::show(Kind kind, const QString &text, const QString &caption, Buttons buttons,
                                            QWidget *parent)
{
    // Settled before the script is consulted, so a recorded caption is the title a user would see,
    // not an empty string.
    const QString title = caption.isEmpty() ? QCoreApplication::applicationName() : caption;
    if (s_script)
        return s_script->take({kind, title, text, buttons});

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(title);
    // What a message names (a member's name, the server's answer) is shown as
    // the characters it is, never read as HTML.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (kind) {
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    QMessageBox::StandardButton def = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; def = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; def = QMessageBox::Ok; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; def = QMessageBox::Yes; break;
    case Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        def = QMessageBox::Yes;
        break;
    }
    box.setStandardButtons(set);
    box.setDefaultButton(def);
    // A short message makes a narrow box, and the window manager then cuts
    // the title ("Lo...软件"): the box is kept wide enough for its title,
    // with room for the title bar's icon and buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int room = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarRoom;
        // The empty row goes below the existing ones and spans all columns, so its minimum width
        // holds the whole box open without adding a fixed height. A title 90 pixels wide asks for
        // 250.
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default:
        // Closed without a button: read as the refusing answer of the set.
        switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo: return Answer::No;
        default: return Answer::Cancel;
        }
    }
}

void MessageService::information(const QString &text, const QString &caption, QWidget *parent)
{
    show(Kind::Information, text, caption, Buttons::Ok, parent);
}

void MessageService::warning(const QString &text, const QString &caption, QWidget *parent)
{
    show(Kind::Warning, text, caption, Buttons::Ok, parent);
}

void MessageService::error(const QString &text, const QString &caption, QWidget *parent)
{
    show(Kind::Error, text, caption, Buttons::Ok, parent);
}

MessageService::Answer MessageService::question(const QString &text, const QString &caption, Buttons buttons,
                                                QWidget *parent)
{
    return show(Kind::Question, text, caption, buttons, parent);
}

} // namespace quellix
