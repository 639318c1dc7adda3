#include "state/create_app_state.h"

#include "application/events.h"
#include "base/text.h"
#include "config/settings.h"
#include "fakes/fake_credentials.h"
#include "fakes/fake_shell.h"
#include "support/app/test_app.h"
#include "support/captured_log.h"

#include <filesystem>

namespace bw {
namespace {

using testing::HasSubstr;

std::string catalog_of(std::initializer_list<std::string_view> records) {
    return fmt::format(R"({{"connections":[{}]}})", join(records, ","));
}

std::string record(std::string_view id, std::string_view capabilities, std::string_view default_for = "") {
    return fmt::format(R"({{"connection_id":"{}","provider_id":"openai","capabilities":[{}],"model_id":"m",)"
                       R"("default_for":[{}]}})",
                       id, capabilities, default_for);
}

TEST(CreateAppState, RoutingDefaultsAreRebuiltFromConnectionsWithAKey) {
    TestApp app;
    app.write_data("settings.json", R"({"routing_defaults":{"default_llm_connection_id":"gone"}})");
    app.write_data("connections.json",
                   catalog_of({record("no_key", R"("llm","tts")", R"("llm")"),
                               record("first", R"("llm","tts")"), record("second", R"("llm")", R"("llm")")}));
    for (const auto* id : {"first", "second"})
        ASSERT_OK(app.credentials->write("Brindlewharf", fmt::format("{}::api_key", id), "sk"));
    CapturedLog log;

    const auto settings = app.state().settings->copy();
    EXPECT_EQ(settings.routing_defaults.default_llm_connection_id, "second");
    EXPECT_EQ(settings.routing_defaults.default_tts_connection_id, "first");
    EXPECT_EQ(settings.routing_defaults.default_stt_connection_id, std::nullopt);
    EXPECT_THAT(log.text(), HasSubstr("Clearing stale routing default: gone"));
    EXPECT_THAT(log.text(), HasSubstr("Auto-assigned routing default for 'tts' -> 'first' (fallback)"));
    EXPECT_THAT(app.read_data("settings.json"), HasSubstr(R"("default_llm_connection_id": "second")"));
}

TEST(CreateAppState, AFreshHomeWarnsOfNothing) {
    TestApp app;
    send_startup_warning(app.state());
    EXPECT_TRUE(app.shell->emitted("action-error").empty());
    EXPECT_THAT(app.read_data("connections.json"), HasSubstr(R"("connections": [])"));
    EXPECT_FALSE(std::filesystem::exists(app.home / ".brindlewharf/settings.json"));
}

TEST(CreateAppState, CorruptCatalogsAreNamedOnceTheMainPageListensAndTruthfully) {
    TestApp app;
    app.write_data("actions.json", "{\"actions\":[");
    app.write_data("connections.json", "\xFF\xFE binary");
    // A folder where the copy should go: no backup can be made.
    std::filesystem::create_directories(app.home / ".brindlewharf/connections.json.bak/x");

    app.state();
    EXPECT_TRUE(app.shell->emitted("action-error").empty());
    send_startup_warning(app.state());
    send_startup_warning(app.state());

    const auto warnings = app.shell->emitted("action-error");
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0]["level"], "warning");
    EXPECT_EQ(warnings[0]["bring_to_front"], true);
    const auto message = warnings[0]["message"].get<std::string>();
    EXPECT_THAT(message, HasSubstr("(Actions). A backup (.bak) was created."));
    EXPECT_THAT(message, HasSubstr("(Connections). No backup could be made"));
    EXPECT_EQ(app.read_data("connections.json"), "\xFF\xFE binary");
    EXPECT_EQ(app.read_data("actions.json.bak"), "{\"actions\":[");
}

TEST(CreateAppState, AMainHotkeyThatCannotBeReadIsNamedOnceTheMainPageListens) {
    for (const auto& [hotkey, warned] : {std::pair{"ctrl+shift+v", true}, {"<shift>+<ctrl>+v", false}}) {
        TestApp app;
        app.write_data("settings.json",
                       fmt::format(R"({{"actions": {{"main_trigger": {{"hotkey": "{}"}}}}}})", hotkey));
        app.state();
        EXPECT_TRUE(app.shell->emitted("action-error").empty()) << hotkey;
        send_startup_warning(app.state());
        send_startup_warning(app.state());

        const auto warnings = app.shell->emitted("action-error");
        ASSERT_EQ(warnings.size(), warned ? 1U : 0U) << hotkey;
        if (!warned) continue;
        EXPECT_EQ(warnings[0]["level"], "warning");
        EXPECT_EQ(
            warnings[0]["message"],
            "Warning: the hotkey \"ctrl+shift+v\" of the main trigger cannot be read, so Ctrl+V serves as "
            "the main trigger for now. Choose another one in Settings.");
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(CreateAppState, SecretFieldValuesLeftInAnOlderFileMoveToTheKeyring) {
    TestApp app;
    app.write_data(
        "connections.json",
        catalog_of({R"({"connection_id":"c","provider_id":"p","capabilities":[],"model_id":"m",)"
                    R"("custom_fields":[{"name":"X-Key","value":"hidden-7","transport":"header",)"
                    R"("is_secret":true},{"name":"X-Plain","value":"shown","transport":"query"}]})"}));
    app.state();
    EXPECT_EQ(app.credentials->entries().at("Brindlewharf/c::custom_fields"), R"({"X-Key":"hidden-7"})");
    const auto stored = app.read_data("connections.json");
    EXPECT_THAT(stored, testing::Not(HasSubstr("hidden-7")));
    EXPECT_THAT(stored, HasSubstr("shown"));
}

}  // namespace
}  // namespace bw
