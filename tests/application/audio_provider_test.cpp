/*
 * Checks that a connection made through the app's command resolves to a voice client with its
 * settings. The id returned on creation ties the steps together: the key is stored under it and
 * the provider is looked up by it.
 */
#include "application/providers/audio_provider.h"

#include "fakes/fake_credentials.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

TEST(AudioProvider, ResolvesTheConnectionsClientWithItsKeyAndEndpoint) {
    TestApp app;
    // No endpoint is given, so the address expected below has to be filled in for the provider.
    const auto created = app.ok("create_connection", {{"connection",
                                                       {{"provider_id", "elevenlabs"},
                                                        {"capabilities", {"tts"}},
                                                        {"model_id", "eleven_multilingual_v2"}}}});
    const auto id = created["connection_id"].get<std::string>();
    ASSERT_OK(app.credentials->write("Brindlewharf", id + "::api_key", "xi-key"));

    auto resolved = resolve_audio_provider(app.state(), id);
    ASSERT_OK(resolved);
    EXPECT_EQ(resolved->config.api_key, "xi-key");
    EXPECT_EQ(resolved->config.endpoint_url, "https://api.elevenlabs.io");
    EXPECT_EQ(resolved->config.model, "eleven_multilingual_v2");
    const auto refused = resolved->provider->synthesize({.text = "hi"}, resolved->config);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "No voice configured for this action") << "the voice client answered";

    // An empty id gives an error that tells the user which connection to add.
    EXPECT_EQ(error_of(resolve_audio_provider(app.state(), "")),
              "Requires a voice processing connection. Add an ElevenLabs connection first.");
}

}  // namespace
}  // namespace bw
