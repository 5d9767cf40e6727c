#pragma once

namespace quellix {

class DbConnection;
class MemTable;

// The voided bills with when and by whom they were voided: sale bills and
// card deposit bills, newest void first. A bill voided before the history
// was kept still lists, with its own record of the voiding person.
class BillRevokeHistory
{
public:
    explicit BillRevokeHistory(DbConnection &db);

    // Columns 账单号, 会员卡号, 会员姓名, 结算时间, 单日期, 附加号, 作废时间,
    // 作废操作员, 开单时间.
    void LoadSaleBills(MemTable &rows);
    // Columns 单号, 会员卡号, 会员姓名, 开单时间, 单日期, 作废时间, 作废操作员.
    void LoadDepositBills(MemTable &rows);

private:
    DbConnection &m_db;
};

} // namespace quellix
