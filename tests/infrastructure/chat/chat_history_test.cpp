#include "infrastructure/chat/chat_history.h"

#include "fakes/fake_clock.h"
#include "platform/native.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace bw {
namespace {

class ChatHistoryTest : public testing::Test {
protected:
    ChatHistoryService open(bool persist = true) {
        return {*files, folder / "chat_history.json", persist, clock};
    }
    [[nodiscard]] Json saved() const { return Json::parse(folder.read("chat_history.json")); }
    static ChatMessage user(std::string text) { return {ChatRole::user, std::move(text), 1.0, std::nullopt}; }

    TempDir folder;
    std::shared_ptr<Files> files = native::make_files();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

TEST(ChatTitle, CollapsesWhiteSpaceAndCutsAtACharacterBoundary) {
    const std::string hundred(100, 'a');
    const struct {
        std::string text;
        std::string title;
    } cases[] = {
        {"  two\r\n\twords  ", "two words"},
        {"   ", ""},
        {hundred, hundred},
        {hundred + "b", hundred + "..."},
        {std::string(99, 'a') + "\u20ac" + "tail", std::string(99, 'a') + "..."},
        {"a\u00a0b\u2003c", "a b c"},
    };
    for (const auto& [text, title] : cases) EXPECT_EQ(chat_title_from_text(text), title) << text;
}

TEST(ChatTime, WritesAsManyFractionDigitsAsTheTimeNeeds) {
    using namespace std::chrono;
    const system_clock::time_point base{seconds(1'800'000'000)};
    EXPECT_EQ(chat_time_text(base), "2027-01-15T08:00:00+00:00");
    EXPECT_EQ(chat_time_text(base + 250ms), "2027-01-15T08:00:00.250+00:00");
    EXPECT_EQ(chat_time_text(base + 1500us), "2027-01-15T08:00:00.001500+00:00");
    EXPECT_EQ(chat_time_text(base + 100ns), "2027-01-15T08:00:00.000000100+00:00");
}

TEST_F(ChatHistoryTest, TheFirstUserMessageWithTextTitlesAndTheFileFollowsEveryChange) {
    auto chat = open();
    const auto created = chat.create("c1", std::nullopt);
    ASSERT_TRUE(succeeded(created));
    EXPECT_EQ(created->id.size(), 36u);
    EXPECT_EQ(saved()["conversations"][0]["system_prompt"], nullptr);

    ASSERT_TRUE(succeeded(chat.append(created->id, {ChatRole::assistant, "hello", 1.0, std::nullopt})));
    ASSERT_TRUE(succeeded(chat.append(created->id, user("  "))));
    EXPECT_EQ(chat.find(created->id)->title, "");
    ASSERT_TRUE(succeeded(chat.append(created->id, user("Plan the trip"))));
    EXPECT_EQ(chat.find(created->id)->title, "Plan the trip");
    EXPECT_EQ(error_of(chat.append("nope", user("x"))), "Conversation not found: nope");

    const auto message = saved()["conversations"][0]["messages"][0];
    EXPECT_EQ(message, Json::parse(R"({"role": "assistant", "content": "hello", "timestamp": 1.0,
                                       "token_usage": null})"));
    EXPECT_NE(folder.read("chat_history.json").find("\n  \"conversations\": ["), std::string::npos);
}

TEST_F(ChatHistoryTest, CreationEvictsTheLeastRecentlyUpdatedAndTheListIsNewestFirst) {
    auto chat = open(false);
    std::vector<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        clock->advance(1ms);
        ids.push_back(chat.create("c", std::nullopt)->id);
    }
    clock->advance(1ms);
    ASSERT_TRUE(succeeded(chat.update(ids[0], std::nullopt, std::nullopt, std::nullopt)));
    clock->advance(1ms);
    const auto newest = chat.create("c", std::nullopt)->id;

    const auto list = chat.summaries();
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list[0].id, newest);
    EXPECT_EQ(list[1].id, ids[0]);
    EXPECT_FALSE(chat.contains(ids[1]));
    EXPECT_FALSE(std::filesystem::exists(folder / "chat_history.json"));
}

TEST_F(ChatHistoryTest, PersistenceOnWritesWhatMemoryHoldsAndOffDeletesTheFile) {
    auto chat = open(false);
    const auto id = chat.create("c", "be brief")->id;
    chat.set_persist(true);
    EXPECT_EQ(saved()["conversations"][0]["id"], id);
    EXPECT_EQ(saved()["catalog_version"], 1);

    chat.set_persist(false);
    EXPECT_FALSE(std::filesystem::exists(folder / "chat_history.json"));
    EXPECT_TRUE(chat.contains(id));
    EXPECT_EQ(open().conversations().size(), 0u);
}

TEST_F(ChatHistoryTest, AFileThatDoesNotReadIsCopiedAsideBeforeTheNextSave) {
    const std::string bad = R"({"conversations": [{"id": "a", "title": "", "connection_id": "c",
        "messages": [{"role": "robot", "content": "", "timestamp": 1}], "created_at": "", "updated_at": ""}]})";
    folder.write("chat_history.json", bad);
    auto chat = open();
    EXPECT_EQ(chat.load_outcome(), LoadOutcome::backed_up);
    EXPECT_TRUE(chat.conversations().empty());
    EXPECT_EQ(folder.read("chat_history.bak"), "<unreadable>");
    EXPECT_EQ(folder.read("chat_history.json.bak"), bad);
    ASSERT_TRUE(succeeded(chat.create("c", std::nullopt)));
    EXPECT_EQ(folder.read("chat_history.json.bak"), bad);

    folder.write("chat_history.json", R"({"conversations": [{"id": "a", "title": "t", "connection_id": "c",
        "system_prompt": null, "messages": [{"role": "user", "content": "hi", "timestamp": 5, "extra": 1}],
        "created_at": "x", "updated_at": "y"}]})");
    const auto loaded = open();
    ASSERT_EQ(loaded.conversations().size(), 1u);
    EXPECT_FALSE(loaded.conversations()[0].messages[0].token_usage);
}

TEST_F(ChatHistoryTest, AResultChatSparesAnEmptyConversationAwaitingItsFirstReply) {
    Guarded<ChatHistoryService> chat("Chat history", open(false));
    const auto idle = chat.lock()->create("c", std::nullopt)->id;
    const auto sending = chat.lock()->create("c", std::nullopt)->id;
    chat.lock()->begin_send(sending);

    const auto id = create_result_chat(chat, "c", "sys", "", std::string(150, 'r'));
    ASSERT_TRUE(succeeded(id));
    const auto history = chat.lock();
    EXPECT_FALSE(history->contains(idle));
    EXPECT_TRUE(history->contains(sending));
    const auto made = *history->find(*id);
    ASSERT_EQ(made.messages.size(), 2u);
    EXPECT_EQ(made.messages[0].content, "");
    EXPECT_NEAR(made.messages[1].timestamp - made.messages[0].timestamp, 0.001, 1e-6);
    EXPECT_EQ(made.title, std::string(100, 'r') + "...");
    EXPECT_EQ(made.system_prompt, "sys");
}

}  // namespace
}  // namespace bw
