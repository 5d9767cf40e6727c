#pragma once

#include <QString>

namespace quellix {

class ServerStore;

// The transfers a chain's shops make between them through the stand-in:
// transfer bills, the requests a shop sends its head shop, the transfer
// prices and the chain warehouse's stock. A shop is its web account; the
// shops of one chain are the head shop (store value "Shop.<user>.HeadShop"
// empty) and every shop that names it; the head shop is the chain's
// warehouse, and the stock of its products it uploads ("product_shopstock")
// is the warehouse's stock. The verbs and that sink register themselves;
// these helpers let a test or a demo put the warehouse's side in place.
//
// A test makes the next call of a verb go wrong with the store value
// "Transfers.Fail.<verb lower-cased>": "refuse" answers a refusal and does
// nothing, "fault" fails before doing anything, "lost" does the work and
// then fails, "slow:<msec>" does the work and answers late. Each is used once.
class StoreTransfers
{
public:
    StoreTransfers() = delete;

    // The warehouse's stock of a product (global key) that requests may take.
    static void SetWarehouseStock(ServerStore &store, const QString &headShop, int itemId, double amount, double price);
    // A transfer the chain's warehouse sends to a shop, waiting for its
    // confirmation; answers its id, or 0 when a line is refused (then
    // nothing of it is written).
    static int AddWarehouseTransfer(ServerStore &store, const QString &shop, const QString &billCode, int itemId,
                                    double amount, double money);
    // A bill's state (-1 when there is none) and how many bills have the code.
    static int BillStatus(ServerStore &store, const QString &billCode);
    static int BillCount(ServerStore &store, const QString &billCode);
};

} // namespace quellix
