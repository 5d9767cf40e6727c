#pragma once

#include <QString>

namespace quellix {

class IMemberSession;

// The shared password that opens every card (run parameter
// CardCommonPassword). It is kept as a hash, so the stored text itself opens
// nothing; using it needs a right of its own, and every use, or refusal for
// want of the right, is written to the operation log without what was typed.
class CardCommonPassword
{
public:
    CardCommonPassword() = delete;

    // The right that lets a user open a card with the shared password.
    static QString RightName() { return QStringLiteral("使用卡公共密码"); }

    enum Outcome { NotShared, Refused, Accepted };

    // Whether the typed text is the shared password (NotShared when none is
    // set) and the user may use it; `where` names the use in the log (a
    // bill, a card window). A value stored in plain text from before
    // hashing is replaced by its hash once it was typed right.
    static Outcome Check(IMemberSession &session, int cardId, const QString &password, const QString &where);
};

} // namespace quellix
