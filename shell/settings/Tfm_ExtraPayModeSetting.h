#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTableWidget;

namespace quellix {

class Tdm_Common;
class RuntimeParamServices;

// "定制扩展的支付方式": for each named extra pay mode (codes 21-30), whether
// it is offered, what it may pay for, whether it settles before discount and
// counts as income, and the order of the modes. It edits a copy of the
// common module's set; the pay modes are read only at start, so a saved
// change ends the program.
class Tfm_ExtraPayModeSetting : public QDialog
{
public:
    struct Mode
    {
        int payMode = 0;
        QString name;
        bool show = false, canSale = true, canFund = true, canBack = true, beforeDiscountPay = false, isIncome = false;
        int index = 0;
    };

    Tfm_ExtraPayModeSetting(Tdm_Common &common, QWidget *parent = nullptr);

    // Opens the dialog; after it closes with changes, asks, saves and ends
    // the program through `services.CloseMainWindow`.
    static void ShowExtraPayModeSetting(Tdm_Common &common, RuntimeParamServices &services, QWidget *parent = nullptr);

    const QList<Mode> &Modes() const { return m_modes; }
    bool Modified() const { return m_modified; }
    bool SaveRequested() const { return m_saveRequested; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *Btn_Save = nullptr;
    QPushButton *Btn_OrderUp = nullptr;
    QPushButton *Btn_OrderDown = nullptr;

    void Btn_OrderUpClick() { move(-1); }
    void Btn_OrderDownClick() { move(1); }
    // Writes the edited set through the common module (one transaction).
    void SaveModes();

protected:
    void done(int result) override;

private:
    void move(int step);
    void fillGrid();
    void refreshButtons();
    void cellChanged(int row, int column);

    Tdm_Common &m_common;
    QList<Mode> m_modes;
    QTableWidget *m_grid = nullptr;
    bool m_modified = false;
    bool m_saveRequested = false;
    bool m_filling = false;
};

} // namespace quellix
