/*
 * Transcribes a WAV recording through iFlytek's dictation service over a WebSocket. `transcribe`
 * first checks the key, the address and the audio, so bad input fails before a connection is
 * opened. It then connects to a signed address, sends the whole recording in small frames with a
 * closing frame after them, and gathers words from the replies until the service marks the last
 * one. The parts of the key and the signature are registered as secrets of the call on the way,
 * because error texts are redacted against that list.
 */
#include "base/crypto.h"
#include "base/dates.h"
#include "base/log.h"
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/clients.h"
#include "locale/translate.h"
#include "platform/web_socket.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace bw {
namespace {

using nlohmann::ordered_json;

constexpr std::string_view default_url = "wss://iat-api.xfyun.cn/v2/iat";
// 1280 bytes are 640 samples of 16 bits, or 40 ms of sound at 16 kHz.
constexpr std::size_t frame_bytes = 1280;
// Must agree with the "rate=16000" written into the frames below; otherwise the service would hear
// the speech at the wrong speed.
constexpr std::uint32_t target_rate = 16000;
constexpr auto connect_patience = 10s;
// The wait for one message, not for the whole transcription.
constexpr auto reply_patience = 30s;

struct DictationKey {
    std::string app_id;
    std::string api_key;
    std::string api_secret;
};

// The key field holds three parts in the order app id, key and secret, as in "id:key:secret".
// Spaces around the whole are dropped; "id:key" and "id::secret" give nothing.
std::optional<DictationKey> parse_key(std::string_view text) {
    const auto parts = split(trim(text), ':');
    if (parts.size() != 3 || std::ranges::any_of(parts, [](auto part) { return part.empty(); }))
        return std::nullopt;
    return DictationKey{std::string(parts[0]), std::string(parts[1]), std::string(parts[2])};
}

// The caller must make sure that `at + count` lies within `bytes` and that `count` is at most 4.
// The cast to unsigned char stops a byte such as 0x80 from spreading its sign into the higher
// bits. The bytes 80 3E 00 00 give 0x3E80, which is 16000.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

/// The samples of a 16-bit PCM WAV, mixed to one channel and resampled to 16 kHz, as little-endian bytes.
std::optional<std::string> pcm16_mono_16k(std::string_view wav) {
    if (wav.size() < 12 || wav.substr(0, 4) != "RIFF" || wav.substr(8, 4) != "WAVE") return std::nullopt;
    std::uint32_t channels = 0, rate = 0, bits = 0, format = 0;
    std::string_view data;
    // Walks the chunks until "data". The format must come before it: the loop stops there, and a
    // format still at zero is refused below.
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const auto id = wav.substr(at, 4);
        const std::size_t size = little_endian(wav, at + 4, 4);
        const std::size_t body = at + 8;
        // A chunk that runs past the end is refused, which keeps the reads of the format in
        // bounds. The data chunk is let through and cut to the bytes that are there, so a
        // recording whose header claims too much can still be used.
        if (body + size > wav.size() && id != "data") return std::nullopt;
        if (id == "fmt " && size >= 16) {
            format = little_endian(wav, body, 2);
            channels = little_endian(wav, body + 2, 2);
            rate = little_endian(wav, body + 4, 4);
            bits = little_endian(wav, body + 14, 2);
        } else if (id == "data") {
            data = wav.substr(body, std::min(size, wav.size() - body));
            break;
        }
        // Chunks are padded to an even length that their size does not count: a size of 5 moves on
        // by 8 + 6 bytes.
        at = body + size + (size & 1);
    }
    if ((format != 1 && format != 0xFFFE) || bits != 16 || channels == 0 || rate == 0 || data.empty())
        return std::nullopt;

