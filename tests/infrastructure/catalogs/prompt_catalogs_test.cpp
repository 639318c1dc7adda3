/*
 * Checks the catalogs of quick prompts and user prompts, the user's phrase lists, and the move of
 * entries out of an older prompt_library.json. A test writes files into a temporary folder and
 * then builds a service, which reads and repairs them in its constructor. quick() and user() build
 * a new service each time, so calling one again stands for another start on the same folder. The
 * two prompt services share the older library, and each takes only its own entries from it.
 */
#include "base/lists.h"
#include "infrastructure/catalogs/phrase_lists.h"
#include "infrastructure/catalogs/quick_prompts.h"
#include "infrastructure/catalogs/user_prompts.h"
#include "platform/files.h"
#include "platform/native.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <set>

namespace bw {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// A disk on which nothing can be written.
class FullDisk final : public Files {
public:
    // Only the two private writes fail; everything else is inherited from Files, so existing files
    // can still be read.
    Result<> write_private(const Path&, std::string_view) override { return fail("No space left on device"); }
    Result<> create_private(const Path&, std::string_view) override {
        return fail("No space left on device");
    }
};

// Works for both kinds of prompt, as it needs only an `id` field.
template <class Prompt>
std::vector<std::string> ids_of(const std::vector<Prompt>& prompts) {
    std::vector<std::string> ids;
    for (const auto& prompt : prompts) ids.push_back(prompt.id);
    return ids;
}

class PromptCatalogsTest : public testing::Test {
protected:
    QuickPromptCatalogService quick() { return {*files, folder.path()}; }
    UserPromptCatalogService user() { return {*files, folder.path()}; }
    Json stored(std::string_view name) const { return parse_json(folder.read(name)).value(); }

