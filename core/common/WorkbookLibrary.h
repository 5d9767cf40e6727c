#pragma once

#include <xlsxwriter.h>

namespace quellix {

// The workbook writer's functions the grid export uses, opened at the first
// export to a workbook (see LoadedLibrary.h).
struct WorkbookLibrary
{
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::lxw_strerror) lxw_strerror;
};

// Opened at the first call, from any thread; raises an Exception when the
// library cannot be opened.
const WorkbookLibrary &Workbook();
// The library's name as the loader finds it ("libxlsxwriter.so.4").
const char *WorkbookLibraryName();

} // namespace quellix
