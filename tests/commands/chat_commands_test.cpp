#include "config/settings.h"
#include "fakes/fake_clock.h"
#include "infrastructure/chat/chat_history.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/app/test_app.h"
#include "support/checks.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace bw {
namespace {

/// Answers from a script and keeps what each call sent.
class ScriptedProvider final : public AiProvider {
public:
    using Reply = std::function<ProviderResult<ChatResponse>()>;
    ScriptedProvider(std::vector<std::vector<ProviderMessage>>& sent, Reply reply)
        : sent_(sent), reply_(std::move(reply)) {}
    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                      const ProviderConfig& /*config*/) override {
        sent_.push_back(messages);
        return reply_();
    }

private:
    std::vector<std::vector<ProviderMessage>>& sent_;
    Reply reply_;
};

class ChatCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        app.write_data("connections.json", R"({"connections": [
            {"connection_id": "c1", "display_name": "Work", "provider_id": "fake", "capabilities": ["llm"],
             "model_id": "m", "system_prompt": "general", "system_prompt_chat": "chatty"},
            {"connection_id": "c2", "display_name": "Plain", "provider_id": "fake", "capabilities": ["llm"],
             "model_id": "m", "system_prompt": "general"}]})");
        app.write_data("settings.json", R"({"chat_persist_history": true})");
        auto& state = app.state();
        state.provider_registry = make_guarded<ProviderRegistry>("Provider registry");
        ProviderPreset preset;
        preset.provider_id = "fake";
        state.provider_registry->lock()->add(
            preset, [this] { return std::make_unique<ScriptedProvider>(sent, [this] { return reply(); }); });
        // The connection catalog fills in the chat prompt, so the second connection goes without by hand.
        state.connection_catalog->lock()->connections()[1].system_prompt_chat.reset();
    }

    std::string create(const Json& arguments) { return app.ok("create_chat_conversation", arguments)["id"]; }
    Result<Json> send(const std::string& id, const std::string& content, const Json& extra = Json::object()) {
        Json arguments = extra;
        arguments["conversationId"] = id;
        arguments["content"] = content;
        return app.call("send_chat_message", arguments);
    }
    Json messages(const std::string& id) { return app.ok("get_chat_conversation", {{"id", id}})["messages"]; }

    TestApp app;
    std::vector<std::vector<ProviderMessage>> sent;
    ScriptedProvider::Reply reply = [] { return ChatResponse{"| a |\n|---|\n| 1 |", TokenUsage{3, 4, 7}}; };
};

TEST_F(ChatCommandsTest, TheSecondMessageCarriesTheFirstExchangeAndTheReplyIsStoredAsItCame) {
    const auto id = create({{"connectionId", "c1"}});
    const auto first = send(id, "Make a table", {{"imageBase64", "data:image/png;base64,AAAA"}});
    ASSERT_TRUE(succeeded(first));
    EXPECT_EQ((*first)["content"], "| a |\n|---|\n| 1 |");
    EXPECT_EQ((*first)["token_usage"]["total_tokens"], 7);
    ASSERT_TRUE(succeeded(send(id, "Again")));

    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].size(), 4u);
    EXPECT_EQ(sent[1][0].role, "system");
    EXPECT_EQ(sent[1][0].content, "chatty");
    EXPECT_EQ(sent[1][1].content, "Make a table");
    EXPECT_FALSE(sent[1][1].image);
    EXPECT_EQ(sent[0].back().image, "data:image/png;base64,AAAA");
    EXPECT_EQ(sent[1][2].role, "assistant");
    EXPECT_EQ(sent[1][3].content, "Again");

    const auto stored = messages(id);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[1], *first);
    EXPECT_NEAR(stored[1]["timestamp"].get<double>() - stored[0]["timestamp"].get<double>(), 0.001, 1e-6);
    EXPECT_EQ(app.ok("get_chat_conversations")[0]["title"], "Make a table");
    EXPECT_EQ(Json::parse(app.read_data("token_usage.json"))["by_connection"]["c1"]["total_tokens"], 14);

    app.stop();
    EXPECT_EQ(messages(id).size(), 4u);
}

TEST_F(ChatCommandsTest, TheSystemPromptComesFromTheRequestTheWizardOrTheConnection) {
    const auto prompt_of = [&](const Json& arguments) {
        return app.ok("create_chat_conversation", arguments)["system_prompt"];
    };
    EXPECT_EQ(prompt_of({{"connectionId", "c1"}}), "chatty");
    EXPECT_EQ(prompt_of({{"connectionId", "c2"}}), "general");
    EXPECT_EQ(prompt_of({{"connectionId", "gone"}}), nullptr);
    EXPECT_EQ(prompt_of({{"connectionId", "c1"}, {"systemPrompt", ""}}), "");
    const auto wizard =
        prompt_of({{"connectionId", "c1"}, {"systemPrompt", "x"}, {"context", "regex_wizard"}});
    EXPECT_TRUE(wizard.get<std::string>().starts_with("You are a regex assistant built into Brindlewharf"));
    EXPECT_EQ(prompt_of({{"connectionId", "c1"}, {"context", "REGEX_WIZARD"}}), "chatty");

    // An empty prompt of the conversation's own sends none, even where the connection has one.
    const auto id = create({{"connectionId", "c1"}, {"systemPrompt", ""}});
    ASSERT_TRUE(succeeded(send(id, "")));
    ASSERT_EQ(sent.back().size(), 1u);
    EXPECT_EQ(sent.back()[0].content, "");
}