    TempDir folder;
    std::shared_ptr<Files> files = native::make_files();
};

// Two quick entries, three user entries and two that belong to neither catalog: "Quick" differs in
// case and "other" is unknown. Some values have the wrong type on purpose, such as numbers for ids
// and "yes" for a flag. Of the deleted ids only qp-extract is a built-in prompt.
const Json library = {
    {"entries",
     {{{"category", "quick"}, {"id", "q1"}, {"label", "One"}, {"prompt_text", "t"}},
      {{"category", "quick"},
       {"id", "q2"},
       {"label", "Two"},
       {"prompt_text", "t"},
       {"metadata", {{"enabled", true}, {"left_action", "execute_paste"}, {"right_action", "copy"}}}},
      {{"category", "Quick"}, {"id", "q3"}},
      {{"category", "user"}, {"id", "u1"}, {"label", "Mine"}, {"prompt_text", "p"}, {"is_default", "yes"}},
      {{"category", "user"}, {"id", 7}, {"label", "A"}, {"prompt_text", "p"}},
      {{"category", "user"}, {"id", 8}, {"label", "B"}, {"prompt_text", "p"}},
      {{"category", "other"}, {"id", "o1"}}}},
    {"deleted_default_ids", {"qp-extract", "mine"}}};

TEST(BuiltinQuickPrompts, AreTwentySevenWithDistinctIds) {
    const auto prompts = builtin_default_quick_prompts();
    ASSERT_EQ(prompts.size(), 27U);
    std::set<std::string> ids;
    for (const auto& prompt : prompts) {
        EXPECT_TRUE(prompt.id.starts_with("qp-")) << prompt.id;
        ids.insert(prompt.id);
    }
    // A repeated id would make the set smaller than the list.
    EXPECT_EQ(ids.size(), 27U);
    EXPECT_EQ(std::ranges::count_if(prompts, &QuickPromptDefinition::enabled), 15);
}

TEST_F(PromptCatalogsTest, ANewHomeGetsTheBuiltInQuickPromptsAndOneUserPrompt) {
    EXPECT_EQ(quick().content.prompts, builtin_default_quick_prompts());
    EXPECT_EQ(stored("quick_prompts.json")["prompts"].size(), 27U);
    const auto prompts = user().content.prompts;
    EXPECT_THAT(ids_of(prompts), ElementsAre("up-email-from-notes"));
    EXPECT_TRUE(prompts[0].is_default);
    EXPECT_EQ(stored("user_prompts.json")["catalog_version"], 1);
}

TEST_F(PromptCatalogsTest, TheOlderPromptLibraryIsTakenOverAndThenLosesWhatMoved) {
    folder.write("prompt_library.json", library.dump());
    CapturedLog log;
    // Both services must have run before the library is checked below, since each removes only
    // what it took over.
    const auto quick_prompts = quick().content;
    const auto user_prompts = user().content;

    ASSERT_GE(quick_prompts.prompts.size(), 2U);
    // Two moved entries, and the 27 built-ins without the deleted qp-extract.
    EXPECT_EQ(quick_prompts.prompts.size(), 2U + 26U);
    const auto& second = quick_prompts.prompts[1];
    EXPECT_TRUE(second.enabled);
    EXPECT_EQ(second.left_action, QuickPromptAction::execute_paste);
    // The older value "copy" is read as execute_copy.
    EXPECT_EQ(second.right_action, QuickPromptAction::execute_copy);
    // q1 has no metadata, and an entry that does not say it is enabled comes over switched off.
    EXPECT_FALSE(quick_prompts.prompts[0].enabled);
    EXPECT_THAT(quick_prompts.deleted_default_ids, ElementsAre("qp-extract"));
    EXPECT_FALSE(contains(ids_of(quick_prompts.prompts), "qp-extract"));

    // Two entries without a usable id read as one with an empty id; the second is dropped.
    EXPECT_THAT(ids_of(user_prompts.prompts), ElementsAre("u1", ""));
    // The text "yes" is not a boolean and does not make the prompt a default.
    EXPECT_FALSE(user_prompts.prompts[0].is_default);
    EXPECT_THAT(log.text(), HasSubstr("UserPrompts: removed 1 duplicate entries"));

    const auto left = stored("prompt_library.json");
    EXPECT_EQ(left["entries"].size(), 2U);
    EXPECT_EQ(left["entries"][0]["category"], "Quick");
    EXPECT_EQ(left["entries"][1]["id"], "o1");
    // "mine" is no built-in quick prompt, so it is left behind while qp-extract moves.
    EXPECT_EQ(left["deleted_default_ids"], Json::array({"mine"}));
}

TEST_F(PromptCatalogsTest, TheOlderPromptLibraryKeepsItsEntriesUntilTheNewCatalogIsSaved) {
    folder.write("prompt_library.json", library.dump());
    const auto before = folder.read("prompt_library.json");
    FullDisk full;
    const QuickPromptCatalogService quick_prompts(full, folder.path());
    const UserPromptCatalogService user_prompts(full, folder.path());
    // The entries are taken over in memory although saving failed: 2 moved and 26 built-in.
    EXPECT_EQ(quick_prompts.content.prompts.size(), 28U);
    // Removing the entries before the new catalog is on disk would lose them for good.
    EXPECT_EQ(folder.read("prompt_library.json"), before);
    EXPECT_FALSE(path_exists(folder / "quick_prompts.json"));

    // The next start finds the entries again.
    EXPECT_EQ(quick().content.prompts.size(), 28U);
    // Only quick() ran this time, so q1 and q2 are gone from the seven and the user entries
    // remain.
    EXPECT_EQ(stored("prompt_library.json")["entries"].size(), 5U);
}

TEST_F(PromptCatalogsTest, LoadedQuickPromptsLoseRepeatedIdsAndGainMissingBuiltIns) {
    folder.write("quick_prompts.json",
                 R"({"catalog_version": -3, "prompts": [{"id": "a", "label": "A", "prompt_text": "1"},
                     {"id": "a", "label": "B", "prompt_text": "2"}], "deleted_default_ids": ["qp-describe"]})");
    const auto content = quick().content;
    // An odd version number is kept as it is, not corrected.
    EXPECT_EQ(content.catalog_version, -3);
    EXPECT_EQ(content.prompts.size(), 1U + 26U);
    // The first of the entries with the same id stays.
    EXPECT_EQ(content.prompts[0].label, "A");
    EXPECT_FALSE(contains(ids_of(content.prompts), "qp-describe"));
    EXPECT_EQ(stored("quick_prompts.json")["prompts"].size(), 27U);
}

