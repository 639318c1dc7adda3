/*
 * Tests the rules that keep a list of actions consistent: valid ids and names, chains between
 * actions, their order, built-in entries and key or mouse bindings. The functions work on plain
 * vectors in memory and mostly change them in place, returning a count or a flag that tells
 * whether anything was altered. Actions refer to one another by id, so the helpers build small
 * lists from ids and links and turn the results back into ids or links for comparison. Binding
 * texts are compared through normalising functions that the caller passes in.
 */
#include "domain/action_catalog.h"

#include "domain/hotkey.h"
#include "support/checks.h"

#include <map>

namespace bw {
namespace {

using testing::ElementsAre;

// Uses the id as the name too, so an action made here has a name whenever it has an id.
ActionDefinition action(std::string id, std::optional<std::string> link = std::nullopt,
                        std::int32_t sequence = 0) {
    ActionDefinition made;
    made.id = made.name = std::move(id);
    made.chained_action_id = std::move(link);
    made.sequence = sequence;
    return made;
}

std::vector<std::string> ids_of(const std::vector<ActionDefinition>& actions) {
    std::vector<std::string> ids;
    for (const auto& each : actions) ids.push_back(each.id);
    return ids;
}

/// Each action's link, or "-".
std::vector<std::string> links_of(const std::vector<ActionDefinition>& actions) {
    std::vector<std::string> links;
    for (const auto& each : actions) links.push_back(each.chained_action_id.value_or("-"));
    return links;
}

TEST(ActionRules, IdsAndNamesAreChecked) {
    // Letters outside ASCII are allowed in an id, and so is an empty id; a space or a dot is not.
    for (auto [id, name, valid] : {std::tuple{"a-b_C9", "x", true},
                                   {"ä", "x", true},
                                   {"", "x", true},
                                   {"a b", "x", false},
                                   {"a.b", "x", false}})
        EXPECT_EQ(validate_action(action(id)).has_value(), valid) << id;

    auto named = action("a");
    // The limit is inclusive: 200 characters pass and 201 fail. The lambda's text has 100
    // characters but 200 bytes in UTF-8, so letters of two bytes are accepted up to this length as
    // well.
    for (const auto& [name, valid] : {std::pair{std::string(200, 'n'), true},
                                      {std::string(201, 'n'), false},
                                      {[] {
                                           std::string text;
                                           for (int i = 0; i < 100; ++i) text += "ä";
                                           return text;
                                       }(),
                                       true}}) {
        named.name = name;
        EXPECT_EQ(validate_action(named).has_value(), valid) << name.size();
    }
    named.name = std::string(201, 'n');
    EXPECT_EQ(error_of(validate_action(named)), "name exceeds maximum length (200 characters)");
}

TEST(ActionRules, BrokenChainsLoseTheirLinks) {
    struct Case {
        std::vector<ActionDefinition> actions;
        std::vector<std::string> links;
        int cleared;
    };
    // In the second case A is not part of the loop between B and C but leads into it, so its link
    // goes too and 3 are cleared. In the third, A links to itself and B to an id that does not
    // exist, while the sound link from C to D stays.
    for (auto [actions, links, cleared] : std::vector<Case>{
             {{action("A", "B"), action("B", "A")}, {"-", "-"}, 2},
             {{action("A", "B"), action("B", "C"), action("C", "B")}, {"-", "-", "-"}, 3},
             {{action("A", "A"), action("B", "nowhere"), action("C", "D"), action("D")},
              {"-", "-", "D", "-"},
              2},
         }) {
        EXPECT_EQ(clear_broken_chains(actions), cleared);
        EXPECT_EQ(links_of(actions), links);
    }
}

TEST(ActionRules, ANewLinkMayNotCloseALoopShareATargetOrReachASaveAction) {
    auto save = action("S");
    save.mode = ActionMode::save_to_file;
    // B already links to A, and C links to X, which is not in the list. The cases below build on
    // these two links.
    const std::vector stored{action("A"), action("B", "A"), action("C", "X"), save};
    // Linking A to B closes a loop through B's own link, and D may not take A because B has it. A
    // save action as target is refused with the same message as a loop. A target that does not
    // exist is no error, and neither is A to C, where the walk ends at the absent X.
    for (auto [updated, refusal] : {std::pair{action("A", "B"), "Chain would create a cycle"},
                                    {action("A", "A"), "Chain would create a cycle"},
                                    {action("A", "S"), "Chain would create a cycle"},
                                    {action("D", "A"), "Another action already chains to this target"},
                                    {action("A", "nowhere"), ""},
                                    {action("A", "C"), ""}})
        EXPECT_EQ(check_new_chain(updated, stored) ? "" : check_new_chain(updated, stored).error(),
                  std::string(refusal))
            << updated.id << "->" << *updated.chained_action_id;
}

TEST(ActionRules, RegroupingPutsEachChainBehindItsHeadAndKeepsRepeatedIds) {
    // A is followed by C, so C moves up past the first B. Y comes before X in the list but is X's
    // successor and therefore waits for it. Both actions named B must survive, which a lookup by
    // id alone would break.
    std::vector actions{action("A", "C"), action("B"), action("C"),
                        action("B"),      action("Y"), action("X", "Y")};
    ASSERT_TRUE(regroup_chains(actions));
    // A successor that came first moves behind the action that links to it.
    EXPECT_THAT(ids_of(actions), ElementsAre("A", "C", "B", "B", "X", "Y"));
    // A loop has no head: its actions follow the first of them that is met.
    std::vector loop{action("L", "M"), action("N"), action("M", "L")};
    ASSERT_TRUE(regroup_chains(loop));
    EXPECT_THAT(ids_of(loop), ElementsAre("L", "M", "N"));
    // After a regrouping the sequence numbers are the positions, here 0 to 5, so sorting by
    // sequence gives the same order again.
    for (std::size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(actions[i].sequence, static_cast<int>(i));

    std::vector unlinked{action("A", std::nullopt, 7)};
    // Without links there is nothing to regroup: the result is false, and the sequence of 7 is not
    // renumbered.
    EXPECT_FALSE(regroup_chains(unlinked));
    EXPECT_EQ(unlinked[0].sequence, 7);
}

TEST(ActionRules, ReorderingKeepsEveryAction) {
    std::vector actions{action("a", std::nullopt, 5), action("b"), action("c"), action("a", std::nullopt, 6)};
    // Each listed id takes the first action of that name not yet used, so the unknown id and the
    // second "b" have no effect. The unlisted "c" and the second "a" follow in their old order and
    // are not lost.
    reorder_actions(actions, std::vector<std::string>{"b", "a", "nowhere", "b"});
    EXPECT_THAT(ids_of(actions), ElementsAre("b", "a", "c", "a"));
    // The first "a", with sequence 5, was the one moved forward; reordering leaves its number
    // alone.
    EXPECT_EQ(actions[1].sequence, 5);
}

TEST(ActionRules, MissingBuiltInsAreInsertedBySequenceUnlessDeleted) {
    ActionCatalog catalog{.actions = {action("u0", std::nullopt, 0), action("u5", std::nullopt, 5),
                                      action("u200", std::nullopt, 200)},
                          .deleted_default_ids = {"gone"}};
    // b101 goes before u200 and b999 to the end. The entry "gone" was deleted by the user and must
    // not return, and u5 is present already, even though its sequence differs, so 2 are added.
    const int added =
        add_missing_builtins(catalog, {action("b101", std::nullopt, 101), action("gone", std::nullopt, 1),
                                       action("u5", std::nullopt, 9), action("b999", std::nullopt, 999)});
    EXPECT_EQ(added, 2);
    EXPECT_THAT(ids_of(catalog.actions), ElementsAre("u0", "u5", "b101", "u200", "b999"));
}

TEST(ActionRules, SharedAndSystemBindingsAreClearedWhateverTheOrderOfTheirModifiers) {
    const BindingForms forms{.hotkey = normalize_hotkey, .mouse_trigger = normalize_mouse_trigger};
    std::vector actions{action("one"), action("two"), action("three"), action("four"), action("five")};
    actions[0].direct_hotkey = actions[1].direct_hotkey = "<ctrl>+x";
    actions[2].direct_hotkey = "<ctrl>+<shift>+<alt>+r";
    actions[3].direct_hotkey = "<ctrl>+<alt>+<shift>+r";
    actions[4].direct_hotkey = "<shift>+<ctrl>+k";
    actions[0].mouse_trigger = "shift+ctrl+x1";
    actions[1].mouse_trigger = "ctrl+shift+x1";
    actions[3].mouse_trigger = "x2";

    // Each member of a shared pair loses its binding, not just the later one: two with <ctrl>+x,
    // two whose <alt> and <shift> are swapped, and two mouse triggers, which makes 6.
    EXPECT_EQ(clear_duplicate_bindings(actions, forms), 6);
    // Of what is left, five's hotkey is out of order and the trigger x2 is canonical already, so
    // one text changes.
    EXPECT_EQ(normalize_bindings(actions, forms), 1);
    EXPECT_EQ(actions[4].direct_hotkey, "<ctrl>+<shift>+k");
    for (const auto& each : std::span(actions).first(4)) EXPECT_FALSE(each.direct_hotkey) << each.id;
    EXPECT_FALSE(actions[0].mouse_trigger || actions[1].mouse_trigger);

    // Takes away the last two bindings, five's hotkey and four's mouse trigger, because the system
    // triggers passed in use the same ones.
    EXPECT_EQ(clear_system_trigger_conflicts(
                  actions, {.hotkeys = {"<ctrl>+<shift>+k"}, .mouse_triggers = {"x2"}}, forms),
              2);
    for (const auto& each : actions) EXPECT_FALSE(each.direct_hotkey || each.mouse_trigger) << each.id;
}

TEST(ActionRules, AnActionWhoseHotkeyCannotBeReadIsRefused) {
    auto refused = action("a");
    // Without angle brackets "ctrl" is not read as a modifier. The error quotes the text so that
    // the user can find it, and the bracketed form passes.
    refused.direct_hotkey = "ctrl+b";
    const auto checked = validate_action(refused);
    ASSERT_FALSE(checked);
    EXPECT_THAT(checked.error(), testing::HasSubstr("\"ctrl+b\""));
    refused.direct_hotkey = "<ctrl>+b";
    EXPECT_OK(validate_action(refused));
}

TEST(ActionRules, DeletedConnectionsAreForgottenOnlyAsLanguageAndSpeechConnection) {
    auto linked = action("a");
    // The same deleted id is put in all three places, so the checks show which are cleared:
    // language and speech are, while the vision connection keeps its id.
    linked.llm_connection_id = linked.stt_connection_id = linked.vision_connection_id = "gone";
    std::vector actions{linked};
    EXPECT_TRUE(clear_deleted_connections(actions, std::vector<std::string>{"gone"}));
    EXPECT_FALSE(actions[0].llm_connection_id || actions[0].stt_connection_id);
    EXPECT_EQ(actions[0].vision_connection_id, "gone");
}

}  // namespace
}  // namespace bw