    // The division drops an incomplete frame at the end: 10 bytes of stereo hold 2 frames of 4
    // bytes.
    const std::size_t frames = data.size() / (2 * channels);
    std::vector<float> mono(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        // The cast to int16 brings the sign back, so 0xFFFF counts as -1. The channels are
        // averaged, not added, which keeps the result in the 16-bit range: 1000 and 3000 give
        // 2000.
        for (std::uint32_t channel = 0; channel < channels; ++channel)
            sum += static_cast<std::int16_t>(little_endian(data, (frame * channels + channel) * 2, 2));
        mono[frame] = sum / static_cast<float>(channels);
    }
    const auto out_frames = static_cast<std::size_t>(static_cast<double>(frames) * target_rate / rate);
    std::string out(out_frames * 2, '\0');
    for (std::size_t i = 0; i < out_frames; ++i) {
        // Finds where the output sample falls in the source and interpolates between its two
        // neighbours. From 8 kHz, output sample 3 lies at 1.5, halfway between samples 1 and 2;
        // from 48 kHz, every third sample is taken. Past the last sample both neighbours are the
        // last one.
        const double position = static_cast<double>(i) * rate / target_rate;
        const auto left = std::min(static_cast<std::size_t>(position), frames - 1);
        const auto right = std::min(left + 1, frames - 1);
        const double fraction = position - static_cast<double>(left);
        const auto sample = static_cast<std::int16_t>(
            std::clamp(mono[left] + (mono[right] - mono[left]) * fraction, -32768.0, 32767.0));
        // Unsigned, so that the shift yields the plain high byte: -2 is 0xFFFE and is written as
        // FE FF.
        const auto bits16 = static_cast<std::uint16_t>(sample);
        out[i * 2] = static_cast<char>(bits16 & 0xFF);
        out[i * 2 + 1] = static_cast<char>(bits16 >> 8);
    }
    return out;
}

std::optional<std::string> socket_url(const std::optional<std::string>& endpoint) {
    const auto text = endpoint ? trim(*endpoint) : std::string_view();
    if (text.empty()) return std::string(default_url);
    if (!check_endpoint_url(text)) return std::nullopt;
    std::string url(text);
    while (url.ends_with('/')) url.pop_back();
    if (to_ascii_lower(url).starts_with("https://")) return "wss://" + url.substr(8);
    return "ws://" + url.substr(7);
}

/// The service's documented codes for a key that may not use it and for a spent daily allowance; any other
/// code is a failed transcription.
ProviderCallError service_error(const ServiceCall& call, long long code, std::string_view said) {
    static constexpr std::array no_access{10105LL, 10313LL, 11200LL};
    constexpr long long allowance_spent = 11201;
    if (std::ranges::find(no_access, code) != no_access.end())
        return {translate("error.iflytek.auth_failed"), call.provider_id, ErrorCategory::auth_missing};
    // The service's own words go into this text and the next, so both are redacted; the text for a
    // refused key quotes nothing.
    if (code == allowance_spent)
        return {call.redact(translate("error.api_quota_exhausted", {{"error", said}})), call.provider_id,
                ErrorCategory::api_limit_error};
    return {call.redact(translate("error.iflytek.transcribe_failed", {{"error", said}})), call.provider_id,
            ErrorCategory::provider_error};
}

class DictationClient final : public AiProvider {
public:
    DictationClient(ProviderIdentity identity, std::shared_ptr<WebSocket> web_socket)
        : identity_(std::move(identity)), web_socket_(std::move(web_socket)) {}

