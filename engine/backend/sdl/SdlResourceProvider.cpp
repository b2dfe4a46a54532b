/*
 * Answers measuring questions about pictures and fonts, and remembers each answer, failures
 * included, so a path is examined once per provider. A picture query tries the PNG header first
 * and decodes the whole image only if the signature is absent. A text query picks a font path,
 * gets a face for that path and pixel size, and measures with it. Font bytes pass from a
 * process-wide table of weak references to the face caches, whose shared pointers keep them alive
 * under the open faces.
 */
#include "engine/backend/sdl/SdlResourceProvider.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <array>
#include <cstring>

namespace engine {

namespace {

constexpr std::array<Uint8, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Uint32 bigEndian(const Uint8* p) {
    // Each byte is widened to 32 bits before shifting, so a top byte of 0x80 or more cannot
    // overflow a signed int. Bytes 00 00 01 40 give 256 + 64 = 320.
    return (Uint32{p[0]} << 24) | (Uint32{p[1]} << 16) | (Uint32{p[2]} << 8) | Uint32{p[3]};
}

// Font files by path, shared while someone holds them.
std::shared_ptr<const std::vector<char>> sharedFontFile(const std::string& path) {
    // Weak references let the bytes go with their last holder; the entry then fails to lock and
    // the file is read again.
    static std::map<std::string, std::weak_ptr<const std::vector<char>>> files;
    if (auto held = files[path].lock()) {
        return held;
    }
    auto bytes = std::make_shared<std::vector<char>>();
    if (SDL_RWops* rw = path.empty() ? nullptr : SDL_RWFromFile(path.c_str(), "rb")) {
        const Sint64 size = SDL_RWsize(rw);
        // The upper bound keeps the size within the int that SDL_RWFromConstMem takes. A missing,
        // oversized or partly read file leaves the vector empty, which face() treats as failure.
        if (size > 0 && size <= SDL_MAX_SINT32) {
            bytes->resize(static_cast<size_t>(size));
            if (SDL_RWread(rw, bytes->data(), 1, bytes->size()) != bytes->size()) {
                bytes->clear();
            }
        }
        SDL_RWclose(rw);
    }
    files[path] = bytes;
    return bytes;
}

}  // namespace

std::optional<Size> pngHeaderSize(const std::string& path, bool* isPng) {
    if (isPng != nullptr) {
        *isPng = false;
    }
    // Signature, then the first chunk: length, "IHDR", 13 bytes of data and its checksum.
    std::array<Uint8, 33> head{};
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw == nullptr) {
        return std::nullopt;
    }
    const size_t got = SDL_RWread(rw, head.data(), 1, head.size());
    SDL_RWclose(rw);
    if (got < kPngSignature.size() ||
        std::memcmp(head.data(), kPngSignature.data(), kPngSignature.size()) != 0) {
        return std::nullopt;
    }
    if (isPng != nullptr) {
        *isPng = true;
    }
    // The length sits at offset 8, the type at 12 and the data at 16. The checksum covers type and
    // data, 4 + 13 = 17 bytes, so it is stored at 12 + 17 = 29.
    if (got < head.size() || bigEndian(&head[8]) != 13 || std::memcmp(&head[12], "IHDR", 4) != 0 ||
        SDL_crc32(0, &head[12], 17) != bigEndian(&head[29])) {
        return std::nullopt;
    }
    const Uint32 width = bigEndian(&head[16]);
    const Uint32 height = bigEndian(&head[20]);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        return std::nullopt;
    }
    return Size(static_cast<float>(width), static_cast<float>(height));
}

TtfFaces::TtfFaces() {
    ready_ = TTF_Init() == 0;
}

TtfFaces::~TtfFaces() {
    // Faces must close before TTF_Quit, and before files_ is destroyed after this body, because
    // they still read from those bytes.
    for (auto& [key, face] : faces_) {
        if (face != nullptr) {
            TTF_CloseFont(face);
        }
    }
    if (ready_) {
        TTF_Quit();
    }
}

TTF_Font* TtfFaces::face(const std::string& path, int pixelSize) {
    if (!ready_ || path.empty() || pixelSize <= 0) {
        return nullptr;
    }
    const auto key = std::make_pair(path, pixelSize);
    if (auto it = faces_.find(key); it != faces_.end()) {
        return it->second;
    }
    // Each size is a face of its own; opened from memory, FreeType does not seek and read the
    // file for every glyph. The faces read the bytes while they live (closed before them).
    auto file = files_.find(path);
    if (file == files_.end()) {
        file = files_.emplace(path, sharedFontFile(path)).first;
    }
    TTF_Font* opened = nullptr;
    if (!file->second->empty()) {
        SDL_RWops* rw =
            SDL_RWFromConstMem(file->second->data(), static_cast<int>(file->second->size()));
        // The 1 hands rw to SDL_ttf, which closes it even when opening fails; the font bytes stay
        // owned by files_.
        opened = TTF_OpenFontRW(rw, 1, pixelSize);
    }
    // A null face is stored too, so a bad font is not reopened on every call.
    faces_.emplace(key, opened);
    return opened;
}

SdlResourceProvider::SdlResourceProvider(std::string defaultFontPath)
    : defaultFontPath_(std::move(defaultFontPath)) {}

std::optional<Size> SdlResourceProvider::pictureSize(const std::string& fullPath) {
    if (auto it = pictures_.find(fullPath); it != pictures_.end()) {
        return it->second;
    }
    bool isPng = false;
    std::optional<Size> size = pngHeaderSize(fullPath, &isPng);
    // A file with the PNG signature but a broken header is not decoded and keeps no size.
    if (!isPng) {
        // Not a PNG: the size is known only by decoding it.
        if (SDL_Surface* surface = IMG_Load(fullPath.c_str())) {
            size = Size(static_cast<float>(surface->w), static_cast<float>(surface->h));
            SDL_FreeSurface(surface);
        }
    }
    pictures_.emplace(fullPath, size);
    return size;
}

TTF_Font* SdlResourceProvider::font(const std::string& fontPath, int pixelSize) {
    return faces_.face(fontPath.empty() ? defaultFontPath_ : fontPath, pixelSize);
}

std::optional<float> SdlResourceProvider::textWidth(const std::string& fontPath, int pixelSize,
                                                    std::string_view utf8Line) {
    TTF_Font* f = font(fontPath, pixelSize);
    if (f == nullptr) {
        return std::nullopt;
    }
    // Tested after the font, so an empty line has width 0 only when its font opens.
    if (utf8Line.empty()) {
        return 0.0f;
    }
    int width = 0;
    int height = 0;
    const std::string line(utf8Line);  // SDL_ttf wants a terminated string
    if (TTF_SizeUTF8(f, line.c_str(), &width, &height) != 0) {
        return std::nullopt;
    }
    return static_cast<float>(width);
}

std::optional<float> SdlResourceProvider::lineHeight(const std::string& fontPath, int pixelSize) {
    TTF_Font* f = font(fontPath, pixelSize);
    if (f == nullptr) {
        return std::nullopt;
    }
    // The line skip is the recommended distance between baselines, which can differ from the glyph
    // height.
    return static_cast<float>(TTF_FontLineSkip(f));
}

}  // namespace engine
