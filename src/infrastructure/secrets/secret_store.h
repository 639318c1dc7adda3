#pragma once

#include "base/result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class Credentials;

inline constexpr std::string_view secret_service = "Brindlewharf";
inline constexpr std::string_view api_key_secret = "api_key";
inline constexpr std::string_view custom_fields_secret = "custom_fields";

/// The secrets of connections, one credential-store entry per connection and category. Nothing of a secret
/// is ever logged, and there is no fallback to a file: without a store, saving fails.
class SecretStore {
public:
    explicit SecretStore(std::shared_ptr<Credentials> credentials);

    /// Nothing when there is no entry, and also when the store cannot be read.
    std::optional<std::string> read_secret(std::string_view connection_id, std::string_view category);
    /// Fails with the text of "error.secret.store_failed".
    Result<> store_secret(std::string_view connection_id, std::string_view category, std::string_view secret);
    /// A missing entry, or one that the store refuses to remove, is only logged.
    void delete_secret(std::string_view connection_id, std::string_view category);
    /// Like `delete_secret`, but fails when the store could not remove the entry or cannot be asked.
    Result<> remove_secret(std::string_view connection_id, std::string_view category);
    /// Once the user's data is deleted, no secret is stored again.
    void stop_storing() { storing_ = false; }

private:
    std::shared_ptr<Credentials> credentials_;
    bool storing_ = true;
};

/// The connection's API key, else its parent's.
std::optional<std::string> resolve_api_key(SecretStore& store, std::string_view connection_id,
                                           const std::optional<std::string>& parent_id);

}  // namespace bw
