#include "store_locator_text.h"

#include <cctype>

namespace zep_text {

namespace {

constexpr std::string_view schemes[] = {"postgresql://", "postgres://"};
constexpr std::string_view mask = "***";

// Masks the password of the user part, user:password@, which ends at the
// last '@' before the host's path or parameters.
std::string masked_user_part(std::string_view locator, std::size_t authority)
{
    const std::size_t authority_end = locator.find_first_of("/?#", authority);
    const std::string_view part = locator.substr(authority, authority_end - authority);
    const std::size_t at = part.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(locator);
    }
    const std::size_t colon = part.substr(0, at).find(':');
    if (colon == std::string_view::npos) {
        return std::string(locator);
    }
    return std::string(locator.substr(0, authority + colon + 1)) + std::string(mask) +
           std::string(locator.substr(authority + at));
}

// A parameter's name as libpq reads it: with %XX escapes decoded, so that
// an escaped name such as pass%77ord is known for what it is.
std::string decoded_name(std::string_view name)
{
    std::string decoded;
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (name[at] == '%' && at + 2 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[at + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[at + 2]))) {
            decoded +=
                static_cast<char>(std::stoi(std::string(name.substr(at + 1, 2)), nullptr, 16));
            at += 2;
        } else {
            decoded += name[at];
        }
    }
    return decoded;
}

bool is_secret_parameter(std::string_view name)
{
    const std::string decoded = decoded_name(name);
    return decoded == "password" || decoded == "sslpassword";
}

// Masks the value of every password=... and sslpassword=... parameter after
// the '?', however its name is escaped.
std::string masked_parameters(std::string text)
{
    const std::size_t query = text.find('?');
    if (query == std::string::npos) {
        return text;
    }
    for (std::size_t at = query; at < text.size();) {
        const std::size_t start = at + 1;
        const std::size_t end = std::min(text.find('&', start), text.size());
        const std::size_t equals = text.find('=', start);
        if (equals < end &&
            is_secret_parameter(std::string_view(text).substr(start, equals - start))) {
            text.replace(equals + 1, end - equals - 1, mask);
            at = equals + 1 + mask.size();
        } else {
            at = end;
        }
    }
    return text;
}

} // namespace

bool is_server_locator(std::string_view locator)
{
    for (std::string_view scheme : schemes) {
        if (locator.starts_with(scheme)) {
            return true;
        }
    }
    return false;
}

std::string shown_locator(std::string_view locator)
{
    for (std::string_view scheme : schemes) {
        if (locator.starts_with(scheme)) {
            return masked_parameters(masked_user_part(locator, scheme.size()));
        }
    }
    return std::string(locator);
}

} // namespace zep_text
