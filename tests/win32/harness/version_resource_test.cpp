// The module identity in the DLL's version resource, read back as Windows
// programs read it.
#include "trend_dll.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The size is asked for first so that the buffer fits. An empty vector stands for both a missing
// resource and a failed read, so callers test for empty before they query it.
std::vector<unsigned char> version_resource()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(trend_dll().module, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<unsigned char> resource(size);
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, resource.data())) {
        resource.clear();
    }
    return resource;
}

// A string of the resource's first translation; "(none)" when it is missing.
std::string version_string(std::vector<unsigned char> &resource, const char *key)
{
    // Mirrors the resource's own layout, language word first, so the member order must stay.
    struct Translation {
        WORD language;
        WORD code_page;
    };
    void *found = nullptr;
    UINT length = 0;
    // The length is in bytes and may cover several pairs; one whole pair is enough here.
    if (!VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation", &found, &length) ||
        length < sizeof(Translation)) {
        return "(none)";
    }
    const auto *translation = static_cast<const Translation *>(found);
    char query[96];
    // Four hex digits each, zero-padded: language 0x0409 with code page 0x04b0 gives the block
    // name 040904b0.
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                  translation->code_page, key);
    if (!VerQueryValueA(resource.data(), query, &found, &length) || length == 0) {
        return "(none)";
    }
    // The pointer leads into the resource buffer; returning a std::string copies the text out of
    // it.
    return static_cast<const char *>(found);
}

TEST(DllVersionResource, NamesTheModuleAndADll)
{
    std::vector<unsigned char> resource = version_resource();
    ASSERT_FALSE(resource.empty()) << "zepTrend6.dll has no version resource";
    EXPECT_EQ(version_string(resource, "FileDescription"), "zepTrend");
    EXPECT_EQ(version_string(resource, "InternalName"), "zepTrend");
    EXPECT_EQ(version_string(resource, "OriginalFilename"), "zepTrend6.dll");

    void *found = nullptr;
    UINT length = 0;
    // The root block holds the binary fixed part, so it needs no translation.
    ASSERT_TRUE(VerQueryValueA(resource.data(), "\\", &found, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(found);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

} // namespace
