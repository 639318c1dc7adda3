#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Digests, encodings and randomness. Raw bytes travel in `std::string`.
namespace bw {

/// SHA-256 of data that arrives in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();

    void add(std::string_view bytes);
    [[nodiscard]] std::string finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

std::string sha256(std::string_view bytes);
std::string hmac_sha256(std::string_view key, std::string_view bytes);

/// In lower case.
std::string to_hex(std::string_view bytes);

std::string to_base64(std::string_view bytes);
/// Accepts only the standard alphabet, padded, without white space.
std::optional<std::string> from_base64(std::string_view text);

/// Whether `signature` (64 bytes) is the Ed25519 signature of `message` under `public_key` (32 raw bytes).
bool verify_ed25519(std::string_view public_key, std::string_view message, std::string_view signature);

std::string random_bytes(std::size_t count);
/// A random UUID with hyphens, in lower case.
std::string new_uuid();

}  // namespace bw
