#pragma once

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;

namespace quellix {

class CommissionStores;

// What the turnover-commission editors share: the rule stores they open,
// the check box that takes a job's change to its employees, the read-only
// switch, the grouping of categories, and the way a typed value is stored
// and the grid redrawn. An editor differs only in its grid and in the
// switches it is opened with (designated customers apart, card bills apart).
class TurnoverGainEditor : public QDialog
{
    Q_OBJECT
public:
    ~TurnoverGainEditor() override;

    // Loads the editor and shows it modally; the sync flag goes into its
    // check box and comes back from it.
    void Run(bool &syncToEmployees, bool readOnly);

    virtual void Load() = 0;
    void SetReadOnly(bool readOnly);
    // "设置业绩类别": the statistics categories and their item categories;
    // the editor loads again when they were saved.
    void BitBtn1Click();

    QCheckBox *chkSync = nullptr;

    // Inherited values show in this grey.
    static inline const QColor InheritedGrey{170, 170, 170};

protected:
    TurnoverGainEditor(CommissionStores &stores, bool distSpecify, bool distBillKind, QWidget *parent);

    // "“工种”提成参数改变后…": the caption of the sync box.
    static QString SyncCaption();
    // The line under the grid that explains grey values.
    QWidget *inheritedLegend();
    // Shows the new read-only state on the buttons and the grid.
    virtual void applyReadOnly() = 0;
    // A handler that runs only while the editor is not filling its boxes,
    // bringing a failure to the user.
    std::function<void()> guarded(std::function<void()> body);
    // Stores a typed cell: empty clears, anything else must be a number.
    // The grid is redrawn either way; a refused value is shown after it.
    void storeEntry(const QString &text, const std::function<void(std::optional<double>)> &store,
                    const std::function<void()> &redraw);

    CommissionStores &m_stores;
    const bool m_distSpecify;
    const bool m_distBillKind;
    bool m_filling = false;
    bool m_readOnly = false;
};

} // namespace quellix
