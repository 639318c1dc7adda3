/*
 * Refreshes the model catalog from a public list served on the loopback, and checks what is stored
 * and what the provider registry then offers. A refresh fetches the list, filters it to text
 * models of known providers, turns the names into the services' own ids and writes
 * model_catalog.json. The registry later merges that file with its built-in models. Lists that are
 * too thin must fail with a text naming the shortfall, and the tables give the minimum counts and
 * the id rules.
 */
#include "infrastructure/model_catalog/model_catalog.h"

#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/service_model_ids.h"
#include "infrastructure/providers/provider_registry.h"
#include "platform/native.h"
#include "support/checks.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

// Text in and text out is the plain case. The creation time decides which models count as newest.
Json model(std::string id, double created, std::vector<std::string> input = {"text"},
           std::vector<std::string> output = {"text"}) {
    return {
        {"id", std::move(id)},
        {"created", created},
        {"architecture", {{"input_modalities", std::move(input)}, {"output_modalities", std::move(output)}}}};
}

/// A public model list with enough models of the preferred providers, and some that must be dropped.
Json model_list() {
    Json data = Json::array();
    // Five more than the 30 kept for a provider. The index is also the creation time, so gpt-34 is
    // the newest and gpt-0 to gpt-4 fall off.
    for (int i = 0; i < 35; ++i) data.push_back(model(fmt::format("openai/gpt-{}", i), i, {"text", "image"}));
    for (int i = 0; i < 3; ++i) data.push_back(model(fmt::format("anthropic/claude-sonnet-4.{}", i), i));
    for (int i = 0; i < 3; ++i)
        data.push_back(model(fmt::format("google/gemini-{}", i), i, {"text", "audio"}));
    data.push_back(model("mistralai/mistral-large-2411", 1));
    data.push_back(model("mistralai/mistral-medium-3.1", 1));
    // From here on the models must be dropped: a free variant, one that puts out images instead of
    // text, and one of a provider that is not known.
    data.push_back(model("openai/gpt-free:free", 1));
    data.push_back(model("openai/image-maker", 1, {"text"}, {"image"}));
    data.push_back(model("meta-llama/llama-4", 1));
    return {{"data", data}};
}

class ModelCatalog : public testing::Test {
protected:
    // The handler owns its copy of the list, as it answers after this call has returned. The call
    // also starts the server, so a test uses it once, before refresh().
    void serve(Json list, int status = 200) {
        server_.server().Get("/api/v1/models", [list = std::move(list), status](const httplib::Request&,
                                                                                httplib::Response& response) {
            response.status = status;
            response.set_content(list.dump(), "application/json");
        });
        server_.start();
    }

    Result<RefreshOutcome> refresh() {
        const ModelCatalogService service(folder_ / "model_catalog.json", server_.url("/api/v1/models"));
        return service.refresh(http_, *files_);
    }

    TempDir folder_;
    std::shared_ptr<Files> files_ = native::make_files();
    HttpClient http_;
    LoopbackServer<> server_;
};

TEST_F(ModelCatalog, RefreshKeepsTheNewestTextModelsOfKnownProvidersAndMergesThem) {
    serve(model_list());
    const auto outcome = refresh();
    ASSERT_OK(outcome);
    EXPECT_EQ(outcome->providers_updated, 4U);
    // 30 of OpenAI, 3 each of Anthropic and Google, and 1 of Mistral make 37. Mistral's
    // "medium-3.1" is not counted because it yields no id.
    EXPECT_EQ(outcome->total_models, 30U + 3 + 3 + 1);

    const auto stored = load_model_catalog(folder_ / "model_catalog.json");
    ASSERT_EQ(stored.providers.at("openai").size(), 30U);
    EXPECT_EQ(stored.providers.at("openai").front().id, "gpt-34") << "newest first";
    // Every kept model has "llm"; image input adds "vision", as audio input adds "audio" for
    // Google's models below.
    EXPECT_EQ(stored.providers.at("openai").front().caps, (std::vector<std::string>{"llm", "vision"}));
    EXPECT_EQ(stored.providers.at("anthropic").front().id, "claude-sonnet-4-2") << "dots become hyphens";
    EXPECT_EQ(stored.providers.at("mistral").size(), 1U) << "a version number is no id of the service";
    EXPECT_EQ(stored.providers.at("google").front().caps, (std::vector<std::string>{"llm", "audio"}));
    EXPECT_TRUE(stored.providers.contains("mistral"));

    // The stored models are added behind the built-in one: gpt-5.2 and the 30 stored ids give 31.
    auto registry = build_provider_registry({}, stored);
    const auto* openai = registry.find_preset("openai");
    ASSERT_NE(openai, nullptr);
    EXPECT_EQ(openai->curated_models.at("llm").front(), "gpt-5.2") << "the built-in model stays first";
    EXPECT_EQ(openai->curated_models.at("llm").size(), 31U);
    EXPECT_EQ(openai->model_caps.at("gpt-34"), (std::vector<std::string>{"llm", "vision"}));
}

