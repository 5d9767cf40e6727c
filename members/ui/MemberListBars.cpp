/*
 * Builds the bars that list windows share: command buttons, a look-up frame with its find button,
 * and a pager. Every button press, and Enter in the look-up frame, goes through the caller's
 * runner instead of calling the command directly, so each list handles failures its own way.
 */
#include "MemberListBars.h"

#include "MemberLogPager.h"
#include "TFram_FindByLookUp.h"
#include "core/data/MemTable.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quellix::MemberListBars {

void AddButtons(QWidget *bar, QBoxLayout *row, const QList<Command> &commands, const Runner &run)
{
    for (const auto &[name, caption, command] : commands) {
        auto *b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // The init capture copies the command out of the structured binding, so it outlives the
        // loop. With `bar` as context, the connection ends when the bar is destroyed.
        QObject::connect(b, &QPushButton::clicked, bar, [run, command = command] { run(command); });
        row->addWidget(b);
    }
}

QHBoxLayout *FindBar(QWidget *owner, int kind, const std::function<void()> &find, const Runner &run,
                     TFram_FindByLookUp *&lookUp)
{
    lookUp = new TFram_FindByLookUp(owner);
    lookUp->SetFields();
    lookUp->Init(kind);
    lookUp->OnFind = [run, find] { run(find); };
    auto *button = new QPushButton(QStringLiteral("查询(&Q)"), owner);
    button->setObjectName(QStringLiteral("btnFind"));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, owner, [run, find] { run(find); });
    auto *bar = new QHBoxLayout;
    bar->addWidget(lookUp);
    bar->addWidget(button);
    bar->addStretch();
    return bar;
}

MemberLogPager *ListPager(QWidget *owner, const std::function<int()> &count, MemTable &table,
                          const std::function<void()> &refresh, const std::function<void(int page)> &loadPage,
                          int pageSize)
{
    // `table` is held by reference and must outlive the pager. The pager hands over a first row,
    // which is turned back into a page number: with 15 rows a page, first row 30 gives 30 / 15 + 1
    // = 3.
    return new MemberLogPager(
        [count, &table, refresh] {
            const int total = count();
            if (total <= 0) {
                table.cancel();
                table.emptyTable();
                refresh();
            }
            return total;
        },
        [loadPage, pageSize](int firstRow, int) { loadPage(firstRow / pageSize + 1); }, owner, pageSize);
}

} // namespace quellix::MemberListBars
