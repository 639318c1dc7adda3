#pragma once

#include "base/record.h"
#include "infrastructure/catalogs/catalog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class Clock;
struct TokenUsage;

/// The tokens that one connection's replies have reported, summed.
struct ConnectionTokenStats {
    std::uint64_t total_prompt_tokens = 0;
    std::uint64_t total_completion_tokens = 0;
    std::uint64_t total_tokens = 0;
    std::uint64_t action_count = 0;
    std::optional<double> last_used;  ///< seconds since 1970
    std::optional<double> last_reset;
};

Fields<ConnectionTokenStats> json_fields(Tag<ConnectionTokenStats>);

using TokenUsageMap = std::map<std::string, ConnectionTokenStats, std::less<>>;

/// The content of token_usage.json.
struct TokenUsageStore {
    std::uint32_t catalog_version = 1;
    TokenUsageMap by_connection;
};

Fields<TokenUsageStore> json_fields(Tag<TokenUsageStore>);

/// Token totals per connection, saved after every change.
class TokenUsageTracker {
public:
    /// Starts empty when the file is missing or unusable; an unusable one is copied aside first.
    TokenUsageTracker(Files& files, const Path& path, std::shared_ptr<Clock> clock);

    void record_token_usage(std::string_view connection_id, const TokenUsage& usage);
    /// Zeroes the counters of a connection that has any. Answers whether it had.
    bool reset_connection(std::string_view connection_id);
    /// For deleted connections.
    void remove_connection(std::string_view connection_id);
    /// For a connection that took a new id: its totals go with it, in place of any left under that id.
    void rename_connection(std::string_view from, const std::string& to);

    [[nodiscard]] const TokenUsageMap& by_connection() const { return store_.content.by_connection; }

private:
    void save();

    Catalog<TokenUsageStore> store_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace bw
