#pragma once

class QComboBox;
class QGroupBox;
class QTableWidget;
class QWidget;

namespace quellix {

// The grid pieces every commission editor builds the same way: the value
// grid that locks when the editor is read-only, and the pick list of jobs or
// employees with its job filter.
class EditorGridParts
{
public:
    EditorGridParts() = delete;

    // Typing starts an edit unless the editor is read-only.
    static void SetValuesEditable(QTableWidget *grid, bool readOnly);
    // A read-only list of whole rows with one chosen at a time.
    static QTableWidget *MakePickGrid(int columns, int minimumWidth, QWidget *parent);
    // "工种过滤" with its job box, shown on the employee page.
    struct JobFilter
    {
        QGroupBox *box = nullptr;
        QComboBox *jobs = nullptr;
    };
    static JobFilter MakeJobFilter(QWidget *parent);
};

} // namespace quellix
