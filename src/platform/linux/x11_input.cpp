// Global input on X11. Listening goes through the RECORD extension, which reports every device event
// and every XTest request with the client that made it, so that our own simulated keys can be told from
// the user's and from another program's. Swallowing goes through synchronous passive grabs on the root
// window: each grabbed press freezes the keyboard until we either keep it or replay it to the window
// with the focus.

#include "platform/linux/x11_input.h"

#include "base/log.h"
#include "base/scope_exit.h"
#include "platform/input_hooks.h"
#include "platform/keystrokes.h"
#include "platform/linux/x11_keys.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/extensions/xtestproto.h>
#include <X11/keysym.h>

namespace bw::x11 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// How long our keys wait for the user to let go of the hotkey: while it is held, the program in front
/// takes our Ctrl+C or Ctrl+V for another chord. As long as the wait for the modifiers before a copy.
constexpr auto release_patience = milliseconds(2000);
constexpr auto release_poll = milliseconds(10);
/// A grabbed press of ours that never arrived is forgotten after this.
constexpr auto own_press_lifetime = milliseconds(1000);
constexpr auto hook_poll = milliseconds(50);

struct DisplayCloser {
    void operator()(Display* display) const {
        if (display) XCloseDisplay(display);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string display_error() {
    const char* const name = XDisplayName(nullptr);
    return fmt::format("cannot open the X display \"{}\"", name ? name : "");
}

/// The grab requests that failed because another program holds the same combination.
std::atomic<int> refused_grabs = 0;

int note_refused_grab(Display* /*display*/, XErrorEvent* error) {
    if (error->error_code == BadAccess) ++refused_grabs;
    return 0;
}

bool keymap_has(const std::array<char, 32>& keys, KeyCode code) {
    return (keys.at(code / 8) & (1 << (code % 8))) != 0;
}

class X11Input final : public InputHooks, public Keystrokes {
public:
    // ---- Keystrokes

    Result<> copy() override {
        return send([this](Display* display, const Keymap& keymap) -> Result<> {
            std::array<char, 32> down{};
            XQueryKeymap(display, down.data());
            for (const KeySym held : {XK_Shift_L, XK_Shift_R, XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift,
                                      XK_Super_L, XK_Super_R, XK_Control_L, XK_Control_R})
                if (const KeyCode code = XKeysymToKeycode(display, held); code != 0 && keymap_has(down, code))
                    key(display, code, false);
            return chord(display, keymap, XK_c);
        });
    }

    Result<> paste() override {
        return send([this](Display* display, const Keymap& keymap) { return chord(display, keymap, XK_v); });
    }

    Result<> enter() override {
        return send([this](Display* display, const Keymap& keymap) -> Result<> {
            const auto code = keymap.code_typing(XK_Return);
            if (!code) return fail("the keyboard has no Enter key");
            tap(display, *code);
            return {};
        });
    }

    // ---- InputHooks

    Result<> run(bool swallow, Handlers handlers, std::stop_token stop) override {
        // One run at a time: a new mode's grabs would clash with the old one's.
        const std::scoped_lock running(run_mutex_);
        TRY_ASSIGN(const auto own_base, own_id_base());

        const DisplayPtr control(XOpenDisplay(nullptr));
        DisplayPtr data(XOpenDisplay(nullptr));
        if (!control || !data) return fail(display_error());
        int major = 0;
        int event = 0;
        int error = 0;
        if (!XQueryExtension(control.get(), "XTEST", &major, &event, &error))
            return fail("the X server offers no XTEST extension");
        int version_major = 0;
        int version_minor = 0;
        if (!XRecordQueryVersion(control.get(), &version_major, &version_minor))
            return fail("the X server offers no RECORD extension");

        XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
        const ScopeExit free_ranges([&] {
            for (XRecordRange* range : ranges) XFree(range);
        });
        ranges[0]->device_events.first = KeyPress;
        ranges[0]->device_events.last = ButtonPress;
        ranges[1]->ext_requests.ext_major.first = ranges[1]->ext_requests.ext_major.last =
            static_cast<unsigned char>(major);
        ranges[1]->ext_requests.ext_minor.first = ranges[1]->ext_requests.ext_minor.last = X_XTestFakeInput;
        XRecordClientSpec clients = XRecordAllClients;
        const XRecordContext context = XRecordCreateContext(control.get(), 0, &clients, 1, ranges, 2);
        if (!context) return fail("the X server refused to report input");
        const ScopeExit free_context([&] {
            XRecordDisableContext(control.get(), context);
            XSync(control.get(), False);
            XRecordFreeContext(control.get(), context);
            XSync(control.get(), False);
        });
        XSync(control.get(), False);

        Listener listener{.input = *this,
                          .handlers = std::move(handlers),
                          .own_base = own_base,
                          .xtest_major = major,
                          .swallow = swallow,
                          .keymap = Keymap(control.get())};
        if (!XRecordEnableContextAsync(data.get(), context, &Listener::recorded,
                                       reinterpret_cast<XPointer>(&listener)))
            return fail("the X server refused to report input");
        // Closing the data connection reads the replies still queued on it, each through the callback, so it
        // is closed while the listener lives, and those late events reach no handler.
        const ScopeExit close_data([&] {
            listener.stopped = true;
            XRecordDisableContext(control.get(), context);
            XSync(control.get(), False);
            data.reset();
        });

        DisplayPtr grab;
        if (swallow) {
            grab.reset(XOpenDisplay(nullptr));
            if (!grab) return fail(display_error());
            XSelectInput(grab.get(), DefaultRootWindow(grab.get()), KeyPressMask);
        }
        log::info("[hotkeys] Listening to the X server's input{}", swallow ? ", swallowing hotkeys" : "");

        std::uint64_t grabbed_version = ~std::uint64_t{0};
        int grabbed_group = -1;
        while (!stop.stop_requested()) {
            // The user may switch layouts at any moment, and a letter may then sit on another key.
            listener.keymap = Keymap(control.get());
            if (grab && (grabbed_version != claimable_version_ || grabbed_group != listener.keymap.group())) {
                grabbed_version = claimable_version_;
                grabbed_group = listener.keymap.group();
                regrab(grab.get(), listener);
            }
            std::array<pollfd, 2> waiting{pollfd{ConnectionNumber(data.get()), POLLIN, 0},
                                          pollfd{grab ? ConnectionNumber(grab.get()) : -1, POLLIN, 0}};
            poll(waiting.data(), waiting.size(), static_cast<int>(hook_poll.count()));
            XRecordProcessReplies(data.get());
            while (grab && XPending(grab.get()) > 0) {
                XEvent next;
                XNextEvent(grab.get(), &next);
                if (next.type == KeyPress) listener.grabbed_press(grab.get(), next.xkey);
            }
        }
        if (grab) listener.release_all_grabs(grab.get());
        return {};
    }

    void set_claimable_keys(std::vector<std::uint32_t> keys) override {
        {
            const std::scoped_lock lock(claimable_mutex_);
            claimable_ = std::move(keys);
        }
        ++claimable_version_;
    }

    HeldModifiers held_modifiers() override {
        const std::scoped_lock lock(query_mutex_);
        if (!query_) query_.reset(XOpenDisplay(nullptr));
        if (!query_) return {};
        std::array<char, 32> keys{};
        XQueryKeymap(query_.get(), keys.data());
        const auto held = [&](std::initializer_list<KeySym> symbols) {
            return std::ranges::any_of(symbols, [&](KeySym symbol) {
                const KeyCode code = XKeysymToKeycode(query_.get(), symbol);
                return code != 0 && keymap_has(keys, code);
            });
        };
        return {.ctrl = held({XK_Control_L, XK_Control_R}),
                .alt = held({XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift}),
                .shift = held({XK_Shift_L, XK_Shift_R}),
                .cmd = held({XK_Super_L, XK_Super_R})};
    }

private:
    /// The state of one run, reached from the RECORD callback.
    struct Listener {
        X11Input& input;
        Handlers handlers;
        XID own_base;
        int xtest_major;
        bool swallow;
        Keymap keymap;
        /// Keys whose presses reach us through the grab rather than the record.
        std::set<KeyCode> grabbed;
        /// Events of our own XTest requests that the record has not reported yet. The server may drop one
        /// (a release of a key that is up), so they are forgotten after a while.
        struct OwnEvent {
            int type;
            int detail;
            Clock::time_point sent;
        };
        std::deque<OwnEvent> own_events;
        /// Set once the run ends: what the server still sends is dropped.
        bool stopped = false;

        static void recorded(XPointer self, XRecordInterceptData* data) {
            const ScopeExit free_data([data] { XRecordFreeData(data); });
            auto* const listener = reinterpret_cast<Listener*>(self);
            if (listener->stopped || data->data_len == 0 || !data->data) return;
            if (data->category == XRecordFromClient) listener->request(*data);
            if (data->category == XRecordFromServer) listener->device_event(*data);
        }

        void request(const XRecordInterceptData& data) {
            const unsigned char* const bytes = data.data;
            if (data.data_len * 4 < sizeof(xXTestFakeInputReq)) return;
            if (bytes[0] != xtest_major || bytes[1] != X_XTestFakeInput) return;
            if (data.id_base != own_base) return;
            const auto* const fake = reinterpret_cast<const xXTestFakeInputReq*>(bytes);
            own_events.push_back({fake->type, fake->detail, Clock::now()});
        }

        void device_event(const XRecordInterceptData& data) {
            const unsigned char* const bytes = data.data;
            const int type = bytes[0] & 0x7F;
            const int detail = bytes[1];
            std::erase_if(own_events,
                          [](const OwnEvent& own) { return Clock::now() - own.sent > own_press_lifetime; });
            if (const auto own = std::ranges::find_if(
                    own_events,
                    [&](const OwnEvent& own) { return own.type == type && own.detail == detail; });
                own != own_events.end()) {
                own_events.erase(own);
                return;
            }
            if (type == ButtonPress) {
                if (handlers.button_pressed) handlers.button_pressed(button(detail));
                return;
            }
            const auto key = keymap.virtual_key(static_cast<KeyCode>(detail));
            if (!key) return;
            if (type == KeyRelease) {
                if (handlers.key_released) handlers.key_released(*key);
            } else if (type == KeyPress && !(swallow && grabbed.contains(static_cast<KeyCode>(detail)))) {
                if (handlers.key_pressed) (void)handlers.key_pressed(*key);
            }
        }

        void grabbed_press(Display* display, const XKeyEvent& event) {
            bool claimed = false;
            if (!input.take_own_press(static_cast<KeyCode>(event.keycode)))
                if (const auto key = keymap.virtual_key(static_cast<KeyCode>(event.keycode));
                    key && handlers.key_pressed)
                    claimed = handlers.key_pressed(*key);
            XAllowEvents(display, claimed ? AsyncKeyboard : ReplayKeyboard, event.time);
            XFlush(display);
        }

        void release_all_grabs(Display* display) {
            XUngrabKey(display, AnyKey, AnyModifier, DefaultRootWindow(display));
            XSync(display, False);
            grabbed.clear();
            input.set_grabbed({});
        }

        static MouseButton button(int detail) {
            switch (detail) {
                case 1: return MouseButton::left;
                case 2: return MouseButton::middle;
                case 3: return MouseButton::right;
                case 8: return MouseButton::x1;
                case 9: return MouseButton::x2;
                default: return MouseButton::other;
            }
        }
    };

    void regrab(Display* display, Listener& listener) {
        listener.release_all_grabs(display);
        std::vector<std::uint32_t> keys;
        {
            const std::scoped_lock lock(claimable_mutex_);
            keys = claimable_;
        }
        const Window root = DefaultRootWindow(display);
        XSync(display, False);
        const auto previous = XSetErrorHandler(note_refused_grab);
        for (const std::uint32_t key : keys)
            for (const KeyCode code : listener.keymap.codes_of(key)) {
                refused_grabs = 0;
                // Any modifiers: more held modifiers do not prevent a match, and Caps Lock or Num Lock
                // must not stop the hotkey.
                XGrabKey(display, code, AnyModifier, root, False, GrabModeAsync, GrabModeSync);
                XSync(display, False);
                if (refused_grabs > 0) {
                    // Another program holds some combination on this key: take every other one.
                    for (unsigned mask = 0; mask < 256; ++mask)
                        XGrabKey(display, code, mask, root, False, GrabModeAsync, GrabModeSync);
                    XSync(display, False);
                    log::warn("[hotkeys] Another program holds some combinations of key {}", key);
                }
                listener.grabbed.insert(code);
            }
        XSetErrorHandler(previous);
        set_grabbed(listener.grabbed);
    }

    /// Runs `keys` on the injecting connection once the user has let go of every key.
    template <class Keys>
    Result<> send(Keys&& keys) {
        const std::scoped_lock lock(inject_mutex_);
        TRY(open_injector());
        Display* const display = injector_.get();
        TRY(wait_for_release(display));
        const Keymap keymap(display);
        auto sent = std::forward<Keys>(keys)(display, keymap);
        XSync(display, False);
        return sent;
    }

    Result<> chord(Display* display, const Keymap& keymap, KeySym letter) {
        const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
        const auto code = keymap.code_typing(letter);
        if (control == 0 || !code)
            return fail("the keyboard has no key for Ctrl+{}", XKeysymToString(letter));
        key(display, control, true);
        tap(display, *code);
        key(display, control, false);
        return {};
    }

    void tap(Display* display, KeyCode code) {
        key(display, code, true);
        key(display, code, false);
    }

    void key(Display* display, KeyCode code, bool press) {
        if (code == 0) return;
        if (press) note_own_press(code);
        XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    }

    /// Keys sent while others are held would reach the program as another chord, so none are sent then.
    static Result<> wait_for_release(Display* display) {
        const auto limit = Clock::now() + release_patience;
        while (Clock::now() < limit) {
            std::array<char, 32> keys{};
            XQueryKeymap(display, keys.data());
            if (std::ranges::all_of(keys, [](char byte) { return byte == 0; })) return {};
            std::this_thread::sleep_for(release_poll);
        }
        log::warn("[hotkeys] Keys still held after {} ms; ours are not sent", release_patience.count());
        return fail("keys were still held after {} ms", release_patience.count());
    }

    Result<> open_injector() {
        if (injector_) return {};
        injector_.reset(XOpenDisplay(nullptr));
        if (!injector_) return fail(display_error());
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(injector_.get(), &event, &error, &major, &minor)) {
            injector_.reset();
            return fail("the X server offers no XTEST extension");
        }
        // Our keys must never wait behind the user's grabs.
        XTestGrabControl(injector_.get(), True);
        return {};
    }

    Result<XID> own_id_base() {
        const std::scoped_lock lock(inject_mutex_);
        TRY(open_injector());
        // The connection's resource id base, under the name that the public header gives it.
        return reinterpret_cast<_XPrivDisplay>(injector_.get())->private3;
    }

    void set_grabbed(std::set<KeyCode> codes) {
        const std::scoped_lock lock(own_mutex_);
        grabbed_ = std::move(codes);
    }

    /// A grabbed press that our own keys cause comes back to us, and must pass on.
    void note_own_press(KeyCode code) {
        const std::scoped_lock lock(own_mutex_);
        if (grabbed_.contains(code)) own_presses_.emplace_back(code, Clock::now());
    }

    bool take_own_press(KeyCode code) {
        const std::scoped_lock lock(own_mutex_);
        std::erase_if(own_presses_,
                      [](const auto& press) { return Clock::now() - press.second > own_press_lifetime; });
        const auto found =
            std::ranges::find(own_presses_, code, &std::pair<KeyCode, Clock::time_point>::first);
        if (found == own_presses_.end()) return false;
        own_presses_.erase(found);
        return true;
    }

    std::mutex run_mutex_;
    std::mutex inject_mutex_;
    DisplayPtr injector_;
    std::mutex query_mutex_;
    DisplayPtr query_;
    std::mutex claimable_mutex_;
    std::vector<std::uint32_t> claimable_;
    std::atomic<std::uint64_t> claimable_version_ = 0;
    std::mutex own_mutex_;
    std::set<KeyCode> grabbed_;
    std::vector<std::pair<KeyCode, Clock::time_point>> own_presses_;
};

std::shared_ptr<X11Input> shared_input() {
    static const auto input = std::make_shared<X11Input>();
    return input;
}

}  // namespace

std::shared_ptr<InputHooks> input_hooks() {
    return shared_input();
}

std::shared_ptr<Keystrokes> keystrokes() {
    return shared_input();
}

}  // namespace bw::x11
