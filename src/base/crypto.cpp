/*
 * Wraps OpenSSL's digests, signature check and random source, and adds the text encodings around
 * them. Raw bytes stay in strings, which two small casts present to the library as unsigned bytes.
 * Failures of digests and randomness throw through `require`, while malformed Base64 and a
 * signature that does not verify are ordinary answers.
 */
#include "base/crypto.h"

#include "base/c_handle.h"

#include <fmt/core.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace bw {
namespace {

constexpr std::size_t sha256_size = 32;

const unsigned char* as_input(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// The string must already have its full size, because OpenSSL writes into the buffer and cannot
// grow it.
unsigned char* as_output(std::string& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

/// These calls fail only when memory or the system's entropy has run out.
void require(bool succeeded) {
    if (!succeeded) throw std::runtime_error("The cryptography library failed");
}

}  // namespace

struct Sha256::Context {
    CHandle<EVP_MD_CTX, EVP_MD_CTX_free> digest{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    require(context_->digest && EVP_DigestInit_ex(context_->digest.get(), EVP_sha256(), nullptr) == 1);
}

// Defined here because destroying the `unique_ptr` needs the complete `Context`, which the header
// only declares.
Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) {
    require(EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()) == 1);
}

// Ends the calculation: the context is not started again, so neither `add` nor `finish` may
// follow.
std::string Sha256::finish() {
    std::string digest(sha256_size, '\0');
    require(EVP_DigestFinal_ex(context_->digest.get(), as_output(digest), nullptr) == 1);
    return digest;
}

std::string sha256(std::string_view bytes) {
    Sha256 digest;
    digest.add(bytes);
    return digest.finish();
}

std::string hmac_sha256(std::string_view key, std::string_view bytes) {
    std::string digest(sha256_size, '\0');
    require(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), as_input(bytes), bytes.size(),
                 as_output(digest), nullptr) != nullptr);
    return digest;
}

std::string to_hex(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) text += fmt::format("{:02x}", static_cast<unsigned char>(byte));
    return text;
}

std::string to_base64(std::string_view bytes) {
    // Every started group of 3 bytes takes 4 characters: 32 bytes give 34 / 3 = 11 groups, so 44
    // characters. OpenSSL also writes a closing zero, which lands on the string's own terminator.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock(as_output(text), as_input(bytes), static_cast<int>(bytes.size()));
    return text;
}

std::optional<std::string> from_base64(std::string_view text) {
    // OpenSSL reads "=" anywhere as six zero bits, and skips white space at both ends.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    if (text.size() % 4 != 0 || text.substr(0, text.size() - padding).contains('=')) return std::nullopt;

    std::string bytes(text.size() / 4 * 3, '\0');
    // Skipped white space makes the decoded count smaller than the full length, so this comparison
    // refuses it along with foreign characters.
    if (EVP_DecodeBlock(as_output(bytes), as_input(text), static_cast<int>(text.size())) != std::ssize(bytes))
        return std::nullopt;
    // The decoder counts padding as zero bytes. "QQ==" decodes to 3 bytes, and dropping 2 leaves
    // the single byte "A".
    bytes.resize(bytes.size() - padding);
    return bytes;
}

std::string random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    require(RAND_bytes(as_output(bytes), static_cast<int>(count)) == 1);
    return bytes;
}

std::string new_uuid() {
    auto bytes = random_bytes(16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);  // the RFC's own variant
    // Inserting from the back keeps the earlier offsets valid; from the front, each hyphen would
    // shift the next position by one.
    return to_hex(bytes).insert(20, "-").insert(16, "-").insert(12, "-").insert(8, "-");
}

bool verify_ed25519(std::string_view public_key, std::string_view message, std::string_view signature) {
    constexpr std::size_t key_size = 32, signature_size = 64;
    if (public_key.size() != key_size || signature.size() != signature_size) return false;
    const CHandle<EVP_PKEY, EVP_PKEY_free> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, as_input(public_key), public_key.size()));
    const CHandle<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    if (!key || !context) return false;
    // Ed25519 does its own hashing, so no digest is named. It also works only in one call, which
    // is why the whole message must be in memory.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 means a valid signature; 0 and negative error codes both become false.
    return EVP_DigestVerify(context.get(), as_input(signature), signature.size(), as_input(message),
                            message.size()) == 1;
}

}  // namespace bw
