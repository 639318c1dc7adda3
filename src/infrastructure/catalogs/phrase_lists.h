#pragma once

#include "base/record.h"
#include "infrastructure/catalogs/catalog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

/// A phrase and the local date, "%Y-%m-%d", on which the user added it.
struct UserPhrase {
    std::string phrase;
    std::string added;

    friend bool operator==(const UserPhrase&, const UserPhrase&) = default;
};

Fields<UserPhrase> json_fields(Tag<UserPhrase>);

/// Replies that speech services give instead of a transcription; such a reply is transcribed again.
/// The phrases are kept in lower case.
struct UserRetryPhrasesData {
    std::uint32_t version = 1;
    /// The interface language when a phrase was last added.
    std::string language;
    /// The user agreed to send the list to the maker, so that later releases know these replies.
    bool share_enabled = false;
    /// The longest reply that the phrases apply to; the pipeline takes 100 when unset.
    std::optional<std::uint64_t> max_response_length;
    std::vector<UserPhrase> phrases;
};

Fields<UserRetryPhrasesData> json_fields(Tag<UserRetryPhrasesData>);

/// Texts removed from every AI reply, kept as the user typed them.
struct UserStripPhrasesData {
    std::uint32_t version = 1;
    std::vector<UserPhrase> phrases;
};

Fields<UserStripPhrasesData> json_fields(Tag<UserStripPhrasesData>);

/// A phrase file of the data folder. Nothing is written at start-up: the first change creates the file.
template <class Data>
class PhraseListService : public Catalog<Data> {
public:
    PhraseListService(Files& files, const Path& path, std::string display_name, std::string_view what);
};

class UserRetryPhrasesService : public PhraseListService<UserRetryPhrasesData> {
public:
    UserRetryPhrasesService(Files& files, const Path& data_dir, std::string share_url);

    /// Where a shared list is sent.
    std::string share_url;
};

class UserStripPhrasesService : public PhraseListService<UserStripPhrasesData> {
public:
    UserStripPhrasesService(Files& files, const Path& data_dir);
};

/// What the maker's endpoint receives of a shared list: at most 100 phrases of at most 200 UTF-16 units.
struct SharedPhrases {
    std::string body;
    std::size_t count = 0;
};

/// Nothing when sharing is off or no phrase qualifies.
std::optional<SharedPhrases> share_retry_phrases_body(const UserRetryPhrasesData& data);

}  // namespace bw
