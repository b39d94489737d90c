// The SHA-256 digest of a file's bytes, as the import log records what an
// import read: the same bytes give the same digest whatever their name.
// Computed by GNU Nettle.
#ifndef ZEP_CONTENT_DIGEST_H
#define ZEP_CONTENT_DIGEST_H

#include <optional>
#include <string>

namespace zep_digest {

// The digest's length in lowercase hexadecimal digits.
inline constexpr std::size_t sha256_hex_length = 64;

// The SHA-256 of the bytes of the file at `path` in lowercase hexadecimal;
// nothing when it cannot be read.
std::optional<std::string> file_sha256(const std::string &path);

} // namespace zep_digest

#endif
