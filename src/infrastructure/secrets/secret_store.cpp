/*
 * Keeps a connection's secrets in the credential store, under one account name built from
 * connection id and category. Reads turn a store failure into "no secret" after logging it, while
 * writes and removals hand the failure back to the caller. Once storing is stopped, writes fail
 * before they reach the store, but reads and removals go on working.
 */
#include "infrastructure/secrets/secret_store.h"

#include "base/log.h"
#include "locale/translate.h"
#include "platform/credentials.h"

namespace bw {
namespace {

// Reading, writing and removing share this format, for example "c1::api_key". A change to it would
// leave the entries already stored out of reach.
std::string account_of(std::string_view connection_id, std::string_view category) {
    return fmt::format("{}::{}", connection_id, category);
}

}  // namespace

SecretStore::SecretStore(std::shared_ptr<Credentials> credentials) : credentials_(std::move(credentials)) {}

std::optional<std::string> SecretStore::read_secret(std::string_view connection_id,
                                                    std::string_view category) {
    const auto account = account_of(connection_id, category);
    auto secret = credentials_->read(secret_service, account);
    // Two layers: the outer result says whether the store could be asked, the inner optional
    // whether it has an entry. Callers get nullopt for both; only the log tells them apart.
    if (!secret) {
        log::warn("[secrets] Could not read secret {}: {}", account, secret.error());
        return std::nullopt;
    }
    log::debug("[secrets] Secret lookup {}: {}", account, *secret ? "found" : "not found");
    return *std::move(secret);
}

Result<> SecretStore::store_secret(std::string_view connection_id, std::string_view category,
                                   std::string_view secret) {
    if (!storing_) return fail(translate("error.secret.store_failed", {{"error", "all data was deleted"}}));
    const auto account = account_of(connection_id, category);
    if (auto stored = credentials_->write(secret_service, account, secret); !stored) {
        log::error("[secrets] Failed to store secret {}: {}", account, stored.error());
        return fail(translate("error.secret.store_failed", {{"error", stored.error()}}));
    }
    log::info("[secrets] Secret stored: connection={}, category={}", connection_id, category);
    return {};
}

void SecretStore::delete_secret(std::string_view connection_id, std::string_view category) {
    (void)remove_secret(connection_id, category);
}

Result<> SecretStore::remove_secret(std::string_view connection_id, std::string_view category) {
    const auto account = account_of(connection_id, category);
    const auto removed = credentials_->remove(secret_service, account);
    if (!removed) {
        log::error("[secrets] Failed to delete secret {}: {}", account, removed.error());
        return fail(removed.error());
    }
    // A missing entry still counts as success, so removing twice is harmless.
    if (!*removed)
        log::debug("[secrets] Secret not found for deletion: {}", account);
    else
        log::info("[secrets] Secret deleted: connection={}, category={}", connection_id, category);
    return {};
}

std::optional<std::string> resolve_api_key(SecretStore& store, std::string_view connection_id,
                                           const std::optional<std::string>& parent_id) {
    // A stored but empty key counts as found, so the parent is not asked then.
    if (auto key = store.read_secret(connection_id, api_key_secret)) return key;
    if (parent_id && !parent_id->empty()) return store.read_secret(*parent_id, api_key_secret);
    return std::nullopt;
}

}  // namespace bw
