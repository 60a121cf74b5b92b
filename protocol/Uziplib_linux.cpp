/*
 * Loads libzip at run time with dlopen and resolves each function ZipLib holds. The load happens
 * once per process. A failure's reason is kept and handed back on every later call.
 */
#include "protocol/Uziplib.h"

#include <dlfcn.h>

#include <mutex>

namespace {

struct Loaded
{
    ZipLib lib{};
    QString why;
    bool ok = false;
};

template <class Fn>
bool resolve(void* handle, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    return fn != nullptr;
}

Loaded load()
{
    Loaded loaded;
    void* handle = nullptr;
    // The names the library has had since its interface last changed incompatibly.
    for (const char* name : {"libzip.so.5", "libzip.so.4"}) {
        // RTLD_NOW binds everything at load, and RTLD_LOCAL keeps the library's symbols out of the
        // global namespace.
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle)
            break;
    }
    if (!handle) {
        loaded.why = QStringLiteral("the zip library (libzip) cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    ZipLib& z = loaded.lib;
    // The && chain stops at the first missing name, so later members stay null. ok stays false, so
    // none of them is ever handed out.
    const bool all = resolve(handle, "zip_error_init", z.error_init) && resolve(handle, "zip_error_fini", z.error_fini)
        && resolve(handle, "zip_error_strerror", z.error_strerror) && resolve(handle, "zip_error_set", z.error_set)
        && resolve(handle, "zip_error_code_zip", z.error_code_zip) && resolve(handle, "zip_get_error", z.get_error)
        && resolve(handle, "zip_source_buffer_create", z.source_buffer_create) && resolve(handle, "zip_source_buffer", z.source_buffer)
        && resolve(handle, "zip_source_free", z.source_free) && resolve(handle, "zip_source_keep", z.source_keep)
        && resolve(handle, "zip_source_open", z.source_open) && resolve(handle, "zip_source_read", z.source_read)
        && resolve(handle, "zip_source_close", z.source_close) && resolve(handle, "zip_open_from_source", z.open_from_source)
        && resolve(handle, "zip_file_add", z.file_add) && resolve(handle, "zip_close", z.close)
        && resolve(handle, "zip_discard", z.discard);
    if (!all) {
        // A library too old for what the bundle uses; it stays loaded, as a loaded library may be.
        loaded.why = QStringLiteral("the zip library (libzip) lacks a function the support bundle needs");
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const ZipLib* LoadZipLib(QString& why)
{
    static std::once_flag once;
    static Loaded loaded;
    // call_once runs load exactly once, even with concurrent callers, and a failed load is never
    // retried.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok) {
        why = loaded.why;
        return nullptr;
    }
    // The table is static, so the pointer stays valid for the rest of the process.
    return &loaded.lib;
}
