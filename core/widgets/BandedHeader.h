#pragma once

#include <QHeaderView>

namespace quellix {

// Titles over one or more levels (a wage sheet's, a roster's class columns):
// a title written "band|title" shows its band above its own title, and
// neighbouring columns of the same band share one band cell, whose text is
// centred over them all rather than cut to each narrow column. A title wider
// than its place ends in "…" and shows whole as the column's tip.
class BandedHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit BandedHeader(QWidget *parent = nullptr);

    // The levels of a title, top band first.
    static QStringList Levels(const QString &title);
    // The text the header keeps for a title: its levels one per line.
    static QString HeaderText(const QString &title);

    // A column's own title as it is painted: whole, or cut with "…" when
    // its column is narrower.
    QString ShownTitle(int logicalIndex) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    QStringList levelsOf(int logicalIndex) const;
    // Whether two columns show the same bands down to `level`.
    bool sameBand(int a, int b, int level) const;
    // A text as it fits a header cell `width` wide.
    QString fitted(const QString &text, int width) const;
};

} // namespace quellix