TEST_F(PromptCatalogsTest, AnUnusablePromptCatalogIsCopiedAsideAndReportedAsSuch) {
    // An empty file, an entry without a label, a fractional version and invalid UTF-8. The middle
    // two are valid JSON, so the check covers the fields as well as the syntax.
    for (const auto* bytes : {"", R"({"prompts": [{"id": "x", "prompt_text": "no label"}]})",
                              R"({"prompts": [], "catalog_version": 2.5})", "\xC3\x28"}) {
        folder.write("quick_prompts.json", bytes);
        folder.write("user_prompts.json", bytes);
        const auto quick_prompts = quick();
        const auto user_prompts = user();
        EXPECT_TRUE(quick_prompts.load_failed() && user_prompts.load_failed()) << bytes;
        EXPECT_EQ(quick_prompts.content.prompts.size(), 27U);
        // Unlike a new home, which gets one user prompt, a failed load leaves this list empty.
        EXPECT_TRUE(user_prompts.content.prompts.empty());
        EXPECT_EQ(folder.read("quick_prompts.json.bak"), bytes);
        EXPECT_EQ(folder.read("user_prompts.json.bak"), bytes);
    }
}

TEST_F(PromptCatalogsTest, PhraseFilesAreWrittenOnlyByAChange) {
    UserRetryPhrasesService fresh(*files, folder.path(), "https://example.invalid/api");
    EXPECT_FALSE(fresh.content.max_response_length);
    EXPECT_FALSE(path_exists(folder / "user_retry_phrases.json"));

    // A negative length and a phrase without a date each make the whole file count as unusable.
    folder.write("user_retry_phrases.json", R"({"max_response_length": -5})");
    folder.write("user_strip_phrases.json", R"({"phrases": [{"phrase": "no date"}]})");
    CapturedLog log;
    const UserRetryPhrasesService retry(*files, folder.path(), "https://example.invalid/api");
    const UserStripPhrasesService strip(*files, folder.path());
    EXPECT_TRUE(retry.load_failed() && strip.load_failed());
    EXPECT_THAT(log.text(), HasSubstr("UserRetryPhrases: using empty default after load failure"));
    // The unusable file keeps its bytes; loading does not write the empty default over it.
    EXPECT_EQ(folder.read("user_strip_phrases.json"), R"({"phrases": [{"phrase": "no date"}]})");
}

TEST(SharedRetryPhrases, SendAtMostAHundredPhrasesThatAreNotTooLong) {
    UserRetryPhrasesData data{.language = "de", .share_enabled = true};
    // One character too long, and placed first: if the list were cut to 100 before long phrases
    // were dropped, only 99 would be left.
    data.phrases.push_back({std::string(201, 'x'), "2026-01-01"});
    for (int i = 0; i < 120; ++i) data.phrases.push_back({fmt::format("p{}", i), "2026-01-02"});
    const auto shared = share_retry_phrases_body(data);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->count, 100U);
    EXPECT_TRUE(shared->body.starts_with(R"({"app_version":")")) << shared->body;
    EXPECT_THAT(shared->body, HasSubstr(R"({"added":"2026-01-02","phrase":"p0"})"));

    data.share_enabled = false;
    // With sharing switched off there is no body at all, not an empty one.
    EXPECT_FALSE(share_retry_phrases_body(data));
}

}  // namespace
}  // namespace bw
