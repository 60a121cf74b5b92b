#include "protocol/Uziplib.h"

// The zip library is linked with the program here; its DLL is loaded only when first called.
const ZipLib* LoadZipLib(QString& why)
{
    Q_UNUSED(why);
    static const ZipLib lib{
        &::zip_error_init,       &::zip_error_fini,   &::zip_error_strerror, &::zip_error_set,        &::zip_error_code_zip,
        &::zip_get_error,        &::zip_source_buffer_create, &::zip_source_buffer, &::zip_source_free, &::zip_source_keep,
        &::zip_source_open,      &::zip_source_read,  &::zip_source_close,   &::zip_open_from_source, &::zip_file_add,
        &::zip_close,            &::zip_discard,
    };
    return &lib;
}
