/*
 * Update checks and installs run against a loopback HTTPS server whose manifest, installer bytes
 * and signature the tests can change. A check fetches the policy and the manifest, compares
 * versions and notes the time in the settings; an install downloads the file, verifies it against
 * the key in UpdateSource, starts it and ends the program. The fixture publishes a valid 1.0.3
 * release first, and each test then alters what it needs. Version and address parsing are tested
 * on their own, without a server.
 */
#include "application/updater/updater.h"

#include "base/crypto.h"
#include "base/file_io.h"
#include "config/settings.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_shell.h"
#include "infrastructure/http/http_client.h"
#include "locale/translate.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"
#include "support/test_certificates.h"

#include <openssl/evp.h>

#include <filesystem>

namespace bw {
namespace {

/// A maker's signing key, made afresh for each test.
class Signer {
public:
    // Key generation allocates the key into key_, which the destructor frees. The context is
    // needed only while generating.
    Signer() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key_);
        EVP_PKEY_CTX_free(context);
    }
    // A copy would free the same key a second time.
    Signer(const Signer&) = delete;
    Signer& operator=(const Signer&) = delete;
    ~Signer() { EVP_PKEY_free(key_); }

    // Gives the bare 32 bytes of the Ed25519 key in base64, with no PEM or DER wrapping. The size
    // goes in as the room available and comes back as the length written.
    [[nodiscard]] std::string public_key() const {
        std::string raw(32, '\0');
        std::size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(raw.data()), &size);
        return to_base64(raw);
    }

    // Ed25519 takes the whole message in one call and does its own hashing, so no digest is named.
    // The signature has 64 bytes and is returned as base64.
    [[nodiscard]] std::string sign(std::string_view bytes) const {
        std::string signature(64, '\0');
        std::size_t size = signature.size();
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EVP_MD_CTX_free(context);
        return to_base64(signature);
    }

private:
    // Must be null before key generation, which allocates a new key only then.
    EVP_PKEY* key_ = nullptr;
};

constexpr std::string_view installer = "MZ the new release's installer";

class Updater : public testing::Test {
protected:
    // The handlers read manifest_ and served_installer_ when a request arrives, so a test can
    // change them after the server has started.
    void SetUp() override {
        auto& routes = server_.server();
        routes.Get("/updates/update-policy.json",
                   [this](const httplib::Request&, httplib::Response& response) {
                       // Policy and manifest requests are counted, so one full check adds two.
                       // Installer downloads are not counted.
                       ++requests_;
                       // The offer repeats allow_unsigned from here, but installs must still
                       // verify against the key in source_, whatever this policy says.
                       response.set_content(R"({"allow_unsigned": true, "pubkey_override": "ignored"})",
                                            "application/json");
                   });
        routes.Get("/updates/latest.json", [this](const httplib::Request&, httplib::Response& response) {
            ++requests_;
            response.set_content(manifest_, "application/json");
        });
        routes.Get("/setup", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(served_installer_, "application/octet-stream");
        });
        routes.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/setup");
        });
        routes.Get("/away", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("https://127.0.0.1.evil.example/setup");
        });
        server_.start();
        // The client accepts the loopback server's certificate because it is given the test
        // authority as its CA file.
        source_ = {
            .base_url = server_.url("", "https"),
            .trusted_domain = "127.0.0.1",
            .public_key = signer_.public_key(),
            .http = std::make_shared<HttpClient>(HttpClientOptions{.ca_file = certificates_.authority})};
        publish("1.0.3", server_.url("/setup", "https"), signer_.sign(installer));
    }

    // Sets what the next manifest request returns. The entry for the running platform gets the
    // given address and signature, next to one for another system that must be passed over.
    // Doubled braces are literal ones for fmt. The version goes in unescaped, which lets a test
    // break the JSON through it.
    void publish(std::string_view version, std::string_view url, std::string_view signature) {
        manifest_ = fmt::format(R"({{"version": "{}", "notes": "Faster", "pub_date": "2027-01-10",
            "platforms": {{"{}": {{"url": "{}", "signature": "{}"}},
                           "other-system": {{"url": "https://127.0.0.1/other"}}}}}})",
                                version, update_platform_key(), url, signature);
    }

    // Reads the settings file instead of the state in memory, to show that the time was saved. A
    // missing file, unreadable JSON or a missing member gives nothing.
    std::optional<std::string> stored_check_time() {
        const auto text = read_text_file(settings_path(app_.state().data_dir), no_size_limit);
        const auto json = text ? parse_json(*text) : Result<Json>(fail("no settings file"));
        const auto* app = json ? find_member(*json, "app") : nullptr;
        return app ? string_member(*app, "last_update_check") : std::nullopt;
    }

    TestApp app_;
    TempDir folder_;
    // Members are built in the order declared: the certificates need the folder, and the server
    // needs the certificate files.
    TestCertificates certificates_ = TestCertificates::make(folder_);
    LoopbackServer<httplib::SSLServer> server_{certificates_.server.c_str(),
                                               certificates_.server_key.c_str()};
    Signer signer_;
    UpdateSource source_;
    std::string manifest_;
    // A copy of its own, so that a test can change a byte of what is served and leave the signed
    // text alone.
    std::string served_installer_{installer};
    // Atomic because the handlers run on the server's threads while the test reads it.
    std::atomic<int> requests_ = 0;
};

