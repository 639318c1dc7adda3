/*
 * Builds a small set of P-256 certificates in memory with OpenSSL and writes them out as PEM
 * files. The authority has to exist before the server certificate, which takes its issuer name and
 * signature from it, while the stranger is self-signed and unrelated. Failures in key generation,
 * extensions, signing or writing end in a runtime_error, and the handles free the OpenSSL objects
 * on each path.
 */
#include "support/test_certificates.h"

#include "base/c_handle.h"
#include "support/temp_dir.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <string>

namespace bw {
namespace {

using Key = CHandle<EVP_PKEY, EVP_PKEY_free>;
using Certificate = CHandle<X509, X509_free>;

Key new_key() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) throw std::runtime_error("no key");
    return key;
}

void add_extension(X509* certificate, X509* issuer, int id, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // X509_add_ext stores a copy, so this handle still owns and frees the extension.
    CHandle<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, id, value));
    if (!extension || !X509_add_ext(certificate, extension.get(), -1))
        throw std::runtime_error("no extension");
}

Certificate new_certificate(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuer_key,
                            bool authority) {
    static long serial = 1;
    Certificate certificate(X509_new());
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    // Starting an hour in the past tolerates small clock differences; the end is 24 hours from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* const subject = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1,
                               -1, 0);
    // Without an issuer the certificate is its own signer, so its subject must be filled in before
    // the issuer name is copied from it.
    X509* const signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (authority) {
        add_extension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add_extension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(certificate.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        add_extension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // The signature covers the fields and extensions above, so signing comes last. A null
    // issuer_key means self-signed with key.
    if (!X509_sign(certificate.get(), issuer_key ? issuer_key : key, EVP_sha256()))
        throw std::runtime_error("no signature");
    return certificate;
}

// Writes the certificate if there is one, otherwise the unencrypted private key; callers pass null
// for the other.
Path write_pem(const TempDir& folder, const char* name, X509* certificate, EVP_PKEY* key) {
    const Path path = folder / name;
    FILE* const file = fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write");
    const bool written = certificate
                             ? PEM_write_X509(file, certificate) == 1
                             : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose comes first in the condition so that the file is closed even after a failed write,
    // and so that errors in flushing buffered data count too.
    if (fclose(file) != 0 || !written) throw std::runtime_error("cannot write");
    return path;
}

}  // namespace

TestCertificates TestCertificates::make(const TempDir& folder) {
    const Key authority_key = new_key();
    const Certificate authority =
        new_certificate(authority_key.get(), "Test authority", nullptr, nullptr, true);
    const Key server_key = new_key();
    const Certificate server =
        new_certificate(server_key.get(), "localhost", authority.get(), authority_key.get(), false);
    const Key stranger_key = new_key();
    const Certificate stranger = new_certificate(stranger_key.get(), "Stranger", nullptr, nullptr, true);
    // The authority's and stranger's private keys are not written and are freed on return, so
    // nothing more can be signed with them.
    return {write_pem(folder, "authority.pem", authority.get(), nullptr),
            write_pem(folder, "server.pem", server.get(), nullptr),
            write_pem(folder, "server-key.pem", nullptr, server_key.get()),
            write_pem(folder, "stranger.pem", stranger.get(), nullptr)};
}

}  // namespace bw
