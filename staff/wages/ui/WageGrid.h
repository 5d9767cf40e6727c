#pragma once

#include <QHeaderView>
#include <QTableWidget>

namespace quellix {

// The titles of the wage sheet over one or more levels: a title written
// "band|title" shows its band above its own title, and neighbouring columns
// of the same band share one band cell.
class WageGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit WageGridHeader(QWidget *parent = nullptr);

    // The levels of a title, top band first.
    static QStringList Levels(const QString &title);
    // The text the header keeps for a title: its levels one per line.
    static QString HeaderText(const QString &title);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QStringList levelsOf(int logicalIndex) const;
    // Whether two columns show the same bands down to `level`.
    bool sameBand(int a, int b, int level) const;
};

// The wage sheet's grid: the titles above, Enter moving on like Tab (in a
// cell being edited too), and the columns fitted by a double click on a
// title border.
class WageGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit WageGrid(QWidget *parent = nullptr);

    // Sets the titles ("band|title" for a banded one).
    void SetTitles(const QStringList &titles);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace quellix