TEST_F(ChatCommandsTest, TheMessageTextJoinsTheAttachmentAndIsLimited) {
    const auto id = create({{"connectionId", "c2"}});
    ASSERT_TRUE(succeeded(send(id, "see below", {{"attachedText", "doc"}})));
    EXPECT_EQ(sent.back().back().content, "see below\n\ndoc");
    ASSERT_TRUE(succeeded(send(id, "", {{"attachedText", "doc"}})));
    EXPECT_EQ(sent.back().back().content, "doc");
    ASSERT_TRUE(succeeded(send(id, std::string(100'000, 'x'), {{"attachedText", ""}})));

    EXPECT_EQ(error_of(send(id, std::string(100'001, 'x'))), "Message exceeds maximum length");
    EXPECT_EQ(error_of(send(id, std::string(60'000, 'x'), {{"attachedText", std::string(40'000, 'y')}})),
              "Message exceeds maximum length");
    EXPECT_EQ(error_of(send("missing", "hi")), "Chat conversation not found");
    EXPECT_EQ(messages(id).size(), 6u);
}

TEST_F(ChatCommandsTest, AFailedSendLeavesTheConversationAsItWas) {
    const auto id = create({{"connectionId", "c1"}});
    ASSERT_TRUE(succeeded(send(id, "one")));
    const auto before = app.ok("get_chat_conversation", {{"id", id}});

    reply = []() -> ProviderResult<ChatResponse> {
        return provider_failure(ErrorCategory::provider_error, "Invalid API key");
    };
    EXPECT_EQ(error_of(send(id, "two")), "Invalid API key");
    EXPECT_EQ(app.ok("get_chat_conversation", {{"id", id}}), before);

    reply = []() -> ProviderResult<ChatResponse> { return ChatResponse{" \n", std::nullopt}; };
    EXPECT_EQ(error_of(send(id, "two")), "The model sent an empty reply.");
    EXPECT_EQ(app.ok("get_chat_conversation", {{"id", id}}), before);

    // The beginning of a cut-off reply is kept, and marked.
    reply = []() -> ProviderResult<ChatResponse> {
        return ChatResponse{"The first half", std::nullopt, true};
    };
    ASSERT_TRUE(succeeded(send(id, "long")));
    EXPECT_THAT(messages(id).back()["content"].get<std::string>(),
                testing::StartsWith("The first half\n\n*The reply was cut off at the connection’s limit of"));

    // Deleted while the reply was on its way.
    reply = [&]() -> ProviderResult<ChatResponse> {
        EXPECT_EQ(app.ok("delete_chat_conversation", {{"id", id}}), "deleted");
        return ChatResponse{"late", TokenUsage{1, 1, 2}};
    };
    EXPECT_EQ(error_of(send(id, "three")), "Conversation not found: " + id);
    EXPECT_EQ(Json::parse(app.read_data("token_usage.json"))["by_connection"]["c1"]["total_tokens"], 7);
}

TEST_F(ChatCommandsTest, AFailedSaveKeepsBothMessagesAndCountsTheirTokens) {
    const auto id = create({{"connectionId", "c1"}});
    const auto data_file = app.state().data_dir / "chat_history.json";
    std::filesystem::remove(data_file);
    std::filesystem::create_directories(data_file / "blocked");

    EXPECT_THAT(error_of(send(id, "hello")), testing::HasSubstr("ChatHistory: write error"));
    EXPECT_EQ(messages(id).size(), 2u);
    EXPECT_EQ(Json::parse(app.read_data("token_usage.json"))["by_connection"]["c1"]["total_tokens"], 7);
}

TEST_F(ChatCommandsTest, MetadataUpdatesRetitleMoveToTheTopAndKeepAPromptUnlessReplaced) {
    const auto older = create({{"connectionId", "c1"}});
    app.clock->advance(5ms);
    const auto newer = create({{"connectionId", "c1"}});
    EXPECT_EQ(app.ok("get_chat_conversations")[0]["id"], newer);

    app.clock->advance(5ms);
    EXPECT_EQ(app.ok("update_chat_conversation_meta", {{"id", older}}), "updated");
    EXPECT_EQ(app.ok("get_chat_conversations")[0]["id"], older);
    EXPECT_EQ(app.ok("update_chat_conversation_meta",
                     {{"id", older}, {"title", std::string(300, 't')}, {"connectionId", "c2"}}),
              "updated");
    const auto conversation = app.ok("get_chat_conversation", {{"id", older}});
    EXPECT_EQ(conversation["title"], std::string(100, 't') + "...");
    EXPECT_EQ(conversation["connection_id"], "c2");
    EXPECT_EQ(conversation["system_prompt"], "chatty");

    EXPECT_EQ(app.ok("delete_chat_conversation", {{"id", older}}), "deleted");
    EXPECT_EQ(error_of(app.call("delete_chat_conversation", {{"id", older}})),
              "Conversation not found: " + older);
    EXPECT_EQ(error_of(app.call("update_chat_conversation_meta", {{"id", older}})),
              "Conversation not found: " + older);
}

TEST_F(ChatCommandsTest, TurningPersistenceOffDeletesTheFileAndARestartForgets) {
    const auto id = create({{"connectionId", "c1"}});
    ASSERT_TRUE(succeeded(send(id, "keep me")));
    app.ok("patch_settings", {{"patch", {{"chat_persist_history", false}}}});
    EXPECT_EQ(app.read_data("chat_history.json"), "<unreadable>");
    EXPECT_EQ(messages(id).size(), 2u);
    app.stop();
    EXPECT_EQ(app.ok("get_chat_conversations"), Json::array());
}

}  // namespace
}  // namespace bw
