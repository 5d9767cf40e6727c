#pragma once

#include <QChar>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// A second card-swipe slot beside the card device's, which the card-number
// screens set and clear with their card handler, and the key hook of their
// number boxes. No device feeds it: it is kept so those screens keep one
// shape whatever reader is fitted.
class TSwipeCard
{
public:
    TSwipeCard() = default;
    ~TSwipeCard();
    TSwipeCard(const TSwipeCard &) = delete;
    TSwipeCard &operator=(const TSwipeCard &) = delete;

    static TSwipeCard *Instance();
    static void SetInstance(TSwipeCard *swipe);

    // The screens' number boxes hand it their keys; it does nothing with them.
    void KeyPress(QChar &key) { (void)key; }

    Hook<void()> OnSwipeCard{"TSwipeCard::OnSwipeCard", HookUse::Listener};
};

} // namespace quellix
