#include "SaleSettlement.h"

#include "core/tools/Exceptions.h"

namespace quellix {

SaleSettlement::SaleSettlement(Context context) : m_ctx(std::move(context)) {}

bool SaleSettlement::SettleCore(const BillRef &, const ApplyPayments &)
{
    throw NotYetProvided();
}

void SaleSettlement::RebuildItemPayShares(int)
{
    throw NotYetProvided();
}

void SaleSettlement::FundPackages(int)
{
    throw NotYetProvided();
}

void SaleSettlement::QueueRecalc(int)
{
    throw NotYetProvided();
}

void SaleSettlement::VoidBill(const BillRef &, const ApplyPayments &)
{
    throw NotYetProvided();
}

QStringList SaleSettlement::RepairInterrupted()
{
    return {};
}

void SaleSettlement::JournalBookings(BillMultiPay &) {}

QStringList SaleSettlement::TakeWarnings()
{
    return {};
}

} // namespace quellix
