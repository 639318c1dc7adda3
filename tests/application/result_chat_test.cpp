/*
 * Hotkeys pressed on a RunDesk lead to the chat display, and the tests read the outcome from two
 * places: the conversations in the chat history and the list of overlays shown. The last test
 * calls the functions behind this directly, first choosing a connection and then opening a chat
 * from a finished question and answer.
 */
#include "application/chat/result_chat.h"

#include "application/overlays/overlays.h"
#include "config/settings.h"
#include "infrastructure/chat/chat_history.h"
#include "support/app/run_desk.h"
#include "support/checks.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(ResultChat, AnActionWhoseResultGoesToAChatOpensItAsAConversation) {
    RunDesk desk;
    desk.app.clipboard->copy_by_user({.text = "draft"});
    desk.add({.id = "a1",
              .mode = ActionMode::ai_transform,
              .hotkey_execution_mode = ExecutionMode::overlay,
              .prompt_text = "Shout it",
              .overlay_display_type = OverlayDisplayType::chat});
    desk.press("a1");

    const auto conversations = desk.app.state().chat_history->lock()->conversations();
    ASSERT_EQ(conversations.size(), 1U);
    const auto& chat = conversations.front();
    EXPECT_EQ(chat.connection_id, "c1");
    ASSERT_EQ(chat.messages.size(), 2U);
    // The second message is the result, the copied "draft" in capitals.
    EXPECT_EQ(chat.messages[1].content, "DRAFT");
    EXPECT_EQ(desk.overlays->shown().back(), "chat: " + chat.id);
}

TEST(ResultChat, TheChatHotkeyOpensAFullChatAndClosesAnOpenOne) {
    RunDesk desk;
    desk.press("__chat__");
    // The chat may appear after the key press returns, so wait for it before reading the last
    // overlay.
    EXPECT_TRUE(eventually([&] { return desk.overlays->chat_visible(); }));
    EXPECT_EQ(desk.overlays->shown().back(), "chat: full");
    desk.press("__chat__");
    EXPECT_EQ(desk.overlays->shown().back(), "chat: hide");
}

TEST(ResultChat, APopUpTurnsIntoAChatWithAConnectionThatCanChat) {
    RunDesk desk;
    auto& state = desk.app.state();
    EXPECT_EQ(result_chat_connection(state, "c1"), "c1");
    // An id that names no connection still gives c1. Once the default LLM connection is reset, an
    // empty id gives an empty string.
    EXPECT_EQ(result_chat_connection(state, "gone"), "c1");
    state.settings->lock()->routing_defaults.default_llm_connection_id.reset();
    EXPECT_EQ(result_chat_connection(state, ""), "");

    ASSERT_OK(open_result_chat(state, "c1", "Question", "Answer", {}));
    const auto list = desk.app.ok("get_chat_conversations");
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0]["title"], "Question");
    EXPECT_EQ(list[0]["message_count"], 2);
}

}  // namespace
}  // namespace bw
