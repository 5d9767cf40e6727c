#pragma once

#include <QObject>
#include <QPointer>

class QTableView;

namespace quellix {

// Keeps the leading columns of a grid (a row's code and name) in view while
// the others scroll under them: a second view over the same model and
// selection, laid over the grid's left edge and scrolled down with it. Any
// table view or table widget can carry one; a sheet grid keeps its own.
class FrozenColumns : public QObject
{
    Q_OBJECT
public:
    // The first `count` columns of `grid` stay in view (0: none).
    static FrozenColumns *Attach(QTableView *grid, int count);

    explicit FrozenColumns(QTableView *grid);
    FrozenColumns(const FrozenColumns &) = delete;
    FrozenColumns &operator=(const FrozenColumns &) = delete;

    void SetCount(int count);
    int Count() const { return m_count; }
    // The view over the frozen columns (none while nothing is frozen).
    QTableView *View() const { return m_count > 0 ? m_view : nullptr; }
    // The frozen view's columns, sizes and place follow the grid's.
    void Follow();
    void Place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeView();
    void followLater();
    bool alive() const;

    QTableView *m_grid;
    QTableView *m_view = nullptr;
    // The grid and the frozen view seen as plain objects: while the grid is
    // destroyed its headers and scroll bars still signal, when neither is a
    // table view any more.
    QObject *m_gridObject;
    QPointer<QObject> m_viewObject;
    int m_count = 0;
    bool m_followQueued = false;
    // The grid's horizontal scroll when a frozen cell was pressed: picking
    // a code must not bring back the columns scrolled away.
    int m_scrollAtPress = -1;
};

} // namespace quellix
