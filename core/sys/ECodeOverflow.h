#pragma once

#include "core/tools/Exceptions.h"

namespace quellix {

// The next serial of a code rule no longer fits the rule's width. Raised
// instead of answering an empty code, which a caller would turn into the
// first code and so give two records the same number.
class ECodeOverflow : public Exception
{
public:
    explicit ECodeOverflow(int width)
        : Exception(QStringLiteral("编码已超出编码规则的位数(%1位)，无法生成新的编码，请在系统设置中加大编码位数").arg(width))
    {
    }
};

} // namespace quellix
