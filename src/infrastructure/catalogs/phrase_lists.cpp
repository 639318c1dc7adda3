/*
 * Describes two kinds of phrase list for the JSON layer, opens each from its own file in the data
 * folder, and turns the retry list into a body for sharing. Both services load through the shared
 * catalog base, and the constructor here only reports in the log how that went. Building the
 * shared body works on plain data: it reads no file and sends nothing.
 */
#include "infrastructure/catalogs/phrase_lists.h"

#include "base/product.h"
#include "base/text.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

constexpr std::size_t most_shared_phrases = 100;
constexpr std::size_t longest_shared_phrase = 200;

// Code points above 0xFFFF count as two units, the surrogate pair that UTF-16 needs, so "a"
// followed by an emoji gives 3. take_char shortens the local view, which is what ends the loop.
std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    while (!text.empty()) units += take_char(text) > 0xFFFF ? 2 : 1;
    return units;
}

}  // namespace

Fields<UserPhrase> json_fields(Tag<UserPhrase>) {
    return {"UserPhrase", field("phrase", &UserPhrase::phrase).required(),
            field("added", &UserPhrase::added).required()};
}

Fields<UserRetryPhrasesData> json_fields(Tag<UserRetryPhrasesData>) {
    using D = UserRetryPhrasesData;
    return {"UserRetryPhrasesData",
            field("version", &D::version),
            field("language", &D::language),
            field("share_enabled", &D::share_enabled),
            field("max_response_length", &D::max_response_length),
            field("phrases", &D::phrases)};
}

Fields<UserStripPhrasesData> json_fields(Tag<UserStripPhrasesData>) {
    return {"UserStripPhrasesData", field("version", &UserStripPhrasesData::version),
            field("phrases", &UserStripPhrasesData::phrases)};
}

template <class Data>
PhraseListService<Data>::PhraseListService(Files& files, const Path& path, std::string display_name,
                                           std::string_view what)
    : Catalog<Data>(files, path, std::move(display_name)) {
    // The base has already tried to load the file by now. An absent file is the normal first start
    // and is logged apart from a failure. The base depends on Data, so its members are reachable
    // only through this->.
    if (this->load_outcome() == LoadOutcome::absent)
        log::info("No user {} phrases file found — starting with empty list", what);
    else if (this->load_failed())
        log::warn("{}: using empty default after load failure", this->display_name());
}

// The constructor template is defined in this source file, so each data type needs an
// instantiation here; a further list type without one would fail to link.
template class PhraseListService<UserRetryPhrasesData>;
template class PhraseListService<UserStripPhrasesData>;

UserRetryPhrasesService::UserRetryPhrasesService(Files& files, const Path& data_dir, std::string share_url)
    : PhraseListService(files, data_dir / "user_retry_phrases.json", "UserRetryPhrases", "retry"),
      share_url(std::move(share_url)) {}

UserStripPhrasesService::UserStripPhrasesService(Files& files, const Path& data_dir)
    : PhraseListService(files, data_dir / "user_strip_phrases.json", "UserStripPhrases", "strip") {}

std::optional<SharedPhrases> share_retry_phrases_body(const UserRetryPhrasesData& data) {
    if (!data.share_enabled) return std::nullopt;
    Json phrases = Json::array();
    for (const auto& phrase : data.phrases) {
        // The limit counts accepted phrases, not those looked at: of 130 phrases whose first 40
        // are too long, the other 90 are all taken.
        if (phrases.size() == most_shared_phrases) break;
        // A phrase of exactly 200 units passes; a longer one is left out whole, not cut.
        if (utf16_length(phrase.phrase) <= longest_shared_phrase)
            phrases.push_back({{"phrase", phrase.phrase}, {"added", phrase.added}});
    }
    // Covers both an empty list and one whose phrases are all too long.
    if (phrases.empty()) return std::nullopt;
    const Json body = {{"language", data.language}, {"app_version", product_version()}, {"phrases", phrases}};
    return SharedPhrases{dump_json(with_sorted_keys(body)), phrases.size()};
}

}  // namespace bw
