/*
 * Keeps one program-wide pointer to a swipe slot it does not own, cleared when that slot is
 * destroyed.
 */
#include "TSwipeCard.h"

namespace quellix {

namespace {

TSwipeCard *g_swipeCard = nullptr;

} // namespace

TSwipeCard::~TSwipeCard()
{
    if (g_swipeCard == this)
        g_swipeCard = nullptr;
}

TSwipeCard *TSwipeCard::Instance() { return g_swipeCard; }
void TSwipeCard::SetInstance(TSwipeCard *swipe) { g_swipeCard = swipe; }

} // namespace quellix
