#include "platform/qt/web_assets.h"

#include "base/crypto.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bw {
namespace {

using testing::HasSubstr;
using testing::Not;

/// The policy that a page carries in its meta element.
std::string policy_of(const std::string& page) {
    const std::string start = R"(<meta http-equiv="Content-Security-Policy" content=")";
    const auto at = page.find(start);
    if (at == std::string::npos) return {};
    return page.substr(at + start.size(), page.find('"', at + start.size()) - at - start.size());
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

const AssetServer server(web_assets());

TEST(WebAssets, PathsFindTheirFileOrTheMainDocument) {
    for (auto [path, file] : {std::pair{"/", "index.html"},
                              {"", "index.html"},
                              {"/splash", "splash.html"},
                              {"/splash.html/", "splash.html"},
                              {"/spl%61sh.html", "splash.html"},
                              {"/no/such/file", "index.html"},
                              {"/../../etc/passwd", "index.html"}})
        EXPECT_EQ(server.find(path)->path, file) << path;
}

TEST(WebAssets, EveryPageLoadGetsThePolicyWithFreshNonces) {
    const auto first = server.serve("/").value();
    const auto second = server.serve("/").value();
    EXPECT_EQ(first.mime_type, "text/html");
    const std::string policy = policy_of(first.body);
    ASSERT_THAT(policy, HasSubstr("default-src 'self'; script-src 'self' 'sha256-"));
    EXPECT_THAT(policy, HasSubstr("; object-src 'none'; base-uri 'self'; form-action 'self'"));
    EXPECT_THAT(first.body, Not(HasSubstr(style_nonce_placeholder)));
    EXPECT_EQ(count(policy, "'nonce-"), count(server.find("/")->unpack().value(), style_nonce_placeholder));
    EXPECT_NE(policy, policy_of(second.body));
    // The policy binds only what follows it, so it must come before every style and script.
    EXPECT_LT(first.body.find("Content-Security-Policy"), first.body.find("<style"));
    EXPECT_LT(first.body.find("Content-Security-Policy"), first.body.find("<script"));
}

TEST(WebAssets, ScriptsAreAdmittedByTheirDigests) {
    std::size_t scripts = 0;
    for (const EmbeddedFile& file : web_assets()) {
        if (!file.path.ends_with(".js")) continue;
        ++scripts;
        const std::string digest = "'sha256-" + to_base64(sha256(file.unpack().value())) + "'";
        EXPECT_THAT(policy_of(server.serve("/").value().body), HasSubstr(digest)) << file.path;
        EXPECT_EQ(server.serve(std::string("/") + std::string(file.path)).value().mime_type,
                  "text/javascript");
    }
    EXPECT_GT(scripts, 0U);

    const auto licences = server.serve("/third-party-licenses.html").value();
    const auto start = licences.body.find("<script>") + std::string_view("<script>").size();
    const std::string inline_script =
        licences.body.substr(start, licences.body.find("</script>", start) - start);
    ASSERT_THAT(inline_script, HasSubstr("toggle"));
    const std::string policy = policy_of(licences.body);
    EXPECT_THAT(policy, HasSubstr("'sha256-" + to_base64(sha256(inline_script)) + "'"));
    EXPECT_EQ(count(policy, "'sha256-"), scripts + 1);
}

}  // namespace
}  // namespace bw