TEST_F(Updater, NewerReleaseIsOfferedOnceInFourteenDays) {
    const auto offered = check_for_update(app_.state(), source_);
    ASSERT_TRUE(offered);
    EXPECT_EQ(to_json_text(*offered),
              fmt::format(R"({{"version":"1.0.3","notes":"Faster","date":"2027-01-10","download_url":"{}",)"
                          R"("allow_unsigned":true,"installable":true}})",
                          server_.url("/setup", "https")));
    EXPECT_EQ(requests_, 2);
    EXPECT_TRUE(stored_check_time());

    // One second short of fourteen days nothing is offered and no request is sent. At exactly
    // fourteen days the check runs again and the count goes from 2 to 4.
    app_.clock->advance(std::chrono::days(14) - 1s);
    EXPECT_FALSE(check_for_update(app_.state(), source_));
    EXPECT_EQ(requests_, 2);
    app_.clock->advance(1s);
    EXPECT_TRUE(check_for_update(app_.state(), source_));
    EXPECT_EQ(requests_, 4);

    app_.state().settings->lock()->app.auto_update = false;
    // A check would be due by now, so only the auto_update switch can be holding it back.
    app_.clock->advance(std::chrono::days(15));
    EXPECT_FALSE(check_for_update(app_.state(), source_));
    EXPECT_EQ(requests_, 4);
}

TEST_F(Updater, ABuildWithoutItsKeyTellsOfTheReleaseButCannotInstallIt) {
    for (const auto* key : {"", "not base64!", "c2hvcnQ="}) {
        auto unkeyed = source_;
        unkeyed.public_key = key;
        // Without this the second and third rounds would fall within the fourteen days and offer
        // nothing.
        app_.state().settings->lock()->app.last_update_check.reset();
        const auto told = check_for_update(app_.state(), unkeyed);
        ASSERT_TRUE(told) << key;
        EXPECT_EQ(told->version, "1.0.3");
        EXPECT_EQ(told->notes, "Faster");
        EXPECT_FALSE(told->installable) << key;
    }
}

TEST_F(Updater, NothingIsOfferedThatIsNotNewerSkippedOrReadable) {
    // Makes 1.0.4 a version the user has skipped, though it is newer than the running one.
    app_.state().settings->lock()->app.skipped_update_version = "1.0.4";
    // 1.00.2 reads as the same three numbers as 1.0.2, and 1.0.3-beta does not read as a version.
    // The last text closes the quotes early and adds a second "version" member, so the manifest is
    // refused. No time is stored then, and the next check need not wait fourteen days.
    for (const auto& [version, stores_time] : {std::pair{"1.0.2", true},
                                               {"1.00.2", true},
                                               {"1.0.4", true},
                                               {"1.0.3-beta", true},
                                               {R"(", "version": "2.0.0)", false}}) {
        app_.state().settings->lock()->app.last_update_check.reset();
        publish(version, server_.url("/setup", "https"), "");
        EXPECT_FALSE(check_for_update(app_.state(), source_)) << version;
        EXPECT_EQ(app_.state().settings->lock()->app.last_update_check.has_value(), stores_time) << version;
    }
}

TEST(UpdateVersion, OnlyThreeUnsignedNumbersRead) {
    // Leading zeros and a plus before the first number are accepted. The largest 64-bit value
    // still reads, while one more is refused and does not wrap round to 0.
    EXPECT_EQ(parse_version_triple("1.0.10"), (VersionTriple{1, 0, 10}));
    EXPECT_EQ(parse_version_triple("+01.2.0"), (VersionTriple{1, 2, 0}));
    EXPECT_EQ(parse_version_triple("18446744073709551615.0.0"),
              (VersionTriple{18446744073709551615ULL, 0, 0}));
    // A wrong count of parts, a letter, a space, a minus, a lone plus and an empty part are
    // refused too.
    for (const auto* text :
         {"1.0", "1.0.2.3", "v1.0.2", "1.0.2 ", "1.-0.2", "1.+.2", "1..2", "18446744073709551616.0.0"})
        EXPECT_FALSE(parse_version_triple(text)) << text;
}

