#pragma once
// The system's zip library, for the support bundle. Only the bundle needs it, and it brings a
// large cryptography library with it: where the system allows, it is loaded when the first bundle
// is written, not with the program.

#include <QString>

#include <zip.h>

struct ZipLib
{
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_set) error_set;
    decltype(&::zip_error_code_zip) error_code_zip;
    decltype(&::zip_get_error) get_error;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_source_keep) source_keep;
    decltype(&::zip_source_open) source_open;
    decltype(&::zip_source_read) source_read;
    decltype(&::zip_source_close) source_close;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
};

// The library's functions; nullptr, with the reason in why, when the library cannot be had.
const ZipLib* LoadZipLib(QString& why);
