#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace quellix {

struct ItemsServices;
class PriceSyncStore;

// The four exchanges of the shop's prices with the server: queue every
// local price for upload, take in the shop's own or the head shop's prices,
// and delete the shop's prices on the server. It also carries the switch
// that sends each price change to the server.
class Tfm_PriceCategorySyncServer : public QDialog
{
    Q_OBJECT

public:
    // Shows the dialog with the auto-upload switch from the flag and hands
    // its state back in the flag.
    static void ShowSync(const ItemsServices &services, bool &autoUpload, QWidget *parent);

    Tfm_PriceCategorySyncServer(const ItemsServices &services, QWidget *parent);
    ~Tfm_PriceCategorySyncServer() override;

    void QueueAllPrices();
    void DownloadPrices(bool fromHeadShop);
    void DeleteServerPrices();

    QCheckBox *CheckBox_AutoUpload;
    QComboBox *ComboBox_OwnCate;
    QComboBox *ComboBox_HeadCate;
    QPushButton *Button_Upload;
    QPushButton *Button_DownloadOwn;
    QPushButton *Button_DownloadHead;
    QPushButton *Button_Delete;

private:
    const ItemsServices &m_services;
    std::unique_ptr<PriceSyncStore> m_store;
};

} // namespace quellix
