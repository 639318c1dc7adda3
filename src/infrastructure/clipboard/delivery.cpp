#include "infrastructure/clipboard/delivery.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/tasks.h"
#include "base/text.h"
#include "locale/translate.h"
#include "platform/input_hooks.h"
#include "platform/keystrokes.h"
#include "platform/platform.h"

#include <utility>

namespace bw {
namespace {

std::string no_selection_message() {
    return translate_key(LocaleKey::error_auto_copy_no_selection) + "\n" +
           translate_key(LocaleKey::hint_auto_copy_before);
}

}  // namespace

Delivery::Delivery(std::shared_ptr<ClipboardHandle> clipboard, const Platform& platform, Tasks& tasks)
    : clipboard_(std::move(clipboard)),
      keys_(platform.keystrokes),
      hooks_(platform.input_hooks),
      clock_(platform.clock),
      tasks_(tasks) {}

bool Delivery::wait_for_modifiers_released() {
    const auto start = clock_->now();
    while (true) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - start);
        if (!hooks_->held_modifiers().any_but_cmd()) {
            if (waited.count() >= 1) log::debug("Modifiers released after {}ms", waited.count());
            return true;
        }
        if (waited >= delivery_wait::modifier_patience) {
            log::warn("Modifier release timeout ({}ms) — modifiers still physically held",
                      delivery_wait::modifier_patience.count());
            return false;
        }
        if (!clock_->sleep(delivery_wait::modifier_poll)) return false;
    }
}

std::expected<std::string, AutoCopyError> Delivery::auto_copy_selection(bool needs_modifier_release) {
    log::info("[auto_copy_diag] START needs_modifier_release={}", needs_modifier_release);
    if (needs_modifier_release) {
        const bool released = wait_for_modifiers_released();
        log::info("[auto_copy_diag] wait_for_modifiers_released returned {}", released);
        if (!released) return std::unexpected(AutoCopyError{no_selection_message(), true});
    }

    // Everything the clipboard holds, so that a copy that fails leaves a picture or a file list in place.
    const ClipboardBackup backup = clipboard_->backup();
    std::optional<std::string> selection;
    clipboard_->begin_selection_copy();
    const ScopeExit copy_ends([&] { clipboard_->end_selection_copy(selection); });
    if (auto written = clipboard_->write_text(auto_copy_sentinel); !written)
        return std::unexpected(AutoCopyError{written.error(), false});
    log::info("[auto_copy_diag] sentinel written, backup={}", backup.describe());

    if (auto copied = keys_->copy(); !copied)
        log::error("[auto_copy_diag] Could not send Ctrl+C: {}", copied.error());
    log::info("[auto_copy_diag] simulate_ctrl_c done, sleeping {}ms", delivery_wait::after_copy.count());
    clock_->sleep(delivery_wait::after_copy);

    std::string copied = clipboard_->read_text();
    const bool sentinel_still = copied == auto_copy_sentinel;
    const bool empty = is_blank(copied);
    log::info("[auto_copy_diag] clipboard AFTER Ctrl+C: {} bytes, empty={}, sentinel_still={}", copied.size(),
              empty, sentinel_still);
    if (sentinel_still || empty) {
        if (std::holds_alternative<ClipboardBackup::Empty>(backup.content))
            (void)clipboard_->write_text("");
        else
            (void)clipboard_->restore(backup);
        return std::unexpected(AutoCopyError{no_selection_message(), false});
    }
    log::info("[auto_copy_diag] SUCCESS captured {} bytes", copied.size());
    selection = copied;
    return copied;
}

Result<> Delivery::send_paste() {
    // While the hotkey is still held, the program in front takes our Ctrl+V for another chord.
    if (!wait_for_modifiers_released()) {
        log::error("[paste_diag] Ctrl+V not sent: modifiers still held");
        return fail(translate("error.paste_not_sent"));
    }
    if (auto sent = keys_->paste(); !sent) {
        log::error("[paste_diag] Could not send Ctrl+V: {}", sent.error());
        return fail(translate("error.paste_not_sent"));
    }
    return {};
}

