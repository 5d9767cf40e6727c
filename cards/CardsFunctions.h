#pragma once

namespace quellix {

class FunctionRegistry;

// The function numbers of member cards: types, issuing, deposits and
// withdrawals, card making and the card reports, declared with the dispatcher
// at start-up.
// Their forms are not built yet: the menu shows them and each answers
// "功能尚未提供" until its form is registered here.
class CardsFunctions
{
public:
    CardsFunctions() = delete;
    static void Register(FunctionRegistry &registry);
};

} // namespace quellix
