/*
 * Keeps chat conversations in memory and, while persistence is on, writes the whole store to one
 * file after a change. Lookups hand out copies; changes are made in place and saved afterwards, so
 * a failed save returns an error but the change remains in memory. Update times are UTC text that
 * is compared as text, both to list conversations and to choose which to discard. The ids awaiting
 * a reply are held beside the store and are not saved. The methods take no lock themselves, so a
 * caller that shares the service holds one around a whole sequence, as the last function does.
 */
#include "infrastructure/chat/chat_history.h"

#include "base/clock.h"
#include "base/crypto.h"
#include "base/dates.h"
#include "base/log.h"
#include "base/text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace bw {
namespace {

namespace chrono = std::chrono;

// Counts bytes, not characters, and leaves out the "..." that follows a cut.
constexpr std::size_t title_bytes = 100;

Result<> not_found(std::string_view id) {
    return fail("Conversation not found: {}", id);
}

/// Written as null when absent, never left out.
template <class T>
bool never(const T& /*value*/) {
    return false;
}

}  // namespace

Fields<ChatMessage> json_fields(Tag<ChatMessage>) {
    using M = ChatMessage;
    return {"ChatMessage", field("role", &M::role).required(), field("content", &M::content).required(),
            field("timestamp", &M::timestamp).required(), field("token_usage", &M::token_usage)};
}

Fields<ChatConversation> json_fields(Tag<ChatConversation>) {
    using C = ChatConversation;
    return {"ChatConversation",
            field("id", &C::id).required(),
            field("title", &C::title).required(),
            field("connection_id", &C::connection_id).required(),
            field("system_prompt", &C::system_prompt),
            field("messages", &C::messages).required(),
            field("created_at", &C::created_at).required(),
            field("updated_at", &C::updated_at).required()};
}

Fields<ChatConversationSummary> json_fields(Tag<ChatConversationSummary>) {
    using S = ChatConversationSummary;
    return {"ChatConversationSummary",
            field("id", &S::id),
            field("title", &S::title),
            field("connection_id", &S::connection_id),
            field("message_count", &S::message_count),
            field("created_at", &S::created_at),
            field("updated_at", &S::updated_at)};
}

Fields<ChatHistoryStore> json_fields(Tag<ChatHistoryStore>) {
    return {"ChatHistory", field("catalog_version", &ChatHistoryStore::catalog_version),
            field("conversations", &ChatHistoryStore::conversations).required()};
}

// Joins the words of a text with single spaces: a space is written only when another character
// follows, so blanks at either end vanish. "  Hello \n\n world " becomes "Hello world", and a text
// of blanks alone gives an empty title.
std::string chat_title_from_text(std::string_view text) {
    std::string title;
    bool gap = false;
    while (!text.empty()) {
        const auto before = text;
        const char32_t character = take_char(text);
        if (character == '\r' || character == '\n' || is_space(character)) {
            gap = !title.empty();
            continue;
        }
        if (gap) title += ' ';
        gap = false;
        // The difference in length is the number of bytes that take_char consumed, so a character
        // of several bytes is copied whole and unchanged.
        title.append(before.substr(0, before.size() - text.size()));
    }
    if (title.size() <= title_bytes) return title;
    // A title of 120 ASCII letters becomes its first 100 and "...", 103 bytes in all.
    return std::string(first_bytes(title, title_bytes)) + "...";
}

