#pragma once

class QWidget;

namespace quellix {

struct ItemsServices;

// Holds the place of the price synchronisation dialog until it is built:
// it raises "功能尚未提供".
class PriceSyncPending
{
public:
    PriceSyncPending() = delete;
    static void Show(const ItemsServices &services, bool &autoUpload, QWidget *parent);
};

} // namespace quellix
