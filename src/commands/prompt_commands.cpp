/*
 * Keeps the user's quick prompts and two phrase lists, one for retries and one for stripping. Each
 * lives in a catalog behind a lock: a command takes the lock, changes the content, saves it and
 * returns a copy of the result. Changes to the retry phrases may also be shared over HTTP, in a
 * background task that starts after the save. The pages replace quick prompts as a whole list, but
 * add and remove phrases one at a time.
 */
#include "application/events.h"
#include "base/clock.h"
#include "base/dates.h"
#include "base/lists.h"
#include "base/log.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/catalogs/phrase_lists.h"
#include "infrastructure/catalogs/quick_prompts.h"
#include "infrastructure/http/http_client.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bw {
namespace {

using QuickPrompts = std::vector<QuickPromptDefinition>;

QuickPrompts get_quick_prompts(AppState& state) {
    return state.quick_prompt_catalog->lock()->content.prompts;
}

Result<QuickPrompts> update_quick_prompts(AppState& state, QuickPrompts prompts) {
    // Held to the end, so that comparing the old list with the new one, replacing it and saving it
    // form one step.
    const auto catalog = state.quick_prompt_catalog->lock();
    std::set<std::string, std::less<>> builtin_ids, kept_ids;
    for (const auto& builtin : builtin_default_quick_prompts()) builtin_ids.insert(builtin.id);
    for (const auto& prompt : prompts) kept_ids.insert(prompt.id);

    // A built-in prompt that the user removed stays away at the next start.
    auto& deleted = catalog->content.deleted_default_ids;
    // With built-ins a and b stored and a new list holding only a, b is noted as deleted. A prompt
    // the user wrote leaves no such note, and an id already noted is not added twice.
    for (const auto& old : catalog->content.prompts)
        if (old.is_default && builtin_ids.contains(old.id) && !kept_ids.contains(old.id) &&
            !contains(deleted, old.id))
            deleted.push_back(old.id);

    // Has to follow the loop above, which still reads the old list.
    catalog->content.prompts = std::move(prompts);
    if (const auto saved = catalog->save(); !saved)
        return fail("Failed to save quick prompts: {}", saved.error());
    return catalog->content.prompts;
}

Result<std::string> restore_default_quick_prompts(AppState& state) {
    const auto builtins = builtin_default_quick_prompts();
    {
        // The block releases the lock before emit_refresh, so anyone who reacts by reading the
        // prompts does not find them locked by this call.
        const auto catalog = state.quick_prompt_catalog->lock();
        auto& content = catalog->content;
        // Clears the notes for current built-ins only; an id that is no longer built in stays
        // noted.
        std::erase_if(content.deleted_default_ids, [&](const std::string& id) {
            return contains(builtins, id, &QuickPromptDefinition::id);
        });
        // A stored built-in is overwritten where it stands, which drops the user's edits but keeps
        // its place. A missing one is added at the end, and prompts with other ids are not
        // touched.
        for (const auto& builtin : builtins) {
            if (auto* stored = find_by(content.prompts, builtin.id, &QuickPromptDefinition::id))
                *stored = builtin;
            else
                content.prompts.push_back(builtin);
        }
        if (const auto saved = catalog->save(); !saved)
            return fail("{}: {}", translate("error.restore_qp_defaults"), saved.error());
    }
    emit_refresh(state);
    // Counts all built-in prompts, not just those that had changed or were missing.
    return translate("status.restored_quick_prompts", {{"count", std::to_string(builtins.size())}});
}

/// Removes every phrase equal to `phrase` as it was sent, neither trimmed nor lower-cased, and saves.
template <class Data>
Result<> remove_phrase(Catalog<Data>& service, const std::string& phrase) {
    // The caller must already hold the catalog's lock. Nothing is saved when no phrase matched.
    if (std::erase_if(service.content.phrases,
                      [&](const UserPhrase& stored) { return stored.phrase == phrase; }) == 0)
        return fail("Phrase not found: {}", phrase);
    return service.save();
}

/// Both lists hold a phrase once, whatever its case; the pipeline compares them the same way.
bool has_phrase(const std::vector<UserPhrase>& phrases, std::string_view phrase) {
    const auto folded = fold_case(phrase);
    return std::ranges::any_of(phrases,
                               [&](const UserPhrase& stored) { return fold_case(stored.phrase) == folded; });
}

std::string today(AppState& state) {
    return format_local(state.platform.clock->wall_time(), "%Y-%m-%d");
}

// Runs inside the background task, where no page waits for an answer, so failures are only logged.
void post_retry_phrases(AppState& state, const std::string& url, const SharedPhrases& shared) {
    if (!state.http) {
        log::warn("STT telemetry: failed to build HTTP client: {}", "no HTTP client");
        return;
    }
    // The time limit keeps an unresponsive server from holding the task for long.
    HttpRequest request{.url = url,
                        .headers = {{"Content-Type", "application/json"}},
                        .body = shared.body,
                        .timeout = std::chrono::seconds(10)};
    const auto reply = state.http->send(request);
    if (!reply)
        log::warn("STT telemetry: send failed (ignored): {}", reply.error().detail);
    else
        log::info("STT telemetry: sent {} phrases, status={}", shared.count, reply->status_text());
}

/// Sends the list, when the user agreed to, without waiting for it. Works on its own copy.
void share_retry_phrases(AppState& state, const UserRetryPhrasesService& service) {
    // No body means there is nothing to send, and no task is started.
    auto shared = share_retry_phrases_body(service.content);
    if (!shared) return;
    // The address and the body are captured by value because the service is guarded by a lock the
    // caller soon releases. The state is captured by reference and must outlive the task.
    state.tasks.spawn("retry-phrases-share", [&state, url = service.share_url, shared = *std::move(shared)] {
        post_retry_phrases(state, url, shared);
    });
}

UserRetryPhrasesData get_user_retry_phrases(AppState& state) {
    return state.user_retry_phrases->lock()->content;
}

Result<UserRetryPhrasesData> add_user_retry_phrase(AppState& state, const std::string& phrase) {
    const auto trimmed = trim(phrase);
    if (trimmed.empty()) return fail(translate("error.stt_retry_phrase_empty"));
    // Read before the phrases are locked, so the settings lock is not held along with theirs.
    const auto language = state.settings->lock()->app.language;

    const auto service = state.user_retry_phrases->lock();
    auto& data = service->content;
    if (has_phrase(data.phrases, trimmed)) return fail(translate("error.stt_retry_phrase_duplicate"));
    // Stored trimmed and in lower case: " Thank You " becomes "thank you". Removal compares
    // exactly, so it needs this stored form.
    data.phrases.push_back({to_lower(trimmed), today(state)});
    data.language = language;
    // A failed save returns here, so a phrase that was not stored is not shared either.
    TRY(service->save());
    share_retry_phrases(state, *service);
    return data;
}

Result<UserRetryPhrasesData> remove_user_retry_phrase(AppState& state, const std::string& phrase) {
    const auto service = state.user_retry_phrases->lock();
    // An unknown phrase or a failed save returns here, before anything is shared.
    TRY(remove_phrase(*service, phrase));
    share_retry_phrases(state, *service);
    return service->content;
}

// Either setting may be left out and then stays as it is. Each one given is saved on its own, so
// the first can be stored even when saving the second fails.
Result<UserRetryPhrasesData> update_user_retry_phrases_settings(
    AppState& state, std::optional<bool> share_enabled, std::optional<std::int64_t> max_response_length) {
    const auto service = state.user_retry_phrases->lock();
    auto& data = service->content;
    if (share_enabled) {
        data.share_enabled = *share_enabled;
        TRY(service->save());
        share_retry_phrases(state, *service);
    }
    if (max_response_length) {
        // A negative number removes the limit; others are brought into 50 to 500, so 0 gives 50,
        // 300 stays and 900 gives 500. The sign must be tested before the cast, which would turn
        // -1 into a huge number and so into 500.
        if (*max_response_length < 0)
            data.max_response_length.reset();
        else
            data.max_response_length =
                std::clamp<std::uint64_t>(static_cast<std::uint64_t>(*max_response_length), 50, 500);
        TRY(service->save());
    }
    return data;
}

UserStripPhrasesData get_user_strip_phrases(AppState& state) {
    return state.user_strip_phrases->lock()->content;
}

// Follows the same steps as add_user_retry_phrase, except that this list records no language and
// is not shared.
Result<UserStripPhrasesData> add_user_strip_phrase(AppState& state, const std::string& phrase) {
    const auto trimmed = trim(phrase);
    if (trimmed.empty()) return fail(translate("error.strip_phrase_empty"));
    const auto service = state.user_strip_phrases->lock();
    auto& data = service->content;
    if (has_phrase(data.phrases, trimmed)) return fail(translate("error.strip_phrase_duplicate"));
    data.phrases.push_back({to_lower(trimmed), today(state)});
    TRY(service->save());
    return data;
}

Result<UserStripPhrasesData> remove_user_strip_phrase(AppState& state, const std::string& phrase) {
    const auto service = state.user_strip_phrases->lock();
    // Needs the phrase as the list returned it, since the comparison is exact.
    TRY(remove_phrase(*service, phrase));
    return service->content;
}

}  // namespace

void add_prompt_commands(Dispatcher& commands) {
    commands.sync("get_quick_prompts", get_quick_prompts);
    commands.sync("update_quick_prompts", update_quick_prompts, "prompts");
    commands.sync("restore_default_quick_prompts", restore_default_quick_prompts);
    commands.sync("get_user_retry_phrases", get_user_retry_phrases);
    commands.sync("add_user_retry_phrase", add_user_retry_phrase, "phrase");
    commands.sync("remove_user_retry_phrase", remove_user_retry_phrase, "phrase");
    // Both arguments are optional in the handler, so a page can send just the setting that
    // changed.
    commands.sync("update_user_retry_phrases_settings", update_user_retry_phrases_settings, "shareEnabled",
                  "maxResponseLength");
    commands.sync("get_user_strip_phrases", get_user_strip_phrases);
    commands.sync("add_user_strip_phrase", add_user_strip_phrase, "phrase");
    commands.sync("remove_user_strip_phrase", remove_user_strip_phrase, "phrase");
}

}  // namespace bw
