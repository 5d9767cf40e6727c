#pragma once

#include <QDialog>

class QTableWidget;

namespace quellix {

class MemTable;

// "短信账户日变更明细": the SMS account's top-ups and sendings day by day,
// read only.
class Tfm_SMSAccountDayChangeDetails : public QDialog
{
    Q_OBJECT

public:
    Tfm_SMSAccountDayChangeDetails(const MemTable &details, QWidget *parent = nullptr);

    static void ShowDetails(const MemTable &details, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }

private:
    QTableWidget *m_grid;
};

} // namespace quellix
