// A provider's reply to a chat or a transcription call.
#include "infrastructure/http/http_client.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/service_call.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no status to pick, and size - 1 would wrap round.
    if (size == 0) return 0;
    // Bytes 0 to 199 give status 200, and 200 to 255 give 400 to 455, so most inputs reach the
    // success path.
    const bw::HttpResponse response{.status = data[0] < 200 ? 200 : 400 + data[0] % 200,
                                    .reason = {},
                                    .headers = {{"content-type", "application/json"}},
                                    .body = std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
    const bw::ServiceCall call{.provider_id = "fuzz", .display_name = "Fuzz", .secrets = {"sk-secret"}};
    (void)bw::read_chat_completion(response, call);
    (void)bw::read_transcription(response, call);
    return 0;
}
