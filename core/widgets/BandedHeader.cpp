/*
 * Paints a column header in stacked levels and cuts titles that do not fit. The model's header
 * text holds one level per line; painting a section splits it, draws each upper level as part of a
 * cell spanning the neighbours with the same bands, and gives the remaining height to the column's
 * own title. The same cutting decides whether a tip is shown. The levels are read from the model
 * each time, so a changed title counts at the next paint.
 */
#include "BandedHeader.h"

#include <QHelpEvent>
#include <algorithm>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace quellix {

BandedHeader::BandedHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QStringList BandedHeader::Levels(const QString &title) { return title.split(QLatin1Char('|')); }

QString BandedHeader::HeaderText(const QString &title) { return Levels(title).join(QLatin1Char('\n')); }

QStringList BandedHeader::levelsOf(int logicalIndex) const
{
    // An empty header text still splits into one empty level, so with a model the list has at
    // least one entry and last() is valid in paintSection.
    return model() ? model()->headerData(logicalIndex, orientation()).toString().split(QLatin1Char('\n'))
                   : QStringList();
}

bool BandedHeader::sameBand(int a, int b, int level) const
{
    const QStringList la = levelsOf(a), lb = levelsOf(b);
    // A column's own title is never a band it shares.
    if (level >= la.size() - 1 || level >= lb.size() - 1)
        return false;
    // The levels above are compared too: "A|x|1" and "B|x|2" both have x at level 1 but do not
    // share it, as A and B differ.
    for (int i = 0; i <= level; ++i)
        if (la[i] != lb[i])
            return false;
    return true;
}

QString BandedHeader::fitted(const QString &text, int width) const
{
    const int room = width - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, room));
}

QString BandedHeader::ShownTitle(int logicalIndex) const
{
    const QStringList levels = levelsOf(logicalIndex);
    return levels.isEmpty() ? QString() : fitted(levels.last(), sectionSize(logicalIndex));
}

bool BandedHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int logical = logicalIndexAt(help->pos());
        const QStringList levels = levelsOf(logical);
        // Compares with the text as painted, so the tip comes up only where the own title was cut;
        // logicalIndexAt gives -1 beside the columns.
        if (logical >= 0 && !levels.isEmpty() && ShownTitle(logical) != levels.last()) {
            QToolTip::showText(help->globalPos(), levels.join(QLatin1Char('|')), viewport());
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

void BandedHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The deepest title of all columns sets the depth, so that sections painted one at a time
    // agree on the line height.
    int depth = 1;
    for (int i = 0; i < count(); ++i)
        depth = std::max(depth, int(levelsOf(i).size()));
    if (depth == 1) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QStringList levels = levelsOf(logicalIndex);
    const int lineHeight = rect.height() / depth;
    auto paintCell = [&](const QRect &cell, const QString &text, bool own) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = cell;
        opt.section = logicalIndex;
        // Cut at its end rather than at both: the start of a title names it.
        opt.text = fitted(text, cell.width());
        opt.textAlignment = Qt::AlignCenter;
        opt.state |= QStyle::State_Enabled;
        if (own && isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
            opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                           : QStyleOptionHeader::SortUp;
        painter->save();
        // Each column paints its share of a band; the text is centred over
        // the whole band, so the shares read as one cell.
        painter->setClipRect(rect.intersected(QRect(rect.left(), cell.top(), rect.width(), cell.height())));
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    };
    const int visual = visualIndex(logicalIndex);
    for (int level = 0; level < levels.size() - 1; ++level) {
        // The band is widened in visual order, since moved columns no longer lie side by side by
        // their logical numbers.
        int first = visual, last = visual;
        while (first > 0 && sameBand(logicalIndex, this->logicalIndex(first - 1), level))
            --first;
        while (last < count() - 1 && sameBand(logicalIndex, this->logicalIndex(last + 1), level))
            ++last;
        const int left = sectionViewportPosition(this->logicalIndex(first));
        const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
        paintCell(QRect(left, rect.top() + level * lineHeight, right - left, lineHeight), levels[level], false);
    }
    // With a height of 60 and depth 3 a line is 20: a title of two levels starts its own cell at
    // 20 and takes the remaining 40. Reaching down to the bottom also uses up what the division
    // left over.
    const int ownTop = rect.top() + (int(levels.size()) - 1) * lineHeight;
    paintCell(QRect(rect.left(), ownTop, rect.width(), rect.bottom() + 1 - ownTop), levels.last(), true);
}

} // namespace quellix
