#pragma once

#include "base/crypto.h"
#include "infrastructure/http/url.h"

#include <fmt/core.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace bw {

/// Makes `server` refuse every request and echo it whole in its error, as some services do: the address as
/// sent, each header once as JSON and once as a header line, and the body.
inline void echo_everything(httplib::Server& server) {
    const auto echo = [](const httplib::Request& request, httplib::Response& response) {
        nlohmann::ordered_json headers = nlohmann::ordered_json::object();
        std::string lines;
        for (const auto& [name, value] : request.headers) {
            if (name == "Host" || name == "Accept" || name == "Content-Length" || name == "User-Agent" ||
                name == "Accept-Encoding" || name == "Content-Type")
                continue;
            headers[name] = value;
            lines += fmt::format("{}: {}\r\n", name, value);
        }
        response.status = 400;
        response.set_content(
            nlohmann::ordered_json{{"url", request.target}, {"headers", headers}, {"body", request.body}}
                    .dump() +
                "\n" + lines,
            "application/json");
    };
    server.Get(".*", echo);
    server.Post(".*", echo);
}

/// Every form in which a secret could come back: as it is, as an address or a form carries it, and Base64.
inline std::vector<std::string> forms_of(const std::vector<std::string>& secrets) {
    std::vector<std::string> forms;
    for (const auto& secret : secrets)
        forms.insert(forms.end(), {secret, percent_encode(secret), to_base64(secret)});
    return forms;
}

}  // namespace bw
