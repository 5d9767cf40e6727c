#pragma once

#include <QString>

namespace quellix::VisualCardNumbering {

// The next number of a run of visual cards: the text read as a number (0
// when it is not one) plus 1, padded with leading zeros to the old length.
// Raises "卡号自动递增错误" when the number would not change.
QString IncrementCardNO(const QString &number);

} // namespace quellix::VisualCardNumbering
