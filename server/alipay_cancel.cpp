// alipay_cancel: gives a paid trade back; the outcome follows as a
// notification with the request's handle.
#include "CommonVerbRegistry.h"
#include "WalletTrades.h"

namespace quellix {
namespace {
namespace file_alipay_cancel {

const CommonVerbRegistry::Registration registration("alipay_cancel", &WalletTrades::giveBack);

} // namespace file_alipay_cancel
} // namespace
} // namespace quellix
