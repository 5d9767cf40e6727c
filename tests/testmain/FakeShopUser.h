#pragma once

#include "core/sys/IShopUser.h"

#include <QList>

#include <functional>

namespace quellix::test {

// A shop with a user holding every right, or the rights a test grants
// (`granted`: the function numbers with a right, when set).
struct FakeShopUser : IShopUser
{
    explicit FakeShopUser(int shop = 12) : shop(shop) {}
    int ShopID() const override { return shop; }
    int Purview(int functionId) override { return rights ? rights(functionId) : 1; }
    bool UserShowCost() override { return showCost; }

    int shop;
    bool showCost = true;
    std::function<int(int functionId)> rights;
};

} // namespace quellix::test
