/*
 * Answers page requests from a table of embedded files. A request path is decoded and matched
 * against a few candidate names, the file is unpacked, and its extension decides the MIME type.
 * HTML pages are also rewritten on each load: nonce placeholders become random numbers, and a
 * policy naming those numbers, the digests of the table's scripts and those of the page's inline
 * scripts is put into the page itself.
 */
#include "platform/qt/web_assets.h"

#include "base/crypto.h"
#include "base/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bw {
namespace {

/// The value of a hexadecimal digit, or -1.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting this bit folds capitals onto small letters: 'A' is 0x41 and becomes 0x61, which
    // gives 10.
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Joins digits in pairs, so "4a" gives the byte 74, and drops an odd last digit. The digits are
// not checked here, so the input has to be hexadecimal.
std::string from_hex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(hex_digit(hex[i]) * 16 + hex_digit(hex[i + 1]));
    return bytes;
}

std::string percent_decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign counts only with two hexadecimal digits after it: "%41" becomes "A" and
        // the index skips both digits, while "100%" and "%zz" stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
            hex_digit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string_view mime_type_of(std::string_view path) {
    constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html"},        {".js", "text/javascript"}, {".css", "text/css"},
        {".png", "image/png"},         {".svg", "image/svg+xml"},  {".ico", "image/vnd.microsoft.icon"},
        {".json", "application/json"},
    };
    // The comparison heeds case, and an extension that is not listed is served as plain bytes.
    for (const auto& [extension, type] : types)
        if (path.ends_with(extension)) return type;
    return "application/octet-stream";
}

std::string sha256_source_of_digest(std::string_view digest) {
    return "'sha256-" + to_base64(digest) + "'";
}

std::string sha256_source(std::string_view bytes) {
    return sha256_source_of_digest(sha256(bytes));
}

/// Replaces each placeholder by a number of its own, and answers the policy sources of those numbers.
std::vector<std::string> place_nonces(std::string& page, std::string_view placeholder) {
    std::vector<std::string> sources;
    for (auto at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at)) {
        std::uint64_t number = 0;
        const std::string bytes = random_bytes(sizeof number);
        std::memcpy(&number, bytes.data(), sizeof number);
        const std::string text = std::to_string(number);
        page.replace(at, placeholder.size(), text);
        // The search goes on behind the inserted number, so a second placeholder gets a number of
        // its own.
        at += text.size();
        sources.push_back("'nonce-" + text + "'");
    }
    return sources;
}

/// The digests of the page's inline scripts, which the policy admits by name.
std::vector<std::string> inline_script_hashes(std::string_view page) {
    std::vector<std::string> hashes;
    for (auto at = page.find("<script"); at != std::string_view::npos; at = page.find("<script", at + 1)) {
        const auto open_end = page.find('>', at);
        if (open_end == std::string_view::npos) break;
        const std::string_view tag = page.substr(at, open_end - at);
        const auto close = page.find("</script>", open_end);
        if (close == std::string_view::npos) break;
        // Only the text between the tags is hashed, byte for byte, as the policy standard demands;
        // a script with a source has no inline text to admit.
        if (tag.find(" src=") == std::string_view::npos)
            hashes.push_back(sha256_source(page.substr(open_end + 1, close - open_end - 1)));
    }
    return hashes;
}

}  // namespace

const EmbeddedFile* AssetServer::find(std::string_view request_path) const {
    std::string path = percent_decoded(request_path);
    // "/history/" loses both slashes and is tried as "history", "history.html" and
    // "history/index.html" before the main document. A lone "/" is emptied here and becomes
    // "index.html" below.
    if (path.ends_with('/')) path.pop_back();
    if (path.starts_with('/')) path.erase(0, 1);
    if (path.empty()) path = "index.html";
    for (const std::string& candidate :
         {path, path + ".html", path + "/index.html", std::string("index.html")}) {
        const auto file = std::ranges::find(files_, candidate, &EmbeddedFile::path);
        if (file != files_.end()) return &*file;
    }
    // Reached only when the table lacks "index.html" too.
    return nullptr;
}

Result<AssetResponse> AssetServer::serve(std::string_view path) const {
    const EmbeddedFile* const file = find(path);
    if (!file) return fail("asset not found: {}", first_chars(path, 200));
    TRY_ASSIGN(std::string body, file->unpack());
    // The type comes from the file found, not from the request: "/history" has no extension, yet
    // "history.html" must get its policy.
    const std::string_view type = mime_type_of(file->path);
    if (type == "text/html") body = with_policy(std::move(body));
    return AssetResponse{std::string(type), std::move(body)};
}

std::string AssetServer::with_policy(std::string page) const {
    // Both replacements come before the inline scripts are hashed, because a placeholder inside a
    // script changes its text and with it the digest.
    const auto style_nonces = place_nonces(page, style_nonce_placeholder);
    const auto script_nonces = place_nonces(page, script_nonce_placeholder);

    std::vector<std::string> script_sources{"'self'"};
    script_sources.insert(script_sources.end(), script_nonces.begin(), script_nonces.end());
    for (const EmbeddedFile& file : files_)
        if (file.path.ends_with(".js"))
            script_sources.push_back(sha256_source_of_digest(from_hex(file.sha256_hex)));
    std::ranges::copy(inline_script_hashes(page), std::back_inserter(script_sources));
    std::vector<std::string> style_sources{"'self'", "'unsafe-inline'"};
    style_sources.insert(style_sources.end(), style_nonces.begin(), style_nonces.end());

    const std::string policy = fmt::format(
        "default-src 'self'; script-src {}; style-src {}; img-src 'self' data: blob:; connect-src 'self'; "
        "font-src 'self'; media-src 'self' data: blob:; object-src 'none'; base-uri 'self'; form-action "
        "'self'",
        join(script_sources, " "), join(style_sources, " "));
    // The engine takes no header from us, and a meta element binds the page only from where it stands.
    const std::string meta =
        fmt::format(R"(<meta http-equiv="Content-Security-Policy" content="{}">)", policy);
    const auto head = page.find("<head");
    const auto head_end = head == std::string::npos ? std::string::npos : page.find('>', head);
    // Goes right behind the opening head tag, ahead of the scripts and styles in the head; a page
    // without one gets it at the very start.
    page.insert(head_end == std::string::npos ? 0 : head_end + 1, meta);
    return page;
}

}  // namespace bw
