/*
 * Lets a test press a hotkey and see what the run did from end to end: `press` hands an action's
 * id to the trigger router, the loopback route answers chat calls, and the simulated pastes
 * collect in `pasted`. The constructor needs its order: the service starts first because the
 * connection file holds its port, and both files are written before `app.state()` starts the core.
 * Tests steer the outcome through `selection`, `status` and `during_call`.
 */
#pragma once

#include "application/orchestration/run_overlays.h"
#include "application/orchestration/trigger_router.h"
#include "base/json.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_hooks.h"
#include "fakes/fake_keystrokes.h"
#include "fakes/fake_run_overlays.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/history/history_store.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"

#include <atomic>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace bw {

/// The whole core with an AI service on loopback, and a program in front that copies its selection on
/// Ctrl+C and pastes the clipboard on Ctrl+V.
struct RunDesk {
    RunDesk() {
        service.server().Post(
            "/v1/chat/completions", [this](const httplib::Request& request, httplib::Response& response) {
                ++calls;
                // Runs before `status` is read, so the hook can still change how this very call
                // ends.
                if (during_call) during_call();
                if (status != 200) {
                    response.status = status;
                    response.set_content(R"({"error": {"message": "model overloaded"}})", "application/json");
                    return;
                }
                const auto body = Json::parse(request.body);
                // Content "Fix this:\nab cd" leaves "ab cd", answered as "AB CD". Without a
                // newline, `npos + 1` wraps to 0 and nothing is erased; of a text with several
                // lines, just the last one remains.
                std::string input = body["messages"].back()["content"];
                // The text to work on comes last, after the instruction.
                input.erase(0, input.rfind('\n') + 1);
                response.set_content(
                    Json{{"choices", {{{"message", {{"role", "assistant"}, {"content", reply(input)}}}}}},
                         {"usage", {{"prompt_tokens", 3}, {"completion_tokens", 2}, {"total_tokens", 5}}}}
                        .dump(),
                    "application/json");
            });
        service.start();
        keys->on_copy = [this] {
            if (selection) app.clipboard->copy_by_user({.text = selection});
        };
        // A paste with no text on the clipboard is recorded as an empty string, so it still
        // counts.
        keys->on_paste = [this] { pasted.lock()->push_back(app.clipboard->text().value_or("")); };
        app.write_data("connections.json", Json{{"connections",
                                                 {{{"connection_id", "c1"},
                                                   {"display_name", "Local"},
                                                   {"provider_id", "llamacpp"},
                                                   {"capabilities", {"llm"}},
                                                   {"model_id", "m"},
                                                   {"default_for", {"llm"}},
                                                   {"endpoint_url", service.url("/v1")}}}}}
                                               .dump());
        // The id must match the `connection_id` written above.
        app.write_data("settings.json", R"({"routing_defaults": {"default_llm_connection_id": "c1"}})");
        auto& state = app.state();
        // These two settings belong to this state object; one created after `app.stop()` does not
        // get them from here.
        state.overlays = overlays;
        state.route_trigger = [&state](std::optional<std::string> id) {
            route_hotkey_trigger(state, std::move(id));
        };
    }

    /// The service answers in capitals, so that a test sees which text it was given.
    static std::string reply(std::string input) {
        // `toupper` is undefined for negative values, which UTF-8 bytes are where `char` is
        // signed.
        for (char& c : input) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return input;
    }

    // The reference points into the catalog and outlives the lock taken here, so don't keep it
    // across another `add`.
    ActionDefinition& add(ActionDefinition action) {
        action.enabled = true;
        if (action.name.empty()) action.name = action.id;
        auto catalog = app.state().action_catalog->lock();
        return catalog->actions().emplace_back(std::move(action));
    }

    void press(const std::string& id) { route_hotkey_trigger(app.state(), id); }

    std::vector<HistoryEntry> history() { return app.state().history->lock()->recent(100); }

    TestApp app;
    LoopbackServer<> service;
    std::atomic<int> calls = 0;
    int status = 200;
    // Called on a thread of the service while the client still waits, so a test can act in the
    // middle of a call.
    std::function<void()> during_call;
    // Copied from `app`, which must therefore be declared above it.
    std::shared_ptr<FakeKeystrokes> keys = app.keystrokes;
    std::shared_ptr<FakeRunOverlays> overlays = std::make_shared<FakeRunOverlays>();
    std::optional<std::string> selection;
    Guarded<std::vector<std::string>> pasted{"Pasted"};
};

}  // namespace bw
