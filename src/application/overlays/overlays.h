#pragma once

#include "application/overlays/overlay_kind.h"
#include "application/overlays/placement.h"
#include "base/guarded.h"
#include "base/result.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class Clock;
class Shell;
class Tasks;
struct AudioPreviewShow;
struct SettingsSchema;

/// What the overlays need of the rest of the program. Any of these may be left empty; the overlays then
/// do without.
struct OverlayHooks {
    /// The window that has the keyboard, 0 for none, and a way to hand it back.
    std::function<std::uint64_t()> foreground;
    std::function<void(std::uint64_t window)> activate;
    std::function<std::optional<ScreenRect>(std::uint64_t window)> window_rect;
    /// The Escape keys that dismiss the result pop-up and cancel a run in progress.
    std::function<void(bool active)> set_result_dismiss;
    std::function<void(bool active)> set_processing_cancel;
    /// Drops the result that waits for a paste trigger and disarms the trigger. With `restore_clipboard`,
    /// puts back the user's clipboard when the waiting result asked for that.
    std::function<void(bool restore_clipboard)> drop_pending_paste;
    /// The Escape key that closes the chat overlay.
    std::function<void(bool active)> set_chat_dismiss;
    /// The Escape key that hides the prompt library while the user works in another program.
    std::function<void(bool active)> set_prompt_library_dismiss;
};

/// How long the show sequence waits for a page. Tests shorten them.
struct OverlayWaits {
    std::chrono::milliseconds first_answer{800};
    std::chrono::milliseconds retry_answer{1500};
    std::chrono::milliseconds before_recreate{100};
    std::chrono::milliseconds new_page{300};
    std::chrono::milliseconds between_prewarms{100};
};

/// The appearance that an overlay page draws itself with.
struct OverlayAppearance {
    std::string bg_color = "#0D1219";
    std::string text_color = "#FAF9F6";
    std::string box_color = "#0f172a";
    double scale = 1.4;
    double opacity = 1.0;
    bool full_opacity = false;  ///< the opacity applies to the whole page, not only its background
};

/// Read from the settings; the defaults when there are none.
OverlayAppearance overlay_appearance(const SettingsSchema* settings, OverlayKind kind);

struct TokenCounts {
    std::uint32_t prompt = 0;
    std::uint32_t completion = 0;
    std::uint32_t total = 0;
};

/// What the result pop-up shows.
struct ResultShow {
    std::string text;
    OverlayPosition position = OverlayPosition::cursor;
    std::uint32_t duration_secs = 0;
    std::string timer_style = "countdown";
    std::optional<TokenCounts> tokens;
    std::optional<double> response_secs;
    std::optional<std::string> input_text;
    std::optional<std::string> connection_id;
};

/// How the chat overlay opens: a full chat at the cursor, or a compact result chat beside the window the
/// user works in, sized to a text.
struct ChatOverlayRequest {
    std::optional<std::string> conversation_id;
    std::optional<std::string> auto_message;
    std::optional<std::uint32_t> duration_secs;
    bool result_chat_mode = false;
    std::optional<std::string> sizing_text;
    std::optional<std::string> action_label;
    OverlayPosition position = OverlayPosition::cursor;
    bool show_sidebar = false;
    std::string timer_style = "countdown";
};

/// The overlay windows: made once and kept, parked off-screen while idle, shown in place without taking
/// the keyboard. Every show tells the page what to draw and waits until the page says it has drawn it, so
/// that the window never appears with old content. Callable from any thread; shows block their caller.
class Overlays {
public:
    Overlays(Shell& shell, Tasks& tasks, Clock& clock, OverlayWaits waits = {});
    ~Overlays();
    Overlays(const Overlays&) = delete;
    Overlays& operator=(const Overlays&) = delete;

    void set_hooks(OverlayHooks hooks);
    void use_settings(Shared<SettingsSchema> settings);

    /// Makes every overlay window ahead of its first show.
    void prewarm();
    /// True when this call made the window.
    Result<bool> create(OverlayKind kind);

    /// Hands the keyboard back to the window that had it when the overlay last showed.
    void restore_foreground(OverlayKind kind);

    // The result pop-up.
    Result<> show_result(ResultShow show);
    /// Hides it and disarms its Escape key. A pending auto-hide stays pending.
    void hide_result();
    /// Hides it for good: a pending auto-hide is void too.
    void dismiss_result();
    /// The pop-up stays until it is closed.
    void cancel_result_timer();

    // The chat overlay.
    Result<> show_chat(const ChatOverlayRequest& request);
    /// Hides it, disarms its Escape key and voids a pending auto-hide.
    void hide_chat();
    /// A result chat stays until it is closed.
    void cancel_chat_timer();
    [[nodiscard]] bool chat_visible() const { return chat_visible_; }

