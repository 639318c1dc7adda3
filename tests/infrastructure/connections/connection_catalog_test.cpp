#include "infrastructure/connections/connection_catalog.h"

#include "platform/files.h"
#include "platform/native.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

std::string record(std::string_view id, std::string_view extra = "") {
    return fmt::format(
        R"({{"connection_id":"{}","provider_id":"openai","capabilities":["llm"],"model_id":"m"{}}})", id,
        extra);
}

class ConnectionCatalogLoad : public testing::Test {
protected:
    ConnectionCatalogService load() { return {*files, folder.path()}; }

    TempDir folder;
    std::shared_ptr<Files> files = native::make_files();
};

TEST_F(ConnectionCatalogLoad, AFreshFolderGetsAnEmptyCatalog) {
    const auto service = load();
    EXPECT_FALSE(service.load_failed());
    EXPECT_EQ(folder.read("connections.json"), "{\n  \"catalog_version\": 1,\n  \"connections\": []\n}");
}

TEST_F(ConnectionCatalogLoad, RepairsInMemoryAndLeavesTheFileUntilTheNextSave) {
    const auto text = fmt::format(
        R"({{"connections":[{},{},{}]}})", record("a"),
        record("b", R"(,"system_prompt_chat":"","endpoint_url":"https://10.1.2.3/v1")"), record("b"));
    folder.write("connections.json", text);
    auto service = load();
    ASSERT_EQ(service.connections().size(), 2U);
    EXPECT_EQ(service.connections()[1].system_prompt_chat, "");
    EXPECT_EQ(service.connections()[0].system_prompt_chat, chat_prompt());
    EXPECT_EQ(service.connections()[0].system_prompt_promptbar, versatile_prompt());
    EXPECT_EQ(service.connections()[1].endpoint_url, "https://10.1.2.3/v1")
        << "a refused endpoint is kept, so that the key never goes to the public address instead";
    EXPECT_EQ(folder.read("connections.json"), text);
}

TEST_F(ConnectionCatalogLoad, AnUnusableFileIsKeptAndReported) {
    for (const auto* bytes : {"", "{\"connections\":[", "\xFF\xFE\x00", "{\"connections\":[{}]}"}) {
        folder.write("connections.json", bytes);
        const auto service = load();
        EXPECT_TRUE(service.load_failed()) << bytes;
        EXPECT_TRUE(service.content.connections.empty());
        EXPECT_EQ(folder.read("connections.json.bak"), bytes);
        EXPECT_EQ(folder.read("connections.json"), "{\n  \"catalog_version\": 1,\n  \"connections\": []\n}");
    }
}

TEST(ConnectionAddresses, OnlyReachWhatTheProviderMayReach) {
    struct Case {
        const char* url;
        bool local_provider;
        bool allowed;
    };
    for (const auto& [url, local, allowed] : {
             Case{"http://localhost:11434/v1", true, true},
             {"HTTP://LOCALHOST:11434", true, true},
             {"https://127.0.0.1/v1", false, true},
             {"http://localhost:4000/v1", false, true},
             {"http://[::1]:8080", true, true},
             {"https://api.example.com/v1", false, true},
             {"http://api.example.com/v1", false, false},
             {"http://api.example.com/v1", true, true},
             {"https://192.168.1.20/v1", true, false},
             {"https://172.20.0.1", false, false},
             {"https://172.32.0.1", false, true},
             {"https://169.254.169.254/latest", true, false},
             {"https://metadata.google.internal/", false, false},
             {"ftp://api.example.com", true, false},
             {"ws://localhost:1", true, false},
             {"https://", false, false},
             {"http://localhost.evil.example", false, false},
             {"https://user@192.168.1.1", false, false},
             {"https://api.example.com@10.0.0.1", false, false},
             {"https://10.0.0.1#@api.example.com", false, false},
             {"https://10.0.0.1?@api.example.com", false, false},
         })
        EXPECT_EQ(is_allowed_endpoint(url, local), allowed) << url << (local ? " (local)" : "");

    for (const auto& [url, allowed] : {std::pair{"https://login.example.com/token", true},
                                       {"http://login.example.com/token", false},
                                       {"https://localhost/token", false},
                                       {"https://10.0.0.8/token", false}})
        EXPECT_EQ(is_allowed_token_url(url), allowed) << url;
}

TEST(ConnectionValidation, AnswersTheFirstRuleBroken) {
    const auto with_fields = [](std::vector<CustomRequestField> fields) {
        ConnectionDefinition connection;
        connection.custom_fields = std::move(fields);
        return connection;
    };
    const CustomRequestField dotted{.name = "x.y"};
    std::vector<ConnectionDefinition> cases(9);
    cases[0].display_name = std::string(201, 'a');
    cases[1] = with_fields(std::vector(21, dotted));
    cases[2] = with_fields({{.name = "Content-Type"}});
    cases[3] = with_fields({dotted});
    cases[4] = with_fields({{.name = "X-Key", .value = std::string(10001, 'v')}});
    cases[5] =
        with_fields({{.name = "X-Key", .value = std::string(20000, 'v'), .is_secret = true}, {.name = ""}});
    cases[6].max_completion_tokens = 0;
    cases[7].keep_alive_minutes = 1441;
    cases[8].keep_alive_minutes = 1440;
    const std::string invalid_name =
        "Custom field name 'x.y' contains invalid characters. Only ASCII alphanumeric, hyphens, and "
        "underscores are allowed.";
    const std::vector<std::string> answers{
        "display_name exceeds maximum length (200 characters)",
        "Too many custom fields (maximum 20)",
        "Custom field name 'Content-Type' is a reserved HTTP header and cannot be used.",
        invalid_name,
        "custom_field.X-Key exceeds maximum length (10000 characters)",
        "<succeeded>",
        "max_completion_tokens must be between 1 and 128000",
        "keep_alive_minutes must be between 0 and 1440",
        "<succeeded>",
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(error_of(validate_connection(cases[i])), answers[i]) << i;
}

TEST(ConnectionPrompts, FillOnlyWhatIsMissing) {
    ConnectionDefinition speech{.capabilities = {Capability::stt}, .system_prompt_chat = ""};
    fill_default_system_prompts(speech);
    EXPECT_EQ(speech.system_prompt, transformation_prompt());
    EXPECT_EQ(speech.system_prompt_chat, "");
    EXPECT_THAT(speech.system_prompt_transcribe.value_or(""),
                testing::StartsWith("Transcribe the following audio"));
    EXPECT_EQ(speech.audio_mode, AudioMode::transcribe);
    EXPECT_EQ(transformation_prompt().size(), 417U);

    ConnectionDefinition text{.capabilities = {Capability::llm}};
    fill_default_system_prompts(text);
    EXPECT_FALSE(text.system_prompt_transcribe);
    EXPECT_FALSE(text.audio_mode);
}

}  // namespace
}  // namespace bw
