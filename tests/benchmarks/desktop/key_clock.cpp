// Watches the desktop's keyboard for the bench, through the program's own X11 hooks in a process of its
// own, so that it hears the keys of the program and of xdotool alike. Prints one line per key event:
// "key MS down|up VK", MS on the steady clock, VK a Windows key code. On the line "held" from its input it
// prints "held" and the X key codes that the server holds down, from XQueryKeymap.
#include "platform/input_hooks.h"
#include "platform/linux/x11_input.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <X11/Xlib.h>

namespace {

std::mutex output;

void print_key(std::uint32_t key, const char* direction) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const std::scoped_lock hold(output);
    std::printf("key %.3f %s %u\n", ms, direction, key);
    (void)std::fflush(stdout);
}

void print_held(Display* display) {
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    const std::scoped_lock hold(output);
    std::printf("held");
    for (int code = 0; code < 256; ++code)
        if ((keys.at(code / 8) >> (code % 8)) & 1) std::printf(" %d", code);
    std::printf("\n");
    (void)std::fflush(stdout);
}

}  // namespace

int main() {
    Display* const display = XOpenDisplay(nullptr);
    if (!display) {
        (void)std::fprintf(stderr, "key_clock: no X display\n");
        return 1;
    }
    const auto hooks = bw::x11::input_hooks();
    std::jthread listener([&](std::stop_token stop) {
        const auto ran = hooks->run(false,
                                    {.key_pressed =
                                         [](std::uint32_t key) {
                                             print_key(key, "down");
                                             return false;
                                         },
                                     .key_released = [](std::uint32_t key) { print_key(key, "up"); },
                                     .button_pressed = {}},
                                    stop);
        if (!ran) (void)std::fprintf(stderr, "key_clock: %s\n", ran.error().c_str());
    });
    {
        const std::scoped_lock hold(output);
        std::printf("ready\n");
        (void)std::fflush(stdout);
    }
    for (std::string line; std::getline(std::cin, line);)
        if (line == "held") print_held(display);
    listener.request_stop();
    listener.join();
    XCloseDisplay(display);
    return 0;
}
