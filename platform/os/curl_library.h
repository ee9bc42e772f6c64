// libcurl, loaded at run time the first time a transfer is made (dlopen of "libcurl.so.4"):
// linked in, it and the thirty libraries it brings would be loaded by every program at its start,
// most of which never send a mail or ask the online service. Only the OS layer includes this
// header (its include folder is private to the layer); other layers use mail.h and https.h.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace xb::os {

// The entry points used, resolved once. `handle` is null when the library or one of them could
// not be loaded; `error` then says why. curl_global_init has run once it is loaded.
struct CurlLibrary {
  void* handle = nullptr;
  std::string error;
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
};

// The library, loaded on the first call; thread-safe.
const CurlLibrary& Curl();

// A new transfer handle of the loaded library (the caller frees it with easy_cleanup); null when
// the library or a handle is missing, with `*error` set to `what` + ": " and the reason.
CURL* NewCurlTransfer(std::string_view what, std::string* error);

}  // namespace xb::os
