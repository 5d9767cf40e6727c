#pragma once

#include <QString>

class QLineEdit;

namespace quellix {

// A field that takes at most a number of characters (a password above all,
// whose characters cannot be seen) says so when more is typed, instead of
// dropping the extra characters without a word.
class MaxLengthNotice
{
public:
    MaxLengthNotice() = delete;

    static void Attach(QLineEdit *edit);
    // What the field says: "最多只能输入%1个字符".
    static QString Text(int maxLength);
};

} // namespace quellix