std::string chat_time_text(chrono::system_clock::time_point time) {
    // floor rounds down also for times before 1970, so the remainder is never negative.
    const auto seconds = chrono::floor<chrono::seconds>(time);
    const auto nanos = chrono::duration_cast<chrono::nanoseconds>(time - seconds).count();
    auto text = format_utc(time, "%Y-%m-%dT%H:%M:%S");
    // The fraction takes the shortest of 3, 6 or 9 digits that loses nothing, and is left out when
    // zero: 250 ms gives ".250", 250,500 µs gives ".250500" and 1,500 ns gives ".000001500".
    if (nanos % 1'000'000 == 0 && nanos != 0)
        text += fmt::format(".{:03}", nanos / 1'000'000);
    else if (nanos % 1'000 == 0 && nanos != 0)
        text += fmt::format(".{:06}", nanos / 1'000);
    else if (nanos != 0)
        text += fmt::format(".{:09}", nanos);
    // The fixed offset keeps text order equal to time order although the fractions differ in
    // length: "+" sorts before "." and before the digits, so "05+00:00" comes before
    // "05.250+00:00".
    return text + "+00:00";
}

ChatHistoryService::ChatHistoryService(Files& files, Path path, bool persist, std::shared_ptr<Clock> clock)
    : file_(files, std::move(path), "ChatHistory"), persist_(persist), clock_(std::move(clock)) {
    if (persist_)
        load_outcome_ = file_.load(
            [this](std::string_view text) -> Result<> {
                TRY_ASSIGN(store_, from_json_text<ChatHistoryStore>(text));
                return {};
            },
            history_size_limit);
    // Clears whatever a failed load may have left, so the service starts either with the loaded
    // history or with none.
    if (load_outcome_ != LoadOutcome::loaded) store_ = {};
}

std::optional<ChatConversation> ChatHistoryService::find(std::string_view id) const {
    const auto found = std::ranges::find(store_.conversations, id, &ChatConversation::id);
    return found == store_.conversations.end() ? std::nullopt : std::optional(*found);
}

// The pointer leads into the vector, so it holds only until a conversation is added or removed.
ChatConversation* ChatHistoryService::find_mutable(std::string_view id) {
    const auto found = std::ranges::find(store_.conversations, id, &ChatConversation::id);
    return found == store_.conversations.end() ? nullptr : &*found;
}

std::vector<ChatConversationSummary> ChatHistoryService::summaries() const {
    std::vector<ChatConversationSummary> list;
    list.reserve(store_.conversations.size());
    for (const auto& conversation : store_.conversations)
        list.push_back({conversation.id, conversation.title, conversation.connection_id,
                        conversation.messages.size(), conversation.created_at, conversation.updated_at});
    // Latest change first; conversations with equal times keep their order in the store.
    std::ranges::stable_sort(list, std::ranges::greater{}, &ChatConversationSummary::updated_at);
    return list;
}

Result<ChatConversation> ChatHistoryService::create(std::string connection_id,
                                                    std::optional<std::string> system_prompt) {
    auto& conversations = store_.conversations;
    // Makes room before adding by discarding the conversation changed longest ago. The loop also
    // trims a loaded store that is over the limit: with three too many, four go, which leaves room
    // for the new one.
    while (conversations.size() >= max_conversations)
        conversations.erase(
            std::ranges::min_element(conversations, std::ranges::less{}, &ChatConversation::updated_at));
    // Read once, so that both times of a new conversation are equal.
    const auto now = chat_time_text(clock_->wall_time());
    conversations.push_back({.id = new_uuid(),
                             .title = {},
                             .connection_id = std::move(connection_id),
                             .system_prompt = std::move(system_prompt),
                             .messages = {},
                             .created_at = now,
                             .updated_at = now});
    auto created = conversations.back();
    // On a failed save the caller gets the error and not the id, while the new conversation stays
    // in memory.
    TRY(save_if_persisting());
    return created;
}

bool ChatHistoryService::contains(std::string_view id) const {
    return std::ranges::find(store_.conversations, id, &ChatConversation::id) != store_.conversations.end();
}

void ChatHistoryService::add_message(ChatConversation& conversation, ChatMessage message) const {
    // Only a user message names the conversation. If its text is blank the title stays empty, and
    // the next user message tries again.
    if (conversation.title.empty() && message.role == ChatRole::user)
        conversation.title = chat_title_from_text(message.content);
    conversation.messages.push_back(std::move(message));
    touch(conversation);
}

Result<> ChatHistoryService::append(std::string_view id, ChatMessage message) {
    auto* const conversation = find_mutable(id);
    if (!conversation) return not_found(id);
    add_message(*conversation, std::move(message));
    return save_if_persisting();
}

// Both messages go in after one lookup and before one save, so no save made here holds the
// question without its answer.
Result<> ChatHistoryService::append_exchange(std::string_view id, ChatMessage message, ChatMessage reply) {
    auto* const conversation = find_mutable(id);
    if (!conversation) return not_found(id);
    add_message(*conversation, std::move(message));
    add_message(*conversation, std::move(reply));
    return save_if_persisting();
}

Result<> ChatHistoryService::remove(std::string_view id) {
    if (std::erase_if(store_.conversations,
                      [&](const auto& conversation) { return conversation.id == id; }) == 0)
        return not_found(id);
    return save_if_persisting();
}

// An absent argument leaves its member alone, but the update time moves even if all three are
// absent.
Result<> ChatHistoryService::update(std::string_view id, const std::optional<std::string>& title,
                                    const std::optional<SystemPromptChange>& system_prompt,
                                    const std::optional<std::string>& connection_id) {
    auto* const conversation = find_mutable(id);
    if (!conversation) return not_found(id);
    // A blank title clears the old one, and the next user message then supplies a new one.
    if (title) conversation->title = chat_title_from_text(*title);
    if (system_prompt) conversation->system_prompt = system_prompt->value;
    if (connection_id) conversation->connection_id = *connection_id;
    touch(*conversation);
    return save_if_persisting();
}

// The update times stay as they are, so a renamed connection changes neither the order of the list
// nor which conversation is discarded next. The id in from must not be a view of a connection_id
// in the store, because the assignment would change it during the loop.
Result<> ChatHistoryService::rename_connection(std::string_view from, const std::string& to) {
    bool changed = false;
    for (auto& conversation : store_.conversations)
        if (conversation.connection_id == from) {
            conversation.connection_id = to;
            changed = true;
        }
    return changed ? save_if_persisting() : Result<>{};
}

void ChatHistoryService::set_persist(bool enabled) {
    // Without this return, a repeated call would write or delete the file again.
    if (enabled == persist_) return;
    persist_ = enabled;
    if (enabled) {
        // Writes what is in memory now, in place of any earlier file. If that fails, persistence
        // stays on and the next change tries again.
        if (const auto saved = save(); !saved)
            log::warn("Failed to persist chat history on enable: {}", saved.error());
        return;
    }
    std::error_code error;
    // Switching off deletes the file but keeps the conversations in memory. The overloads with an
    // error code do not throw, so a failure is only logged.
    if (std::filesystem::exists(file_.path(), error) && !std::filesystem::remove(file_.path(), error))
        log::warn("Failed to remove chat_history.json: {}", error.message());
}

// Does not check that the conversation exists. Pair it with end_send, or the id goes on counting
// as awaiting a reply.
void ChatHistoryService::begin_send(std::string_view id) {
    sending_.emplace(id);
}

void ChatHistoryService::end_send(std::string_view id) {
    if (const auto found = sending_.find(id); found != sending_.end()) sending_.erase(found);
}

bool ChatHistoryService::awaiting_reply(std::string_view id) const {
    return sending_.contains(id);
}

double ChatHistoryService::now_millis_seconds() const {
    // Seconds with milliseconds as the fraction: 1,700,000,000,250 ms gives 1700000000.25.
    return static_cast<double>(unix_millis(clock_->wall_time())) / 1000.0;
}

void ChatHistoryService::touch(ChatConversation& conversation) const {
    conversation.updated_at = chat_time_text(clock_->wall_time());
}

// With persistence off a change counts as successful without touching the disk.
Result<> ChatHistoryService::save_if_persisting() {
    return persist_ ? save() : Result<>{};
}

Result<> ChatHistoryService::save() {
    return file_.save(to_json_text(store_, JsonStyle::pretty));
}

Result<std::string> create_result_chat(Guarded<ChatHistoryService>& chat_history, std::string connection_id,
                                       std::optional<std::string> system_prompt, std::string input_text,
                                       std::string result_text) {
    // Held to the end of the function, so other users of the guarded history never see the new
    // conversation without its messages.
    const auto history = chat_history.lock();
    // Clears out conversations without messages, except those still awaiting a reply. The loop
    // runs over a copy, so removing from the store is safe. Doing this before create frees places
    // that it might otherwise gain by discarding a conversation with content.
    for (const auto& summary : history->summaries())
        if (summary.message_count == 0 && !history->awaiting_reply(summary.id))
            (void)history->remove(summary.id);

    TRY_ASSIGN(const auto created, history->create(std::move(connection_id), std::move(system_prompt)));
    // The reply is stamped one millisecond after the question, so the two times differ and keep
    // their order.
    const double t = history->now_millis_seconds();
    // result_text is copied here, not moved, because the title below may still need it.
    TRY(history->append_exchange(created.id, {ChatRole::user, std::move(input_text), t, std::nullopt},
                                 {ChatRole::assistant, result_text, t + 0.001, std::nullopt}));
    // The title is still empty when the input was blank; the result then supplies it. find cannot
    // come back empty, since the conversation was just created under the same lock. A failed save
    // of the title is ignored, as the exchange itself is already stored.
    if (history->find(created.id)->title.empty() && !result_text.empty())
        (void)history->update(created.id, chat_title_from_text(result_text), std::nullopt, std::nullopt);
    return created.id;
}

}  // namespace bw
