#pragma once

namespace quellix {

class DbConnection;
class TdmSystemWin;

// What this folder's forms use, handed in by start-up.
struct SaleServices
{
    DbConnection *db = nullptr;
};

// The openers of the cashier's function numbers that have a form: hand tags
// and work roles (214) and the void history (616).
class SaleForms
{
public:
    SaleForms() = delete;
    static void Register(TdmSystemWin &systemWin, const SaleServices &services);
};

} // namespace quellix
