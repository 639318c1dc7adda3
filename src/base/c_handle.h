#pragma once

#include <memory>

namespace bw {

template <auto Release>
struct ReleaseWith {
    void operator()(auto* object) const { Release(object); }
};

/// Owns an object of a C library: `CHandle<CURL, curl_easy_cleanup>`.
template <class T, auto Release>
using CHandle = std::unique_ptr<T, ReleaseWith<Release>>;

}  // namespace bw
