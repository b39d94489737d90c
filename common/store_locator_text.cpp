#include "store_locator_text.h"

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

// The length of the name and '=' of a parameter that holds a secret at
// `start`, 0 for another one.
std::size_t secret_parameter(const std::string &text, std::size_t start)
{
    for (std::string_view name : {"password=", "sslpassword="}) {
        if (text.compare(start, name.size(), name) == 0) {
            return name.size();
        }
    }
    return 0;
}

// Masks the value of every password=... and sslpassword=... parameter after
// the '?'.
std::string masked_parameters(std::string text)
{
    const std::size_t query = text.find('?');
    if (query == std::string::npos) {
        return text;
    }
    for (std::size_t at = query; at < text.size();) {
        const std::size_t start = at + 1;
        const std::size_t end = std::min(text.find('&', start), text.size());
        if (const std::size_t name = secret_parameter(text, start); name > 0) {
            text.replace(start + name, end - start - name, mask);
            at = start + name + mask.size();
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