Result<> Delivery::send_enter() {
    auto sent = keys_->enter();
    if (!sent) log::error("Failed to simulate Enter: {}", sent.error());
    return sent;
}

std::optional<std::uint64_t> Delivery::reads_before_paste() {
    return clipboard_->reads_by_others();
}

void Delivery::wait_for_paste_read(std::optional<std::uint64_t> reads_before) {
    const auto start = clock_->now();
    if (!clock_->sleep(delivery_wait::before_restore) || !reads_before) return;
    while (true) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - start);
        if (const auto reads = clipboard_->reads_by_others(); !reads || *reads > *reads_before) {
            log::debug("[paste_diag] the paste was read within {}ms", waited.count());
            return;
        }
        if (waited >= delivery_wait::read_patience) {
            log::warn("[paste_diag] the program in front did not read the paste within {}ms",
                      delivery_wait::read_patience.count());
            return;
        }
        if (!clock_->sleep(delivery_wait::read_poll)) return;
    }
}

Result<> Delivery::paste_result(std::string_view text, bool keep_on_clipboard, std::uint32_t auto_clear,
                                std::optional<ClipboardBackup> pre_backup) {
    log::debug(
        "[chain_cb_diag] paste_result ENTER copy_to_clipboard={} auto_clear={} pre_backup={} result_len={}",
        keep_on_clipboard, auto_clear, pre_backup ? "Some(" + pre_backup->describe() + ")" : "None",
        text.size());
    std::optional<ClipboardBackup> backup;
    if (!keep_on_clipboard) {
        if (!pre_backup) log::debug("[chain_cb_diag] paste_result: pre_backup was None, capturing NOW");
        backup = pre_backup ? std::move(pre_backup) : clipboard_->backup();
    }

    TRY(clipboard_->write_text(text));
    clock_->sleep(delivery_wait::before_paste);
    const auto reads_before = reads_before_paste();
    auto pasted = send_paste();
    if (keep_on_clipboard) {
        if (auto_clear != 0) schedule_auto_clear(text, auto_clear);
        return pasted;
    }
    // The program reads the clipboard only when it gets round to the key press; a restore before that
    // would be what it pastes.
    if (pasted) wait_for_paste_read(reads_before);
    log::debug("[chain_cb_diag] paste_result: restoring pre_backup now");
    (void)clipboard_->restore(*backup);
    return pasted;
}

Result<> Delivery::deliver_result(std::string_view text, ExecutionMode mode, bool auto_enter,
                                  std::uint32_t auto_clear, std::optional<ClipboardBackup> pre_backup) {
    Result<> delivered;
    bool pasted = false;
    switch (mode) {
        case ExecutionMode::paste:
            delivered = paste_result(text, false, 0, std::move(pre_backup));
            pasted = true;
            break;
        case ExecutionMode::paste_clipboard:
            delivered = paste_result(text, true, auto_clear, std::nullopt);
            pasted = true;
            break;
        case ExecutionMode::clipboard:
            delivered = clipboard_->write_text(text);
            if (delivered && auto_clear != 0) schedule_auto_clear(text, auto_clear);
            break;
        case ExecutionMode::overlay: break;
    }
    constexpr std::array names{"Paste", "PasteClipboard", "Clipboard", "Overlay"};
    log::info("[paste_diag] mode={} did_paste={} auto_enter={} auto_clear={}",
              names.at(static_cast<std::size_t>(mode)), pasted && delivered.has_value(), auto_enter,
              auto_clear);
    if (!delivered) return delivered;
    if (auto_enter && pasted) {
        log::info("[paste_diag] sleeping {}ms before simulate_enter", delivery_wait::before_enter.count());
        clock_->sleep(delivery_wait::before_enter);
        (void)send_enter();
        log::info("[paste_diag] simulate_enter done");
    }
    return {};
}

void Delivery::schedule_auto_clear(std::string_view text, std::uint32_t seconds) {
    tasks_.spawn("clipboard-auto-clear",
                 [clipboard = clipboard_, clock = clock_, hash = clipboard_text_hash(text), seconds] {
                     if (clock->sleep(std::chrono::seconds(seconds))) clipboard->clear_if_still(hash);
                 });
}

}  // namespace bw