TEST(ServiceModelIds, ThePublicListsNamesBecomeTheServicesOwnOrAreDropped) {
    // An empty third entry means the name is dropped. The rules differ by service: OpenAI's ids
    // keep their dots, while Anthropic's take hyphens, and a bare "claude-opus-4" gains "-0" where
    // the older naming gains "-latest". Mistral and DeepSeek names with a version number are
    // dropped, though a dated Mistral name passes unchanged.
    for (const auto& [provider, listed, id] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"openai", "gpt-5.2", "gpt-5.2"},
             {"openai", "gpt-4o-mini", "gpt-4o-mini"},
             {"openai", "o4-mini", "o4-mini"},
             {"openai", "gpt-5-chat", "gpt-5-chat-latest"},
             {"openai", "gpt-oss-120b", ""},
             {"openai", "gpt-3.5-turbo-instruct", ""},
             {"openai", "o3-mini-high", ""},
             {"openai", "o1-pro", ""},
             {"openai", "codex-mini", ""},
             {"anthropic", "claude-sonnet-4.5", "claude-sonnet-4-5"},
             {"anthropic", "claude-opus-4", "claude-opus-4-0"},
             {"anthropic", "claude-3.5-haiku", "claude-3-5-haiku-latest"},
             {"anthropic", "claude-3-haiku", "claude-3-haiku-latest"},
             {"anthropic", "claude-instant", ""},
             {"google", "gemini-2.5-flash-lite", "gemini-2.5-flash-lite"},
             {"google", "gemma-3-27b-it", "gemma-3-27b-it"},
             {"mistral", "mistral-large-2411", "mistral-large-2411"},
             {"mistral", "mistral-medium-3.1", ""},
             {"mistral", "mistral-small-3.2-24b-instruct", ""},
             {"deepseek", "deepseek-chat", "deepseek-chat"},
             {"deepseek", "deepseek-chat-v3.1", ""},
             {"deepseek", "deepseek-r1-0528", ""},
             {"perplexity", "sonar", ""},
         })
        EXPECT_EQ(service_model_id(provider, listed).value_or(""), id) << provider << "/" << listed;
}

TEST_F(ModelCatalog, AListThatIsTooThinChangesNothing) {
    Json list = model_list();
    // The positions follow the order in model_list(): 35 OpenAI models come first, then the three
    // of Anthropic at 35 to 37. If those counts change, this range must change too. Well over 20
    // models and three known providers remain, so the check for each provider is the one that
    // fails.
    list["data"].erase(list["data"].begin() + 35, list["data"].begin() + 38);  // the Anthropic models
    serve(list);
    EXPECT_EQ(error_of(refresh()), "Provider 'anthropic' has only 0 LLM models (need >= 3)");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "model_catalog.json"));
}

TEST_F(ModelCatalog, FailuresOfTheListAreNamed) {
    // Each case has a server of its own, because its handler refers to the variables of that pass
    // of the loop. The fixture's server stays unstarted for the last case.
    for (const auto& [list, status, error] : std::vector<std::tuple<Json, int, std::string>>{
             {Json{{"data", Json::array({model("openai/a", 1)})}}, 200,
              "API returned only 1 models (need >= 20)"},
             {Json::object(), 500, "Failed to fetch from model API: status 500"},
         }) {
        LoopbackServer<> server;
        server.server().Get("/m", [&](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(list.dump(), "application/json");
        });
        server.start();
        const ModelCatalogService service(folder_ / "model_catalog.json", server.url("/m"));
        EXPECT_EQ(error_of(service.refresh(http_, *files_)), error);
    }
    // 25 models clear the minimum of 20, so the check on the number of providers is reached.
    Json one_provider = {{"data", Json::array()}};
    for (int i = 0; i < 25; ++i) one_provider["data"].push_back(model(fmt::format("openai/gpt-{}", i), i));
    serve(one_provider);
    EXPECT_EQ(error_of(refresh()), R"(Only found 1 known providers (need >= 3): {"openai"})");
}

TEST_F(ModelCatalog, NamesThatAnEarlierRefreshStoredAreOfferedOnlyInTheServicesOwnForm) {
    // The entries are put in directly, without a refresh, so the filter must also work when the
    // registry is built. The hyphens in "medium-3-1" stand where the public name has a dot, and
    // the rule must see through that.
    StoredModelCatalog stored;
    stored.providers["mistral"] = {{"mistral-medium-3-1", {"llm"}}, {"mistral-small-2506", {"llm"}}};
    stored.providers["deepseek"] = {{"deepseek-chat-v3-1", {"llm"}}};
    const auto registry = build_provider_registry({}, stored);
    const auto& mistral = registry.find_preset("mistral")->curated_models.at("llm");
    EXPECT_EQ(std::ranges::count(mistral, "mistral-small-2506"), 1);
    EXPECT_EQ(std::ranges::count(mistral, "mistral-medium-3-1"), 0);
    const auto& deepseek = registry.find_preset("deepseek")->curated_models.at("llm");
    EXPECT_EQ(std::ranges::count(deepseek, "deepseek-chat-v3-1"), 0);
}

TEST_F(ModelCatalog, AnUnreadableFileCountsAsEmpty) {
    EXPECT_EQ(load_model_catalog(folder_ / "missing.json").model_count(), 0U);
    // JSON that breaks off is treated like a missing file: the catalog is empty and the caller
    // gets no error.
    EXPECT_EQ(load_model_catalog(folder_.write("broken.json", "{\"providers\": [")).model_count(), 0U);
}

}  // namespace
}  // namespace bw
