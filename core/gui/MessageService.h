#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quellix {

// The one way forms show a message box: information, warning, error and
// questions. Tests install a script that answers instead of a box and keeps
// what would have been shown, so a form can be driven without a person.
class MessageService
{
public:
    enum class Kind { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
        Buttons buttons;
    };

    MessageService() = delete;

    // The caption most of the system's messages carry.
    static QString hintCaption() { return QStringLiteral("提示"); }

    // An empty caption shows the application's name.
    static void information(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr);
    static void warning(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr);
    static void error(const QString &text, const QString &caption = QString(), QWidget *parent = nullptr);
    // Yes/No by default; the first button is the default one.
    static Answer question(const QString &text, const QString &caption = QString(), Buttons buttons = Buttons::YesNo,
                           QWidget *parent = nullptr);
    // The general form the others use.
    static Answer show(Kind kind, const QString &text, const QString &caption, Buttons buttons,
                       QWidget *parent = nullptr);

    // Installs itself for its lifetime: each message takes the next scripted
    // answer (or, when none is left, the default button's) and is recorded.
    class Script
    {
    public:
        Script();
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;

        Script &answer(Answer a);
        // Answers by what is asked: a message the rule answers takes the
        // rule's answer, any other the next scripted one. A walk over many
        // windows answers each window's own question so the window opens.
        Script &answerBy(std::function<std::optional<Answer>(const Shown &)> rule);
        const QList<Shown> &shown() const { return m_shown; }
        // The texts shown, in order.
        QStringList texts() const;
        void clear() { m_shown.clear(); }

    private:
        friend class MessageService;
        Answer take(const Shown &s);

        QList<Answer> m_answers;
        std::function<std::optional<Answer>(const Shown &)> m_rule;
        QList<Shown> m_shown;
        Script *m_previous = nullptr;
    };

private:
    static Script *s_script;
};

} // namespace quellix
