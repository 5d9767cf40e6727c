// Confirms one transfer bill at a shop and kills itself (SIGKILL, nothing
// cleaned up) at the step named, as a power cut or a killed program would:
//   stock_transfer_confirm_helper <database> <account> <password> <server url> <bill id> <step>
// step: "booked" inside the write of the allot-in bill and its journal row,
// "sending" after that write and before the server is asked, "answered"
// after the server confirmed and before the journal row is dropped, "none".
#include "tests/stock_transfers/TransferShop.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace quellix;
using namespace quellix::test;

namespace {

QByteArray g_step;

void killAt(const char *step)
{
    if (g_step == step)
        ::kill(::getpid(), SIGKILL);
}

// The stock bills as the shop books them, with a kill after the booking.
struct KillingStock : IAllotStock
{
    explicit KillingStock(IAllotStock &inner) : inner(inner) {}
    bool BookAllotIn(const QString &c, const QString &a, bool p, const QList<AllotStockLine> &l, const QString &r) override
    {
        const bool booked = inner.BookAllotIn(c, a, p, l, r);
        killAt("booked");
        return booked;
    }
    bool BookAllotOut(const QString &c, const QString &a, bool p, const QList<AllotStockLine> &l, const QString &r) override
    {
        return inner.BookAllotOut(c, a, p, l, r);
    }
    bool RevokeAllotIn(const QString &c) override { return inner.RevokeAllotIn(c); }
    bool RevokeAllotOut(const QString &c) override { return inner.RevokeAllotOut(c); }
    bool RevokeAllotInBill(int id) override { return inner.RevokeAllotInBill(id); }
    void RekeyAllotOut(const QString &f, const QString &t) override { inner.RekeyAllotOut(f, t); }
    IAllotStock &inner;
};

struct KillingCall : ITransferCall
{
    explicit KillingCall(ITransferCall &inner) : inner(inner) {}
    QDomDocument Call(const QString &verb, const QString &params, const TransferWait &wait) override
    {
        const bool confirm = verb == QLatin1String("Store_ProductAllotShopConfirm");
        if (confirm)
            killAt("sending");
        QDomDocument reply = inner.Call(verb, params, wait);
        if (confirm)
            killAt("answered");
        return reply;
    }
    ITransferCall &inner;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: stock_transfer_confirm_helper <database> <account> <password> <server url> <bill id> <step>");
        return 0;
    }
    if (argc != 7) {
        std::fputs("usage: stock_transfer_confirm_helper <database> <account> <password> <server url> <bill id> <step>\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    g_step = argv[6];
    TransferShop shop(QString::fromLocal8Bit(argv[1]), QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]),
                      QString::fromUtf8(argv[4]), QStringLiteral("confirm-helper"));
    KillingStock stock(*shop.stock);
    KillingCall call(*shop.call);
    TransferBills bills(shop.db, *shop.dao, call, stock, [&shop] { return shop.common.now; });
    const AllotBill bill = bills.LoadBill(QByteArray(argv[5]).toInt());
    const bool done = bills.Confirm(bill, bill.lines, false) == TransferBills::Outcome::Done;
    std::printf(done ? "confirmed\n" : "not booked\n");
    return done ? 0 : 1;
}
