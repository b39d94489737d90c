/*
 * Streams a file through Nettle's SHA-256 in blocks of 65536 bytes, so memory use does not grow
 * with the file, and then spells the digest in hexadecimal.
 */
#include "content_digest.h"

#include <nettle/sha2.h>

#include <array>
#include <fstream>

namespace zep_digest {

std::optional<std::string> file_sha256(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    sha256_ctx context;
    sha256_init(&context);
    std::array<char, 1 << 16> block;
    // A short last read fails but still leaves bytes in gcount(): 70000 bytes come as 65536 and
    // then 4464.
    while (file.read(block.data(), block.size()) || file.gcount() > 0) {
        sha256_update(&context, static_cast<size_t>(file.gcount()),
                      reinterpret_cast<const uint8_t *>(block.data()));
    }
    if (file.bad()) {
        return std::nullopt;
    }
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&context, digest.size(), digest.data());
    constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 0x0f];
    }
    return text;
}

} // namespace zep_digest