    // The paste-trigger countdown.
    Result<> show_paste_trigger(std::string message, std::uint32_t countdown_secs);
    void hide_paste_trigger();
    /// Drops the waiting result, puts back the user's clipboard where asked, and hides the countdown.
    void cancel_pending_paste();

    // The recording indicator. `x` and `y` are physical pixels.
    Result<> show_recording(double x, double y);
    /// The page switched to processing: a narrower window, same centre, and Escape cancels the run.
    void set_processing();
    void hide_recording();
    /// For runs of the core: shows processing at the point and arms the Escape key.
    void show_processing(double x, double y);
    /// Ends the processing display and disarms the Escape key.
    void hide_processing();
    /// The Escape key that cancels a run, for runs that show no indicator.
    void set_processing_cancel(bool active);
    [[nodiscard]] Point cursor() const;

    // The prompt library at the cursor (`cursor` in physical pixels). The show arms nothing; its callers
    // arm the Escape key that dismisses it.
    Result<> show_prompt_library(Point cursor);
    /// Hides it and disarms its Escape key; the keyboard stays where it is.
    void hide_prompt_library();
    /// The height that the page measured for its list, before the zoom, held within what the list may take.
    void resize_prompt_library(double height);
    /// While the user types into the library it takes the keyboard, and Escape reaches its page; after that
    /// the program the user came from gets the keyboard back.
    void set_prompt_library_focusable(bool focusable);
    [[nodiscard]] bool prompt_library_shown() const { return library_shown_.load(); }

    // The audio preview at the cursor. Hiding it hands the keyboard back to the program it showed over.
    void show_audio_preview(const AudioPreviewShow& show);
    void hide_audio_preview();

    [[nodiscard]] std::uint64_t generation(OverlayKind kind) const;
    [[nodiscard]] double zoom(OverlayKind kind) const;

private:
    using Reshow = std::function<void()>;

    OverlayAppearance appearance(OverlayKind kind) const;
    void save_foreground(OverlayKind kind);
    /// Creates the window if need be, waiting for a new page to load.
    Result<> ensure(OverlayKind kind);
    void place(OverlayKind kind, const OverlayPlacement& placement, double width, double height);
    /// Beside the window that had the keyboard when the overlay's show began.
    OverlayPlacement beside_source(OverlayKind kind, double margin, OverlayPosition position) const;
    void show_sequence(OverlayKind kind, std::string_view event, const std::string& payload,
                       const Reshow& reshow);
    void show_on_top(OverlayKind kind, std::string_view context);
    void hide_and_park(OverlayKind kind);
    std::uint64_t next_generation(OverlayKind kind);
    void size_window(OverlayKind kind, double width, double height);
    void size_and_place(OverlayKind kind, const OverlayPlacement& placement, double width, double height);
    void run_countdown(std::uint64_t generation, std::uint32_t seconds);
    void show_recording_state(std::string_view state, double base_width, double x, double y,
                              std::string_view context);
    OverlayHooks hooks() const;

    Shell& shell_;
    Tasks& tasks_;
    Clock& clock_;
    OverlayWaits waits_;
    mutable Guarded<OverlayHooks> hooks_{"Overlay hooks"};
    mutable Guarded<Shared<SettingsSchema>> settings_{"Overlay settings"};
    std::array<std::atomic<std::uint64_t>, overlay_kind_count> generations_{};
    std::array<std::atomic<std::uint64_t>, overlay_kind_count> saved_foreground_{};
    std::atomic<bool> chat_visible_ = false;
    /// The generation of the newest paste-trigger show, so that an older show never hides a newer one.
    std::atomic<std::uint64_t> latest_paste_trigger_show_ = 0;
    /// The prompt library's height as its page last set it (logical pixels, zoom included); 0 for none.
    std::atomic<double> library_height_{0};
    std::atomic<bool> library_shown_{false};
    std::atomic<bool> library_focusable_{false};
};

/// The processing feedback of one run started from the main window: shown when the run starts, ended on
/// every way out of it, unless the run was cancelled, whose cancellation already ended it.
class ProcessingGuard {
public:
    /// Without `show_overlay` only the Escape key that cancels the run is armed.
    ProcessingGuard(Overlays& overlays, bool show_overlay);
    ~ProcessingGuard();
    ProcessingGuard(const ProcessingGuard&) = delete;
    ProcessingGuard& operator=(const ProcessingGuard&) = delete;

    void disarm();

private:
    Overlays& overlays_;
    bool show_overlay_;
    bool active_ = true;
};

}  // namespace bw
