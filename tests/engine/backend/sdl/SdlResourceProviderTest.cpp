/*
 * Checks picture sizes and text measures against real files: small fixtures, the game's own images
 * and font, and damaged copies written to a temporary directory. Sizes are read on two levels,
 * pngHeaderSize alone and the provider's pictureSize, which must agree with it on PNGs and still
 * answer for other formats. A failure shows as an empty optional, so an unreadable file stays
 * distinct from a real measure of zero.
 */
#include "engine/backend/sdl/SdlResourceProvider.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

// Paths are relative to the directory named by the environment variable, or to the working
// directory when it is not set, so without it the tests have to start at the root of the source
// tree.
std::string source(const std::string& path) {
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + path;
}

TEST(SdlResourceProviderTest, DecodesPictureSizes) {
    SdlResourceProvider provider;
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/picture_40x20.png")),
              Size(40, 20));
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/tiny.png")), Size(64, 64));
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/tiny.fnt")), std::nullopt);
    EXPECT_EQ(provider.pictureSize(source("tests/engine/ui/fixtures/missing.png")), std::nullopt);
}

TEST(SdlResourceProviderTest, MeasuresTextWithTheFontFileOrTheDefault) {
    const std::string dejavu = source("resources/fonts/DejaVuSans.ttf");
    SdlResourceProvider provider(dejavu);
    const auto w = provider.textWidth(dejavu, 20, "W");
    const auto ww = provider.textWidth(dejavu, 20, "WW");
    // Both are dereferenced below, so an empty result has to end the test here.
    ASSERT_TRUE(w && ww);
    EXPECT_GT(*w, 5.0f);
    EXPECT_NEAR(*ww, 2 * *w, 1.0f);
    EXPECT_NEAR(*provider.textWidth(dejavu, 40, "WW"), 2 * *ww, 2.0f);  // grows with the size
    // Empty text has a valid width of zero, unlike the missing font and the size of 0 below, which
    // give no value.
    EXPECT_EQ(provider.textWidth(dejavu, 20, ""), 0.0f);
    EXPECT_EQ(provider.textWidth("", 20, "W"), w);  // empty path: the default font
    const auto line = provider.lineHeight(dejavu, 20);
    ASSERT_TRUE(line);
    EXPECT_GE(*line, 20.0f);
    EXPECT_LT(*line, 30.0f);
    EXPECT_EQ(provider.textWidth(source("resources/fonts/missing.ttf"), 20, "W"), std::nullopt);
    EXPECT_EQ(provider.lineHeight(dejavu, 0), std::nullopt);
    EXPECT_EQ(SdlResourceProvider().textWidth("", 20, "W"), std::nullopt);  // no default
}

// The header gives every picture of the game the size the whole decode gives.
TEST(SdlResourceProviderTest, PngHeaderSizeIsTheDecodedSizeOfEveryPicture) {
    int pictures = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(source("resources/images/Width_640px"))) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        const std::string path = entry.path().string();
        SDL_Surface* decoded = IMG_Load(path.c_str());
        ASSERT_NE(decoded, nullptr) << path;
        bool isPng = false;
        const std::optional<Size> header = pngHeaderSize(path, &isPng);
        EXPECT_TRUE(isPng) << path;
        EXPECT_EQ(header, Size(static_cast<float>(decoded->w), static_cast<float>(decoded->h)))
            << path;
        SDL_FreeSurface(decoded);
        ++pictures;
    }
    // Guards against a loop that compared nothing, as it would in an emptied directory.
    EXPECT_GT(pictures, 20);
}

