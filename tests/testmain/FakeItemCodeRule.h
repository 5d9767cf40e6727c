#pragma once

#include "items/IItemCodeRule.h"

#include <functional>

namespace quellix::test {

// The item code rule as a test gives it; none: no code.
struct FakeItemCodeRule : IItemCodeRule
{
    FakeItemCodeRule() = default;
    explicit FakeItemCodeRule(std::function<QString(const QString &maxCodeSql, const QString &kind)> rule)
        : rule(std::move(rule))
    {
    }
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override
    {
        return rule ? rule(maxCodeSql, kind) : QString();
    }
    std::function<QString(const QString &maxCodeSql, const QString &kind)> rule;
};

} // namespace quellix::test
