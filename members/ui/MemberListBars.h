#pragma once

#include <QList>

#include <functional>
#include <tuple>

class QBoxLayout;
class QHBoxLayout;
class QWidget;

namespace quellix {

class MemTable;
class MemberLogPager;
class TFram_FindByLookUp;

// The bars the customer, card and gift lists build alike: a row of command
// buttons, the look-up frame with its find button, and the pager that empties
// the list when nothing matches.
namespace MemberListBars {

// A button's object name, its caption (UTF-8) and what it does.
using Command = std::tuple<const char *, const char *, std::function<void()>>;
// How a list runs a command: its own way of showing what went wrong.
using Runner = std::function<void(const std::function<void()> &)>;

// One button a command in `row`, owned by `bar`; a press hands the command to `run`.
void AddButtons(QWidget *bar, QBoxLayout *row, const QList<Command> &commands, const Runner &run);

// The look-up frame of `kind` beside a "查询(&Q)" button, both running
// `find` through `run`; the frame comes back through `lookUp`.
QHBoxLayout *FindBar(QWidget *owner, int kind, const std::function<void()> &find, const Runner &run,
                     TFram_FindByLookUp *&lookUp);

// A pager over `count` matching rows; with none, `table` is emptied and the
// list refreshed. A page is loaded by its number, counted from 1.
MemberLogPager *ListPager(QWidget *owner, const std::function<int()> &count, MemTable &table,
                          const std::function<void()> &refresh, const std::function<void(int page)> &loadPage,
                          int pageSize);

} // namespace MemberListBars

} // namespace quellix
