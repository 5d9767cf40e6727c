/*
 * Holds the grid set-up and typed-cell handling that the commission editors share. A typed cell
 * goes through StoreTyped, whose store function can use TypedNumber to read the text; a refusal
 * raised there comes back to StoreTyped, which restores the grid and shows the message.
 */
#include "EditorGridParts.h"

#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

namespace quellix {

// This sets the triggers of the whole grid; cells whose items lack ItemIsEditable, such as the
// code and name cells of BandEditorParts::FillCategoryRows, stay locked either way.
void EditorGridParts::SetValuesEditable(QTableWidget *grid, bool readOnly)
{
    grid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed);
}

QTableWidget *EditorGridParts::MakePickGrid(int columns, int minimumWidth, QWidget *parent)
{
    auto *grid = new QTableWidget(0, columns, parent);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumWidth(minimumWidth);
    return grid;
}

EditorGridParts::JobFilter EditorGridParts::MakeJobFilter(QWidget *parent)
{
    JobFilter filter;
    filter.box = new QGroupBox(QStringLiteral("工种过滤"), parent);
    filter.jobs = new QComboBox(filter.box);
    auto *layout = new QHBoxLayout(filter.box);
    layout->addWidget(filter.jobs);
    return filter;
}

void EditorGridParts::StoreTyped(QWidget *owner, const std::function<void()> &store,
                                 const std::function<void()> &redraw)
{
    try {
        store();
    } catch (const Exception &e) {
        // Redrawn before the message, so the refused text is already gone while the message is
        // shown. Only Exception is handled; other types pass through without a redraw.
        redraw();
        MessageService::error(e.message(), QString(), owner);
        return;
    }
    redraw();
}

// Spaces around the text are ignored: " 12.5 " gives 12.5, spaces alone give no value, and "abc"
// raises Exception with the refusal text.
std::optional<double> EditorGridParts::TypedNumber(const QString &text, const QString &refusal)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The library's own text names the conversion in English; the person
    // sees the editor's words.
    try {
        return StrToFloat(trimmed);
    } catch (const EConvertError &) {
        throw Exception(refusal);
    }
}

} // namespace quellix
