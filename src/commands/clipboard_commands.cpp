#include "base/crypto.h"
#include "base/file_io.h"
#include "base/log.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/clipboard_monitor.h"
#include "infrastructure/clipboard/delivery.h"
#include "infrastructure/history/history_store.h"
#include "locale/translate.h"
#include "platform/images.h"
#include "state/app_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bw {
namespace {

constexpr std::size_t repaste_candidates = 50;
constexpr std::uint64_t max_image_bytes = 50U << 20;

ClipboardSnapshot get_clipboard_preview(AppState& state) {
    log::info("[cmd] get_clipboard_preview called");
    return state.clipboard_monitor->lock()->latest_snapshot();
}

Result<> clear_clipboard(AppState& state) {
    log::info("[cmd] clear_clipboard called");
    return state.clipboard->write_placeholder();
}

Result<> full_clear_clipboard(AppState& state) {
    log::info("[cmd] full_clear_clipboard called");
    return state.clipboard->clear_fully();
}

Result<> write_clipboard(AppState& state, const std::string& text) {
    return state.clipboard->write_text(text);
}

Result<> write_clipboard_files(AppState& state, const std::vector<std::string>& paths) {
    if (paths.empty()) return fail(translate("error.no_files"));
    for (const auto& path : paths)
        if (!path_exists(to_path(path))) return fail("{}: {}", translate("error.file.not_found"), path);
    return state.clipboard->write_files(paths);
}

Result<> paste_text(AppState& state, const std::string& text) {
    return Delivery(state.clipboard, state.platform, state.tasks)
        .deliver_result(text, ExecutionMode::paste, false, 0, std::nullopt);
}

/// Pastes the newest successful result again; answers whether there was one.
Result<bool> repaste_last_result(AppState& state) {
    const auto entries = state.history->lock()->recent(repaste_candidates);
    for (const HistoryEntry& entry : entries) {
        if (entry.entry_type == HistoryEntryType::clipboard || entry.status != HistoryStatus::success ||
            entry.output_full.empty())
            continue;
        TRY(paste_text(state, entry.output_full));
        return true;
    }
    return false;
}

Result<> write_clipboard_image(AppState& state, const std::string& image_base64) {
    const std::uint64_t estimated = image_base64.size() / 4 * 3 + image_base64.size() % 4 * 3 / 4;
    if (estimated > max_image_bytes)
        return fail("{} ({:.1f} MB, max {} MB)", translate("error.image.too_large"),
                    static_cast<double>(estimated) / (1U << 20), max_image_bytes >> 20);
    const auto bytes = from_base64(image_base64);
    if (!bytes || !state.platform.images) return fail(translate("error.image.invalid_data"));
    auto image = state.platform.images->decode(*bytes);
    if (!image) {
        log::error("Failed to decode PNG for clipboard write: {}", image.error());
        return fail(translate("error.image.invalid_data"));
    }
    return state.clipboard->write_image(
        {.width = image->width, .height = image->height, .rgba = std::move(image->pixels)});
}

}  // namespace

void add_clipboard_commands(Dispatcher& commands) {
    commands.sync("get_clipboard_preview", get_clipboard_preview);
    commands.sync("clear_clipboard", clear_clipboard);
    commands.sync("full_clear_clipboard", full_clear_clipboard);
    commands.sync("write_clipboard", write_clipboard, "text");
    commands.sync("write_clipboard_files", write_clipboard_files, "paths");
    commands.sync("paste_text", paste_text, "text");
    commands.sync("repaste_last_result", repaste_last_result);
    commands.sync("write_clipboard_image", write_clipboard_image, "imageBase64");
}

}  // namespace bw
