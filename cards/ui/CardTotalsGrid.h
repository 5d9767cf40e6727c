#pragma once

#include <QList>
#include <QString>
#include <QTableWidget>
#include <QVariant>

#include <functional>

class QDialog;
class QDomDocument;
class QHBoxLayout;

namespace quellix {

class MemTable;

// A read-only grid of card totals filled from a table, with an optional
// footer line of sums under the columns that add up.
class CardTotalsGrid : public QTableWidget
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;       // empty: the row number
        QString title;
        std::function<QString(const QVariant &)> show;   // none: the value as text
        std::function<QString(double)> sum;             // none: no sum under it
        bool hidden = false;
    };

    explicit CardTotalsGrid(QWidget *parent = nullptr);

    void SetColumns(const QList<Column> &columns, int footerCaptionColumn = -1);
    // Shows the table's rows (those its filter passes), with the footer
    // line when asked.
    void Fill(MemTable &table, bool footer);
    void Clear();
    int DataRowCount() const { return m_dataRows; }
    bool HasFooter() const { return m_footer; }
    QString FooterText(int column) const;
    QString CellText(int row, int column) const;

    // Reopens `rows` with the records of the reply's RecordSet (reply names
    // mapped as "reply=field").
    static void LoadReplyRows(const QDomDocument &reply, MemTable &rows, const QStringList &fieldMap = {});
    // The totals' bottom line: "关闭" at the right, closing the dialog.
    static QHBoxLayout *CloseButtonRow(QDialog *dialog);

private:
    QList<Column> m_columns;
    int m_captionColumn = -1;
    int m_dataRows = 0;
    bool m_footer = false;
};

} // namespace quellix
