#include "base/redact.h"

#include "base/crypto.h"
#include "support/checks.h"

namespace bw {
namespace {

TEST(Redaction, HidesEveryVendorsKeyShape) {
    std::string azure_84;
    while (azure_84.size() < 84) azure_84 += "Qm7x";
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"key sk-proj-abcdefghij_klmnopqrst.", "key [REDACTED]."},
             {"mistral Xk9Qm2LpR7vT4bN8cW1zY6hJ3fD5sA0e failed", "mistral [REDACTED] failed"},
             {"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", "[REDACTED]"},
             {"token hf_AbCdEfGhIjKlMnOpQrStUvWxYzAbCdEfGh", "token [REDACTED]"},
             {"xi sk_0123456789abcdef0123456789abcdef0123456789abcdef", "xi [REDACTED]"},
             {"azure 0123456789abcdef0123456789ABCDEF", "azure [REDACTED]"},
             {"azure " + azure_84 + ".", "azure [REDACTED]."},
             {"gsk_abcdefghijklmnopqrstuvwx and xai-abcdefghijklmnopqrstuvwx", "[REDACTED] and [REDACTED]"},
             {"k=AIzaSyA1234567890abcdefghijklmnopqrstuv", "k=[REDACTED]"},
             {"got eyJhbGc.eyJzdWI.c2ln back", "got [REDACTED] back"},
             {"sent bearer abcdefghijklmnop12 twice", "sent bearer [REDACTED] twice"},
         })
        EXPECT_EQ(redact_secrets(text), expected) << text;
}

TEST(Redaction, HidesCredentialsThatAnEchoNames) {
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {R"({"authorization":"Basic dXNlcjpwYXNz","host":"x"})",
              R"({"authorization":"[REDACTED]","host":"x"})"},
             {R"({"X-Api-Key": "abc\"d", "a": 1})", R"({"X-Api-Key": "[REDACTED]", "a": 1})"},
             {"{'authorization': 'Bearer x', 'accept': '*/*'}",
              "{'authorization': '[REDACTED]', 'accept': '*/*'}"},
             {"Authorization: Basic dXNlcjpwYXNz\r\nHost: x", "Authorization: [REDACTED]\r\nHost: x"},
             {"x-api-key:abc\nnext", "x-api-key:[REDACTED]\nnext"},
             {R"({"client_secret":"s3","refresh_token":"r1","access_token": "t"})",
              R"({"client_secret":"[REDACTED]","refresh_token":"[REDACTED]","access_token": "[REDACTED]"})"},
             {"GET /v1?key=AbC&api_key=x%2By&q=1", "GET /v1?key=[REDACTED]&api_key=[REDACTED]&q=1"},
             {"wss://iat.example/v2/iat?authorization=YXBpX2tleT0iayI%3D&date=Tue&host=iat.example",
              "wss://iat.example/v2/iat?authorization=[REDACTED]&date=Tue&host=iat.example"},
             {"grant_type=client_credentials&client_secret=abc",
              "grant_type=client_credentials&client_secret=[REDACTED]"},
         })
        EXPECT_EQ(redact_secrets(text), expected) << text;
}

TEST(Redaction, KeepsOrdinaryTextOfSimilarShape) {
    for (const std::string& text : std::vector<std::string>{
             "Basic authentication failed",
             "bearer tiny",
             "a task-with-a-rather-long-plain-name",
             "Donaudampfschifffahrtsgesellschaften and ThisIsALongCamelCaseNameForTests",
             "max_tokens=5&monkey=banana",
             "api_key_len=12",
             // A tiny PNG, whose Base64 holds long runs of letters and digits.
             std::string(
                 "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+") +
                 "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
             "Step 2 'Fetch' API Error (404): not found",
         }) {
        EXPECT_EQ(redact_secrets(text), text);
        EXPECT_FALSE(looks_like_secret(text)) << text;
    }
}

TEST(Redaction, HidesKnownSecretsInEveryWireForm) {
    KnownSecrets known{"p@ss w/rd\"é", "abc", ""};
    known.add_basic("client-7", "s3");
    const auto basic = to_base64("client-7:s3");
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"raw p@ss w/rd\"é", "raw [REDACTED]"},
             {"q=p%40ss%20w%2Frd%22%C3%A9", "q=[REDACTED]"},
             {"f=p%40ss+w%2Frd%22%C3%A9", "f=[REDACTED]"},
             {R"({"v":"p@ss w/rd\"é"})", R"({"v":"[REDACTED]"})"},
             {R"({"v":"p@ss w\/rd\"é"})", R"({"v":"[REDACTED]"})"},
             {R"({"v":"p@ss w/rd\"\u00e9"})", R"({"v":"[REDACTED]"})"},
             // A short secret goes where it stands alone, not out of the words that contain it.
             {"abc, abcdef, xabc: abc", "[REDACTED], abcdef, xabc: [REDACTED]"},
             {"h: " + basic + " id: s3", "h: [REDACTED] id: [REDACTED]"},
         })
        EXPECT_EQ(known.redact(text), expected) << text;
    EXPECT_TRUE(known.occur_in("Bearer p%40ss%20w%2Frd%22%C3%A9"));
    EXPECT_FALSE(known.occur_in("Bearer abcd"));
}

TEST(Redaction, ACopiedKeyOfAnyVendorLooksLikeASecret) {
    for (const std::string text :
         {"Xk9Qm2LpR7vT4bN8cW1zY6hJ3fD5sA0e", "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",
          "0123456789abcdef0123456789abcdef", "sk-ant-api03-abcdefghijklmnopqrstuvwx",
          "my key: AIzaSyA1234567890abcdefghijklmnopqrstuv"})
        EXPECT_TRUE(looks_like_secret(text)) << text;
}

}  // namespace
}  // namespace bw