    ProviderResult<ChatResponse> transcribe(const TranscriptionRequest& transcription,
                                            const ProviderConfig& config) override {
        auto call = service_call(config, identity_.display_name);
        const auto failure = [&](std::string_view key, Placeholders values = {}) {
            return call.failure(ErrorCategory::provider_error, translate(key, values));
        };
        const auto key = parse_key(config.api_key);
        if (!key) return call.failure(ErrorCategory::auth_missing, translate("error.iflytek.auth_failed"));
        // Each part is registered by itself, so that a text quoting just one of them is redacted
        // too.
        call.secrets.add(key->api_key);
        call.secrets.add(key->api_secret);
        const auto url = socket_url(config.endpoint_url);
        if (!url) return call.failure(ErrorCategory::missing_config, translate("error.url.invalid_scheme"));
        const auto samples = pcm16_mono_16k(transcription.audio);
        if (!samples)
            return failure("error.iflytek.transcribe_failed", {{"error", "the audio is not a 16-bit WAV"}});

        // The client may have been made without a socket; that is reported as a failed connection.
        if (!web_socket_) return failure("error.iflytek.ws_connect");
        auto session = web_socket_->connect(signed_url(*url, *key, call), connect_patience);
        if (!session) {
            const auto status = session.error().handshake_status;
            // The socket's own words may hold the signed address, so only the status is logged.
            log::warn("[iflytek] Could not connect (handshake status {})", status.value_or(0));
            if (status == 401 || status == 403)
                return call.failure(ErrorCategory::auth_missing, translate("error.iflytek.auth_failed"));
            return failure("error.iflytek.ws_connect");
        }
        auto& socket = **session;
        // "en" and "en-GB" both give `en_us`. Any other language, or none, gives `zh_cn`.
        const std::string language =
            transcription.language.value_or("").starts_with("en") ? "en_us" : "zh_cn";
        // Sends 3000 bytes as frames of 1280, 1280 and 440. The test on `index` lets empty audio
        // through once, because the first frame also opens the session with the app id and the
        // settings.
        for (std::size_t at = 0, index = 0; at < samples->size() || index == 0; at += frame_bytes, ++index) {
            const bool last = at + frame_bytes >= samples->size();
            ordered_json frame{{"data",
                                {{"status", index == 0 ? 0 : 1},
                                 {"format", "audio/L16;rate=16000"},
                                 {"encoding", "raw"},
                                 {"audio", to_base64(std::string_view(*samples).substr(at, frame_bytes))}}}};
            if (index == 0) {
                frame["common"] = {{"app_id", key->app_id}};
                frame["business"] = {{"domain", "iat"}, {"accent", "mandarin"}, {"language", language}};
            }
            if (auto sent = socket.send_text(frame.dump()); !sent) return failure("error.iflytek.ws_connect");
            if (last) break;
        }
        // Tells the service that no more audio will come; the reading below waits for the final
        // result that follows.
        const ordered_json end{
            {"data",
             {{"status", 2}, {"format", "audio/L16;rate=16000"}, {"encoding", "raw"}, {"audio", ""}}}};
        if (auto sent = socket.send_text(end.dump()); !sent) return failure("error.iflytek.ws_connect");

        std::string text;
        // Ends in one of three ways: a failed receive, a reply with a code other than zero, or a
        // reply whose data has status 2. Messages that are not JSON objects, or have no data, are
        // passed over.
        while (true) {
            auto message = socket.receive_text(reply_patience);
            if (!message) {
                socket.close();
                return failure("error.iflytek.transcribe_failed", {{"error", message.error().message}});
            }
            const auto reply = parse_json(*message);
            if (!reply || !reply->is_object()) continue;
            if (const auto* code = find_member(*reply, "code");
                code && code->is_number() && code->get<long long>() != 0) {
                socket.close();
                const auto said = string_member(*reply, "message").value_or("code " + code->dump());
                return std::unexpected(service_error(call, code->get<long long>(), said));
            }
            const auto* data = find_member(*reply, "data");
            if (!data) continue;
            // Each entry of `ws` is a piece of the text with its candidates in `cw`, of which the
            // first is taken. Pieces are appended as they arrive, so "good" followed by " day"
            // gives "good day".
            if (const auto* result = find_member(*data, "result"))
                if (const auto* words = find_member(*result, "ws"); words && words->is_array())
                    for (const auto& word : *words)
                        if (const auto* candidates = find_member(word, "cw");
                            candidates && candidates->is_array() && !candidates->empty())
                            text += string_member((*candidates)[0], "w").value_or("");
            // Checked after the words are read, because the last message may carry some of its
            // own.
            if (const auto* status = find_member(*data, "status"); status && *status == 2) break;
        }
        socket.close();
        return ChatResponse{std::move(text), std::nullopt};
    }

private:
    /// The address with the request's signature, which is a credential of its own for a while.
    static std::string signed_url(const std::string& url, const DictationKey& key, ServiceCall& call) {
        // Splits the address into the host and the path that are signed; the default address gives
        // its host name and `/v2/iat`. An address without a path is signed as "/".
        const auto after_scheme = url.find("://") + 3;
        const auto path_start = url.find('/', after_scheme);
        const std::string host = url.substr(after_scheme, path_start - after_scheme);
        const std::string path = path_start == std::string::npos ? "/" : url.substr(path_start);
        // The same string is signed and sent as a query value. The service works out the signature
        // from what it receives, so the two must not differ.
        const std::string date = format_utc(std::chrono::system_clock::now(), "%a, %d %b %Y %H:%M:%S GMT");
        // The lines must stand in the order that `headers` lists below: host, date, request line.
        const auto signature = to_base64(hmac_sha256(
            key.api_secret, fmt::format("host: {}\ndate: {}\nGET {} HTTP/1.1", host, date, path)));
        const auto authorization = to_base64(fmt::format(
            R"(api_key="{}", algorithm="hmac-sha256", headers="host date request-line", signature="{}")",
            key.api_key, signature));
        // Both values travel in the address, so they are registered before it is used.
        call.secrets.add(signature);
        call.secrets.add(authorization);
        return with_query(with_query(with_query(url, "authorization", authorization), "date", date), "host",
                          host);
    }

    ProviderIdentity identity_;
    std::shared_ptr<WebSocket> web_socket_;
};

}  // namespace

std::unique_ptr<AiProvider> make_dictation_client(ProviderIdentity identity,
                                                  std::shared_ptr<WebSocket> web_socket) {
    return std::make_unique<DictationClient>(std::move(identity), std::move(web_socket));
}

}  // namespace bw