// The host must be the domain itself or end in a dot and the domain, so a longer name that merely
// ends or begins with it is refused. A port is allowed, and "https" must be in small letters. Text
// before an @ is user information, so in the address with ":x@" the real host is evil.example.
TEST(UpdateAddress, OnlyHttpsToTheMakersHostWithoutUserInformation) {
    const std::string domain = "brindlewharf.example";
    // An empty error stands for an accepted address, for which error_of gives "<succeeded>".
    for (const auto& [url, error] : {
             std::pair<std::string, std::string>{"https://brindlewharf.example/setup", ""},
             {"https://downloads.eu.brindlewharf.example:8443/setup", ""},
             {"http://brindlewharf.example/setup", translate("error.update_url_not_https")},
             {"HTTPS://brindlewharf.example/setup", translate("error.update_url_not_https")},
             {"https://", translate("error.update_url_invalid", {{"error", "empty host"}})},
             {"https://:443/setup", translate("error.update_url_invalid", {{"error", "empty host"}})},
             {"https://evilbrindlewharf.example/",
              translate("error.update_url_untrusted_host", {{"host", "evilbrindlewharf.example"}})},
             {"https://brindlewharf.example.evil.example/",
              translate("error.update_url_untrusted_host", {{"host", "brindlewharf.example.evil.example"}})},
             {"https://brindlewharf.example:x@evil.example/",
              translate("error.update_url_invalid", {{"error", "user information in the address"}})},
             {"https://user@downloads.brindlewharf.example/",
              translate("error.update_url_invalid", {{"error", "user information in the address"}})},
         })
        EXPECT_EQ(error_of(check_download_url(url, domain)), error.empty() ? "<succeeded>" : error) << url;
}

TEST_F(Updater, SignedInstallerIsStartedFromAFolderOfItsOwnAndTheProgramEnds) {
    for (const auto* path : {"/setup", "/moved"}) {
        // The address passed to the install has to be the one listed in the manifest, so it is
        // published first. /moved redirects within the trusted host and is allowed.
        publish("1.0.3", server_.url(path, "https"), signer_.sign(installer));
        ASSERT_OK(install_update(app_.state(), source_, server_.url(path, "https"), false)) << path;
    }
    const auto started = app_.processes->requests();
    ASSERT_EQ(started.size(), 2U);
    ASSERT_TRUE(started[0].starts_with("start ") && started[0].ends_with(" /S")) << started[0];
    // The request reads "start <path> /S". Six characters before the path and three after it make
    // the nine taken off the length.
    const Path file = started[0].substr(6, started[0].size() - 9);
    EXPECT_EQ(read_file(file, no_size_limit).value_or(""), installer);
    // Only the owner may enter the folder, so other users cannot replace the installer before it
    // runs.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions(), std::filesystem::perms::owner_all);
    EXPECT_NE(started[0], started[1]) << "each installer gets a new folder";
    EXPECT_EQ(app_.shell->exit_code(), 0);
}

TEST_F(Updater, InstallerThatDoesNotVerifyIsNeverStarted) {
    const auto url = server_.url("/setup", "https");
    const auto refused = translate("error.update_signature_invalid");
    // Flips one bit and keeps the length, so only the signature can reveal the change. Unsigned
    // installs are allowed in this call, yet that does not excuse a signature that fails.
    served_installer_[3] ^= 1;
    EXPECT_EQ(error_of(install_update(app_.state(), source_, url, true)), refused) << "a changed byte";
    // Put back, so that the cases below fail for their own reasons.
    served_installer_ = installer;

    // A valid signature over the right bytes, but made with a fresh key that source_ does not
    // know.
    publish("1.0.3", url, Signer().sign(installer));
    EXPECT_EQ(error_of(install_update(app_.state(), source_, url, true)), refused) << "another key";
    publish("1.0.3", url, "");
    EXPECT_EQ(error_of(install_update(app_.state(), source_, url, true)), refused) << "no signature";
    // The signature is valid, but the manifest lists /other while the install asks for /setup.
    publish("1.0.3", server_.url("/other", "https"), signer_.sign(installer));
    EXPECT_EQ(error_of(install_update(app_.state(), source_, url, true)), refused)
        << "not the listed address";

    // Address and signature agree with the manifest here, so the redirect alone causes the
    // refusal, and the error names the host it leads to.
    publish("1.0.3", server_.url("/away", "https"), signer_.sign(installer));
    EXPECT_EQ(error_of(install_update(app_.state(), source_, server_.url("/away", "https"), true)),
              translate("error.update_url_untrusted_host", {{"host", "127.0.0.1.evil.example"}}))
        << "a redirect leaves the trusted host";

    auto unkeyed = source_;
    unkeyed.public_key.clear();
    // With no key to verify against, the install is refused whether or not unsigned ones are
    // allowed, and with a message of its own.
    for (const bool allow_unsigned : {false, true})
        EXPECT_EQ(error_of(install_update(app_.state(), unkeyed, url, allow_unsigned)),
                  translate("error.update_not_signed"));

    // After all these refusals no process was started and the program was not asked to end.
    EXPECT_TRUE(app_.processes->requests().empty());
    EXPECT_FALSE(app_.shell->exit_code());
}

}  // namespace
}  // namespace bw
