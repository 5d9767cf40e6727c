// alipay_refund: refunds a paid trade in full; the outcome follows as a
// notification with the request's handle.
#include "CommonVerbRegistry.h"
#include "WalletTrades.h"

namespace quellix {
namespace {
namespace file_alipay_refund {

const CommonVerbRegistry::Registration registration("alipay_refund", &WalletTrades::giveBack);

} // namespace file_alipay_refund
} // namespace
} // namespace quellix