// Broken headers give no size (as a failed decode did); a picture in another format is still
// decoded for its size.
TEST(SdlResourceProviderTest, BrokenPngHeadersGiveNoSizeAndOtherFormatsAreDecoded) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vm-png-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    const std::string good = source("tests/engine/ui/fixtures/picture_40x20.png");
    std::ifstream in(good, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // A PNG starts with 8 signature bytes and a 25-byte IHDR chunk, 33 in all, so the offsets used
    // in the cases lie inside the file.
    ASSERT_GT(bytes.size(), 33u);
    struct Case {
        const char* what;
        std::size_t keep;  // bytes kept from the good file
        std::size_t at;    // byte changed (npos: none)
        char value;
        bool isPng;
    };
    constexpr std::size_t npos = std::string::npos;
    // The offsets follow the PNG layout: the chunk length ends at byte 11 (13 becomes 12), the
    // chunk type starts at 12, and the big-endian width fills 16 to 19. Writing 41 at byte 19 thus
    // turns a width of 40 into 41 while the stored checksum still belongs to 40. A file of just
    // the 8 signature bytes counts as PNG, yet has no size.
    const Case cases[] = {
        {"the whole file", npos, npos, 0, true},
        {"cut inside the header", 20, npos, 0, true},
        {"only the signature", 8, npos, 0, true},
        {"a wrong chunk length", npos, 11, 12, true},
        {"another first chunk", npos, 12, 'i', true},
        {"a width changed under its checksum", npos, 19, 41, true},
        {"a zero width (checksum broken too)", npos, 19, 0, true},
        {"no PNG signature", npos, 1, 'Q', false},
        {"an empty file", 0, npos, 0, false},
    };
    SdlResourceProvider provider;
    for (const Case& c : cases) {
        std::vector<char> changed(bytes.begin(),
                                  c.keep == npos ? bytes.end() : bytes.begin() + c.keep);
        if (c.at != npos) {
            changed[c.at] = c.value;
        }
        const std::string path = (dir / (std::string(c.what) + ".png")).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read back.
        std::ofstream(path, std::ios::binary).write(changed.data(), changed.size());
        bool isPng = false;
        const std::optional<Size> size = pngHeaderSize(path, &isPng);
        EXPECT_EQ(isPng, c.isPng) << c.what;
        EXPECT_EQ(size,
                  c.keep == npos && c.at == npos ? std::optional<Size>(Size(40, 20)) : std::nullopt)
            << c.what;
        // Without a PNG signature the size has to come from decoding, which must fail on these
        // bytes too.
        EXPECT_EQ(provider.pictureSize(path), size) << c.what;
    }
    // A BMP has no PNG header: its size comes from decoding it.
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 32, SDL_PIXELFORMAT_ARGB8888);
    const std::string bmpPath = (dir / "picture.bmp").string();
    ASSERT_EQ(SDL_SaveBMP(bmp, bmpPath.c_str()), 0);
    SDL_FreeSurface(bmp);
    EXPECT_EQ(provider.pictureSize(bmpPath), Size(12, 7));
    std::filesystem::remove_all(dir);
}

// Fonts are read once: a face opened at a new size after the file is gone still measures, the
// same as before, and two users of one file share its bytes.
TEST(SdlResourceProviderTest, FontsAreMeasuredFromTheirBytesInMemory) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vm-font-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    const std::string copy = (dir / "copy.ttf").string();
    std::filesystem::copy_file(source("resources/fonts/DejaVuSans.ttf"), copy);
    SdlResourceProvider provider;
    TtfFaces other;
    const auto before = provider.textWidth(copy, 20, "Velomind");
    ASSERT_TRUE(before);
    // This reads the font for `other` while the file still exists; sizes 40 and 12 below are first
    // asked for after it is gone.
    ASSERT_NE(other.face(copy, 30), nullptr);
    std::filesystem::remove_all(dir);
    const auto bigger = provider.textWidth(copy, 40, "Velomind");
    ASSERT_TRUE(bigger) << "a new size opens from the bytes already read";
    EXPECT_NEAR(*bigger, 2 * *before, 3.0f);
    EXPECT_EQ(provider.textWidth(copy, 20, "Velomind"), before);
    EXPECT_NE(other.face(copy, 12), nullptr);
}

}  // namespace
}  // namespace engine
