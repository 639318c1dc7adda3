/*
 * Runs a TemplateGallery against a loopback HTTP server that plays the template host, and checks
 * the manifest listing and the download of single templates. The fixture's handler picks its
 * answer from the last part of the path, takes the manifest from a member that a test can replace
 * between calls, and counts requests. That count lets the second test show that a refused address
 * is turned down before anything goes over the network.
 */
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/http/http_client.h"
#include "support/checks.h"
#include "support/loopback_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace bw {
namespace {

using testing::HasSubstr;

// Repeats the default config's first step up to the wanted count, so a template over the limit
// differs from a good one by its number of steps alone.
std::string template_with_steps(std::size_t count) {
    auto config = default_custom_api_config();
    config.steps.resize(count, config.steps.front());
    return write_custom_api_config_json(config);
}

class Gallery : public testing::Test {
protected:
    Gallery() {
        // Two replies overstep on purpose: eleven.json has one step more than the 10 allowed, and
        // big.json is 512 KiB plus one byte of blanks. An unlisted name gets a 404.
        site_.server().Get(
            R"(/templates/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
                ++requests_;
                const auto& name = request.matches[1].str();
                if (name == "manifest.json")
                    response.set_content(manifest_, "application/json");
                else if (name == "one.json")
                    response.set_content(template_with_steps(1), "application/json");
                else if (name == "eleven.json")
                    response.set_content(template_with_steps(11), "application/json");
                else if (name == "big.json")
                    response.set_content(std::string(512 * 1024 + 1, ' '), "application/json");
                else if (name == "yaml")
                    response.set_content(write_custom_api_config_yaml(default_custom_api_config()).value(),
                                         "text/yaml");
                else
                    response.status = 404;
            });
        site_.start();
    }

    // A new gallery for each call keeps one listing from influencing the next after manifest_ has
    // changed.
    TemplateGallery gallery() { return {http_, site_.url("/templates/")}; }

    HttpClient http_;
    LoopbackServer<> site_;
    // Atomic because the handler runs on the server's side while the test reads the count.
    std::atomic<int> requests_ = 0;
    // The version is the largest unsigned 32-bit number, `extra` and `hidden` are keys the listing
    // drops, the first entry has no tags, and both entries share an id.
    std::string manifest_ = R"({"version": 4294967295, "extra": {"x": [1]}, "templates": [
        {"id": "a", "name": "A", "description": "d", "author": "me", "url": "u", "hidden": 1},
        {"id": "a", "name": "B", "description": "e", "author": "you", "tags": ["t"], "url": "v"}]}  )";
};

TEST_F(Gallery, ListsTheEntriesInManifestOrderWithAllTheirKeys) {
    // Entries with the same id both stay, and absent tags come out as an empty list.
    EXPECT_EQ(gallery().entries(),
              R"([{"id":"a","name":"A","description":"d","author":"me","tags":[],"url":"u"},)"
              R"({"id":"a","name":"B","description":"e","author":"you","tags":["t"],"url":"v"}])");
    manifest_ = R"({"version": 1, "templates": [{"id": "a", "name": "A", "description": "d", "url": "u"}]})";
    // Column 30 is the opening brace of the entry, since the missing key has no position of its
    // own.
    EXPECT_EQ(error_of(gallery().entries()),
              "Failed to parse template manifest: templates.0: missing field `author` at line 1 column 30");
    manifest_ = R"({"version": 1, "templates": [{"id": "a", "name": "A", "description": "d", "author": "x",
                    "tags": null, "url": "u"}]})";
    // Tags may be absent but not null; column 29 of the second line is where the word null starts.
    EXPECT_EQ(error_of(gallery().entries()),
              "Failed to parse template manifest: templates.0.tags: invalid "
              "type: null, expected a sequence at line 2 column 29");
}

TEST_F(Gallery, FetchesOnlyFromItsOwnHostAndChecksWhatComes) {
    EXPECT_EQ(gallery().fetch(site_.url("/templates/one.json"))->steps.size(), 1u);
    // The yaml case serves a valid config in the wrong format, so it fails in the JSON parser and
    // not in a later check.
    for (const auto& [url, reason] : std::vector<std::pair<std::string, std::string>>{
             {site_.url("/templates/eleven.json"), "Template has too many steps (11/10)"},
             {site_.url("/templates/big.json"), "Template response too large"},
             {site_.url("/templates/yaml"), "Failed to parse template: "},
             {site_.url("/templates/missing"), "Template fetch returned HTTP 404"},
         })
        EXPECT_THAT(error_of(gallery().fetch(url)), HasSubstr(reason)) << url;
    const int sent = requests_;
    // The host is compared as text, so localhost is refused although it leads to the same server.
    // In the second address everything before the @ is user information, which makes evil.example
    // the real host.
    for (const auto& url : {fmt::format("http://localhost:{}/templates/one.json", site_.port()),
                            fmt::format("http://127.0.0.1:{}@evil.example/templates/one.json", site_.port())})
        EXPECT_THAT(error_of(gallery().fetch(url)), HasSubstr("Template URL must be from '127.0.0.1'"))
            << url;
    EXPECT_THAT(error_of(gallery().fetch("/templates/one.json")), HasSubstr("Invalid template URL"));
    EXPECT_EQ(requests_, sent) << "nothing is sent to an address that fails the check";
}

}  // namespace
}  // namespace bw
