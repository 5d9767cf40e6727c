/*
 * Fills two tables of function pointers, one for the zip library and one for the workbook writer,
 * each on the first call of its accessor. That call opens the library by its soname and looks the
 * functions up one by one; later calls return the same table. Nothing here closes the libraries,
 * so the pointers stay valid while the program runs.
 */
#include "LoadedLibrary.h"
#include "WorkbookLibrary.h"
#include "ZipLibrary.h"

namespace quellix {

// One name serves twice: zip_open picks the member z.zip_open, whose type the pointer is cast to,
// and as the string "zip_open" it is the symbol looked up.
#define QUELLIX_BIND(table, library, soname, name) BindLoadedFunction(table.name, library, soname, #name)

const char *ZipLibraryName() { return QUELLIX_LIBZIP_SONAME; }
const char *WorkbookLibraryName() { return QUELLIX_XLSXWRITER_SONAME; }

const ZipLibrary &Zip()
{
    // The static is set up once even when threads arrive together; if opening or a lookup raises,
    // it stays unset and the next call starts over.
    static const ZipLibrary zip = [] {
        const char *soname = ZipLibraryName();
        void *library = OpenLoadedLibrary(soname);
        ZipLibrary z{};
        QUELLIX_BIND(z, library, soname, zip_open);
        QUELLIX_BIND(z, library, soname, zip_close);
        QUELLIX_BIND(z, library, soname, zip_discard);
        QUELLIX_BIND(z, library, soname, zip_strerror);
        QUELLIX_BIND(z, library, soname, zip_error_init_with_code);
        QUELLIX_BIND(z, library, soname, zip_error_strerror);
        QUELLIX_BIND(z, library, soname, zip_error_fini);
        QUELLIX_BIND(z, library, soname, zip_fopen);
        QUELLIX_BIND(z, library, soname, zip_fread);
        QUELLIX_BIND(z, library, soname, zip_fclose);
        QUELLIX_BIND(z, library, soname, zip_name_locate);
        QUELLIX_BIND(z, library, soname, zip_file_get_external_attributes);
        QUELLIX_BIND(z, library, soname, zip_get_num_entries);
        QUELLIX_BIND(z, library, soname, zip_get_name);
        QUELLIX_BIND(z, library, soname, zip_source_file);
        QUELLIX_BIND(z, library, soname, zip_source_free);
        QUELLIX_BIND(z, library, soname, zip_file_add);
        QUELLIX_BIND(z, library, soname, zip_register_progress_callback_with_state);
        return z;
    }();
    return zip;
}

const WorkbookLibrary &Workbook()
{
    static const WorkbookLibrary workbook = [] {
        const char *soname = WorkbookLibraryName();
        void *library = OpenLoadedLibrary(soname);
        // The braces clear the table first, so a function declared there but not bound below is
        // null, not garbage.
        WorkbookLibrary w{};
        QUELLIX_BIND(w, library, soname, workbook_new);
        QUELLIX_BIND(w, library, soname, workbook_add_worksheet);
        QUELLIX_BIND(w, library, soname, workbook_add_format);
        QUELLIX_BIND(w, library, soname, workbook_close);
        QUELLIX_BIND(w, library, soname, format_set_bold);
        QUELLIX_BIND(w, library, soname, worksheet_write_string);
        QUELLIX_BIND(w, library, soname, worksheet_write_number);
        QUELLIX_BIND(w, library, soname, worksheet_write_datetime);
        QUELLIX_BIND(w, library, soname, worksheet_set_column);
        QUELLIX_BIND(w, library, soname, format_set_num_format);
        QUELLIX_BIND(w, library, soname, lxw_strerror);
        return w;
    }();
    return workbook;
}

#undef QUELLIX_BIND

} // namespace quellix
