#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

class QPushButton;
class QTabBar;
class QTableWidget;

namespace quellix {

class SaleStatusSheet;

// Which main lines of the business status the receipt print leaves out
// ("经营状况的打印范围设定"), one tab per grid.
class Tfm_SaleStatusPrintRangeSetting : public QDialog
{
    Q_OBJECT

public:
    struct MainLine
    {
        int grid = 0;   // 1 ... 4
        int code = 0;
        QString name;
    };

    Tfm_SaleStatusPrintRangeSetting(SaleStatusSheet &sheet, const QList<MainLine> &lines, QWidget *parent = nullptr);
    static void Execute(SaleStatusSheet &sheet, const QList<MainLine> &lines, QWidget *parent = nullptr);

    void ShowGrid(int grid);
    // Ticks or clears "可否打印" of a line of the grid shown.
    void SetPrintable(int row, bool printable);
    // "确定保存".
    void SaveClick();

    QTabBar *Tabs = nullptr;
    QTableWidget *Grid = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    SaleStatusSheet &m_sheet;
    QList<MainLine> m_lines;
    QSet<int> m_unprinted;
    QList<int> m_shown;   // indexes into m_lines of the rows shown
    bool m_changed = false;
    bool m_filling = false;
};

} // namespace quellix
