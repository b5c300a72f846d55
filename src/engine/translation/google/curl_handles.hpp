// Owners for what libcurl allocates (easy and multi handles, header lists, URL handles and
// strings), so every path out of a function frees it.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace kotrel::google {

template <auto Free>
struct CurlDeleter {
  template <typename T>
  void operator()(T* p) const noexcept {
    Free(p);
  }
};

using EasyHandle = std::unique_ptr<CURL, CurlDeleter<curl_easy_cleanup>>;
using MultiHandle = std::unique_ptr<CURLM, CurlDeleter<curl_multi_cleanup>>;
using HeaderList = std::unique_ptr<curl_slist, CurlDeleter<curl_slist_free_all>>;
using UrlHandle = std::unique_ptr<CURLU, CurlDeleter<curl_url_cleanup>>;
using CurlString = std::unique_ptr<char, CurlDeleter<curl_free>>;

}  // namespace kotrel::google
