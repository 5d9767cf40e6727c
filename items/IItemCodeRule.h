#pragma once

#include <QString>

namespace quellix {

// The code rule of the settings store, as the item data module numbers new
// items: the next code of `kind` after the highest number `maxCodeSql`
// answers ("-1" without a rule). Start-up answers from the system module.
class IItemCodeRule
{
public:
    virtual ~IItemCodeRule() = default;
    virtual QString MakeNewCode(const QString &maxCodeSql, const QString &kind) = 0;
};

} // namespace quellix
