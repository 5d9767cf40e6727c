#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace quellix {

struct ItemsServices;
class ItemSyncStore;

// The exchanges of the shop's items with the server: upload them all,
// delete them on the server, take back the shop's own copy or the head
// shop's items, compare with the server, and move the counted items of
// package cards the shop cannot use onto its own items.
class Tfm_ItemDataSync : public QDialog
{
    Q_OBJECT

public:
    static void ShowItemDataSync(const ItemsServices &services, QWidget *parent);

    Tfm_ItemDataSync(const ItemsServices &services, QWidget *parent);
    ~Tfm_ItemDataSync() override;

    void UploadAllItems();
    void DeleteNonRefItems();
    void DeleteServerOnlyItems();
    void DownloadItems(bool headShop);
    void CompareItems();
    void RepairCardTimeItems();

    // 1)
    QCheckBox *CheckBox_Asynchronous;
    QCheckBox *CheckBox_SkipStopped;
    QPushButton *Button_UploadAll;
    // 2)
    QPushButton *Button_DeleteNonRef;
    QPushButton *Button_DeleteServerOnly;
    // 3)
    QCheckBox *CheckBox_OwnInsertOnly;
    QPushButton *Button_DownloadOwn;
    // 4)
    QRadioButton *Radio_HeadAll;
    QRadioButton *Radio_HeadCommonOnly;
    QCheckBox *CheckBox_HeadInsertOnly;
    QCheckBox *CheckBox_MatchByName;
    QCheckBox *CheckBox_OverwritePrice;
    QCheckBox *CheckBox_OverwriteBarCode;
    QCheckBox *CheckBox_OverwriteCost;
    QPushButton *Button_DownloadHead;
    // 5)
    QPushButton *Button_Compare;
    // 6)
    QPushButton *Button_RepairTimeItems;

private:
    void log(const QString &text, int level) const;

    const ItemsServices &m_services;
    std::unique_ptr<ItemSyncStore> m_store;
};

} // namespace quellix
