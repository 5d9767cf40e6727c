#pragma once

#include <zip.h>

namespace quellix {

// The zip library's functions the program uses, opened at the first backup
// or upgrade package (see LoadedLibrary.h).
struct ZipLibrary
{
    decltype(&::zip_open) zip_open;
    decltype(&::zip_close) zip_close;
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_strerror) zip_strerror;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code;
    decltype(&::zip_error_strerror) zip_error_strerror;
    decltype(&::zip_error_fini) zip_error_fini;
    decltype(&::zip_fopen) zip_fopen;
    decltype(&::zip_fread) zip_fread;
    decltype(&::zip_fclose) zip_fclose;
    decltype(&::zip_name_locate) zip_name_locate;
    decltype(&::zip_file_get_external_attributes) zip_file_get_external_attributes;
    decltype(&::zip_get_num_entries) zip_get_num_entries;
    decltype(&::zip_get_name) zip_get_name;
    decltype(&::zip_source_file) zip_source_file;
    decltype(&::zip_source_free) zip_source_free;
    decltype(&::zip_file_add) zip_file_add;
    decltype(&::zip_register_progress_callback_with_state) zip_register_progress_callback_with_state;
};

// Opened at the first call, from any thread; raises an Exception when the
// library cannot be opened.
const ZipLibrary &Zip();
// The library's name as the loader finds it ("libzip.so.4").
const char *ZipLibraryName();

} // namespace quellix
