#include "infrastructure/model_catalog/service_model_ids.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <memory>

namespace bw {
namespace {

/// How one service names its models. A name is first rewritten by the first mapping that matches it, then
/// kept only when it reads as one of the service's own ids and not as one that the service's chat route
/// refuses.
struct Naming {
    std::string_view provider_id;
    std::string_view accepted;
    std::string_view refused;
    std::array<std::pair<std::string_view, std::string_view>, 3> mappings;
};

constexpr std::array<Naming, 5> namings{{
    // The list also names open-weight models that OpenAI does not serve, models that only its responses
    // route takes, and variants of its own making ("o3-mini-high").
    {"openai",
     R"(^(?:gpt-\d[a-z0-9.-]*|o\d[a-z0-9-]*|chatgpt-[a-z0-9.-]+)$)",
     R"(^gpt-oss-|-instruct$|-pro$|codex|deep-research|-image|-(?:low|medium|high)$)",
     {{{R"(^(gpt-[\d.]+-chat)$)", R"(\1-latest)"}}}},
    // Anthropic's ids have dashes where the list has dots ("claude-sonnet-4.5"); a generation named
    // without its minor version is served as ".0", and the older generations only with "-latest" or a date.
    {"anthropic",
     R"(^claude-(?:(?:opus|sonnet|haiku)-\d+-\d+(?:-\d{8})?|\d+(?:-\d+)?-(?:opus|sonnet|haiku)-(?:latest|\d{8}))$)",
     "",
     {{{R"(^(claude-(?:opus|sonnet|haiku)-\d+)$)", R"(\1-0)"},
       {R"(^(claude-\d+(?:-\d+)?-(?:opus|sonnet|haiku))$)", R"(\1-latest)"}}}},
    {"google", R"(^(?:gemini|gemma)-[a-z0-9.-]+$)", "", {}},
    // Mistral dates each model ("-2411") or names its newest "-latest"; the list's version numbers
    // ("mistral-medium-3.1") are no ids of the service.
    {"mistral", R"(^[a-z][a-z0-9-]*-(?:\d{4}|latest)$)", "", {}},
    // DeepSeek serves its models under a few fixed one-word names ("deepseek-chat"), whatever version
    // stands behind them; the list's versioned names are not among them.
    {"deepseek", R"(^deepseek-[a-z]+$)", "", {}},
}};

struct CompiledNaming {
    std::unique_ptr<RE2> accepted;
    std::unique_ptr<RE2> refused;
    std::vector<std::pair<std::unique_ptr<RE2>, std::string>> mappings;
};

const CompiledNaming* compiled(std::string_view provider_id) {
    static const auto all = [] {
        std::vector<std::pair<std::string_view, CompiledNaming>> table;
        for (const auto& naming : namings) {
            CompiledNaming compiled{std::make_unique<RE2>(naming.accepted),
                                    naming.refused.empty() ? nullptr : std::make_unique<RE2>(naming.refused),
                                    {}};
            for (const auto& [pattern, rewrite] : naming.mappings)
                if (!pattern.empty())
                    compiled.mappings.emplace_back(std::make_unique<RE2>(pattern), std::string(rewrite));
            table.emplace_back(naming.provider_id, std::move(compiled));
        }
        return table;
    }();
    const auto found =
        std::ranges::find(all, provider_id, &std::pair<std::string_view, CompiledNaming>::first);
    return found == all.end() ? nullptr : &found->second;
}

}  // namespace

std::optional<std::string> service_model_id(std::string_view provider_id, std::string_view public_name) {
    const auto* naming = compiled(provider_id);
    if (!naming) return std::nullopt;
    std::string id(public_name);
    if (provider_id == "anthropic") std::ranges::replace(id, '.', '-');
    for (const auto& [pattern, rewrite] : naming->mappings)
        if (RE2::Replace(&id, *pattern, rewrite)) break;
    if (!RE2::FullMatch(id, *naming->accepted)) return std::nullopt;
    if (naming->refused && RE2::PartialMatch(id, *naming->refused)) return std::nullopt;
    return id;
}

}  // namespace bw
