/*
 * Loads libcurl on first use and keeps its entry points in one process-wide CurlLibrary, so the
 * rest of the layer calls curl through function pointers instead of linking to it. Curl() does the
 * loading once and caches failure as well as success. NewCurlTransfer goes through Curl() and
 * turns a missing library or a missing handle into an error text prefixed by the caller's `what`.
 */
#include "platform/os/curl_library.h"

#include <dlfcn.h>

namespace xb::os {
namespace {

// Casts the dlsym result to the pointer type behind `fn`; false when the symbol is absent.
template <typename Fn>
bool ResolveCurlSymbol(void* handle, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(dlsym(handle, name));
  return *fn != nullptr;
}

}  // namespace

const CurlLibrary& Curl() {
  // A function-local static is initialized once even with concurrent callers, and a failed load is
  // cached too, so later calls never retry it.
  static const CurlLibrary library = [] {
    constexpr const char* kName = "libcurl.so.4";
    CurlLibrary l;
    l.handle = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
    // The && chain stops at the first missing symbol, so dlerror reports that symbol or the dlopen
    // failure.
    const bool ok = l.handle != nullptr &&
                    ResolveCurlSymbol(l.handle, "curl_global_init", &l.global_init) &&
                    ResolveCurlSymbol(l.handle, "curl_easy_init", &l.easy_init) &&
                    ResolveCurlSymbol(l.handle, "curl_easy_setopt", &l.easy_setopt) &&
                    ResolveCurlSymbol(l.handle, "curl_easy_perform", &l.easy_perform) &&
                    ResolveCurlSymbol(l.handle, "curl_easy_getinfo", &l.easy_getinfo) &&
                    ResolveCurlSymbol(l.handle, "curl_easy_strerror", &l.easy_strerror) &&
                    ResolveCurlSymbol(l.handle, "curl_easy_cleanup", &l.easy_cleanup) &&
                    ResolveCurlSymbol(l.handle, "curl_slist_append", &l.slist_append) &&
                    ResolveCurlSymbol(l.handle, "curl_slist_free_all", &l.slist_free_all);
    if (!ok) {
      const char* why = dlerror();
      l.error = std::string(kName) + " cannot be loaded";
      if (why != nullptr) l.error += std::string(": ") + why;
      if (l.handle != nullptr) dlclose(l.handle);
      l.handle = nullptr;
      return l;
    }
    // Runs only after every symbol resolved, and only once.
    l.global_init(CURL_GLOBAL_DEFAULT);
    return l;
  }();
  return library;
}

CURL* NewCurlTransfer(std::string_view what, std::string* error) {
  const CurlLibrary& lib = Curl();
  if (lib.handle == nullptr) {
    *error = std::string(what) + ": " + lib.error;
    return nullptr;
  }
  CURL* curl = lib.easy_init();
  if (curl == nullptr) *error = std::string(what) + ": no transfer handle";
  return curl;
}

}  // namespace xb::os
