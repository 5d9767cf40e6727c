#pragma once

namespace quellix {

class MemTable;

// Stands in for the stock module's list of products below their lower
// limit until that module exists: asking for it raises "功能尚未提供".
class LowStockProductsPending
{
public:
    LowStockProductsPending() = delete;
    static void Load(MemTable &products);
};

} // namespace quellix
