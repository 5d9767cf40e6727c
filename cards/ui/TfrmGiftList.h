#pragma once

#include "cards/GiftCatalogue.h"
#include "core/widgets/TfListFormBase.h"

#include <functional>

class QTableWidget;
class QWidget;

namespace quellix {

// "礼品管理": the gifts on offer, with their points price and stock; the
// shop adds, changes and deletes them here, and the exchange picks one.
class TfrmGiftList : public TfListFormBase
{
    Q_OBJECT
public:
    enum Mode { Manage = 0, Pick = 1 };
    TfrmGiftList(GiftCatalogue &catalogue, int mode, QWidget *parent = nullptr);

    // The chosen gift's id, or 0.
    static int SelectGift(GiftCatalogue &catalogue, int mode, QWidget *parent = nullptr);

    void LoadList(int goToId = 0);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    int CurrentID() const;
    QTableWidget *Grid() const { return m_grid; }
    QWidget *ToolBar() const;

    // The gift editor; tests answer for it.
    std::function<int(int giftId)> EditGift;

protected:
    // A refusal is shown in the list's own words.
    void runGuarded(const std::function<void()> &work) override;

private:
    void gridActivated();

    GiftCatalogue &m_catalogue;
    int m_mode;
    QList<GiftCatalogue::Gift> m_gifts;
    QTableWidget *m_grid = nullptr;
};

} // namespace quellix
