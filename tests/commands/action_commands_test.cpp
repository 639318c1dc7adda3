#include "fakes/fake_shell.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

using testing::ElementsAre;

Json user_action(const std::string& id, const Json& extra = Json::object()) {
    Json action = {{"id", id}, {"kind", "user"}, {"mode", "ai_transform"}, {"name", id}, {"description", ""}};
    action.update(extra);
    return action;
}

std::vector<std::string> ids_of(const Json& actions) {
    std::vector<std::string> ids;
    for (const auto& action : actions) ids.push_back(action["id"].get<std::string>());
    return ids;
}

class ActionCommandsTest : public testing::Test {
protected:
    /// Starts from a catalog of the user's own actions, without the built-in ones.
    void start_with(const std::vector<Json>& actions) {
        Json deleted = Json::array();
        for (const auto& builtin : app.ok("get_actions")) deleted.push_back(builtin["id"]);
        app.stop();
        app.write_data("actions.json", Json{{"actions", actions}, {"deleted_default_ids", deleted}}.dump());
    }

    Json stored_actions() const { return parse_json(app.read_data("actions.json")).value()["actions"]; }

    TestApp app;
};

TEST_F(ActionCommandsTest, TheBuiltInActionsOfANewHomeSurviveARestart) {
    const auto first = app.ok("get_actions");
    ASSERT_EQ(first.size(), 30U);
    app.stop();
    EXPECT_EQ(ids_of(app.ok("get_actions")), ids_of(first));
}

TEST_F(ActionCommandsTest, CreatedActionsAreStoredWithCanonicalBindingsUpToTheLimit) {
    start_with({});
    const auto created =
        app.ok("create_action", {{"action", user_action("mine", {{"direct_hotkey", "<shift>+<ctrl>+k"}})}});
    EXPECT_EQ(created["direct_hotkey"], "<ctrl>+<shift>+k");
    EXPECT_EQ(stored_actions()[0], created);
    EXPECT_EQ(app.shell->emitted("refresh").size(), 1U);

    // The same id twice is the user's affair.
    app.ok("create_action", {{"action", user_action("mine")}});
    for (int i = 2; i < 100; ++i) app.ok("create_action", {{"action", user_action(fmt::format("a{}", i))}});
    EXPECT_EQ(error_of(app.call("create_action", {{"action", user_action("one_too_many")}})),
              "Maximum number of actions reached");
    EXPECT_EQ(stored_actions().size(), 100U);

    for (const auto& refused :
         {user_action("has space"), user_action("ok", {{"name", std::string(201, 'n')}}),
          Json{{"id", "no_kind"}}})
        EXPECT_FALSE(app.call("create_action", {{"action", refused}})) << refused;
}

TEST_F(ActionCommandsTest, UpdatesAreRefusedWhenTheyBreakAChainOrNameNoAction) {
    start_with({user_action("A"), user_action("B", {{"chained_action_id", "A"}}), user_action("C"),
                user_action("S", {{"mode", "save_to_file"}})});
    for (auto [id, action, refusal] :
         {std::tuple{"A", user_action("B"), "ID mismatch"},
          {"A", user_action("A", {{"chained_action_id", "B"}}), "Chain would create a cycle"},
          {"A", user_action("A", {{"chained_action_id", "S"}}), "Chain would create a cycle"},
          {"C", user_action("C", {{"chained_action_id", "A"}}),
           "Another action already chains to this target"},
          {"X", user_action("X"), "Action not found"}})
        EXPECT_EQ(error_of(app.call("update_action", {{"actionId", id}, {"action", action}})), refusal) << id;
    EXPECT_EQ(ids_of(stored_actions()), (std::vector<std::string>{"A", "B", "C", "S"}));

    const auto saved =
        app.ok("update_action",
               {{"actionId", "S"},
                {"action", user_action("S", {{"mode", "save_to_file"}, {"chained_action_id", "A"}})}});
    EXPECT_FALSE(saved.contains("chained_action_id"));

    // B's successor, which came first, moves behind it.
    app.ok("update_action",
           {{"actionId", "C"}, {"action", user_action("C", {{"chained_action_id", "nowhere"}})}});
    app.ok("update_action", {{"actionId", "A"}, {"action", user_action("A", {{"name", "renamed"}})}});
    EXPECT_EQ(ids_of(stored_actions()), (std::vector<std::string>{"B", "A", "C", "S"}));
    EXPECT_EQ(stored_actions()[1]["name"], "renamed");
}

TEST_F(ActionCommandsTest, DeletingRemembersBuiltInsAndUnlinksPredecessors) {
    app.ok("create_action", {{"action", user_action("mine", {{"chained_action_id", "default_rewrite"}})}});
    for (const auto* id : {"default_rewrite", "default_rewrite", "mine", "nowhere"})
        EXPECT_EQ(app.ok("delete_action", {{"actionId", id}}), "deleted");
    const auto stored = parse_json(app.read_data("actions.json")).value();
    EXPECT_EQ(stored["deleted_default_ids"], Json::array({"default_rewrite"}));
    EXPECT_EQ(stored["actions"].size(), 29U);
    app.stop();
    EXPECT_EQ(app.ok("get_actions").size(), 29U);
}

TEST_F(ActionCommandsTest, ReorderingKeepsEveryActionAndItsSequence) {
    start_with({user_action("a", {{"sequence", 7}}), user_action("b"), user_action("c"), user_action("d")});
    EXPECT_EQ(app.ok("reorder_actions", {{"order", {"b", "a", "b"}}}), "reordered");
    EXPECT_THAT(ids_of(stored_actions()), ElementsAre("b", "a", "c", "d"));
    EXPECT_EQ(stored_actions()[1]["sequence"], 7);
}

}  // namespace
}  // namespace bw
