#pragma once

#include <QDialog>

class QLabel;

namespace quellix {

// The small box that tells the operator to take a freshly made card out;
// only taking the card out closes it.
class Tfm_ICCardMakeResult : public QDialog
{
    Q_OBJECT

public:
    explicit Tfm_ICCardMakeResult(QWidget *parent = nullptr);

    // Shows "制卡成功，请拔卡" modally until CloseByCardOut.
    void ShowMade();
    void CloseByCardOut();
    bool Showing() const { return m_showing; }

    QLabel *Panel_Info = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_closedByCardOut = false;
    bool m_showing = false;
};

} // namespace quellix
