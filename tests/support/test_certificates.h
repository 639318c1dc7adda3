#pragma once

#include "base/file_io.h"

namespace bw {

class TempDir;

/// A throwaway certificate authority and a server certificate that it signed, for localhost and
/// 127.0.0.1, written as PEM files into a test's folder.
struct TestCertificates {
    Path authority;   ///< the authority's certificate, to trust
    Path server;      ///< the server's certificate
    Path server_key;  ///< its private key
    Path stranger;    ///< another authority's certificate, which signed nothing here

    static TestCertificates make(const TempDir& folder);
};

}  // namespace bw
