// Gives the fully transparent pixels next to a picture's edge the colour of their visible
// neighbours, a few pixels deep, in place. Renderers filter straight-alpha textures by
// averaging colour and alpha separately, so black transparent pixels (what SVG renderers
// write) would darken every scaled edge into a grey outline.
//
//   pngbleed FILE.png ...
#include <cstdio>
#include <exception>
#include <vector>

#include "RgbaPng.h"

namespace {

constexpr int kPasses = 4;

void bleed(assets::RgbaImage& image) {
    const int w = image.width, h = image.height;
    std::vector<uint8_t>& px = image.pixels;
    std::vector<uint8_t> known(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < known.size(); ++i)
        known[i] = px[i * 4 + 3] != 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        std::vector<uint8_t> next = known;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (known[i])
                    continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        const size_t j = static_cast<size_t>(ny) * w + nx;
                        if (!known[j])
                            continue;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += px[j * 4 + c];
                        ++count;
                    }
                }
                if (count == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    px[i * 4 + c] = static_cast<uint8_t>(sum[c] / count);
                next[i] = 1;
            }
        }
        known.swap(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pngbleed FILE.png ...\n");
        return 2;
    }
    try {
        for (int i = 1; i < argc; ++i) {
            assets::RgbaImage image = assets::readRgbaPng(argv[i]);
            bleed(image);
            assets::writeRgbaPng(argv[i], image);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pngbleed: %s\n", e.what());
        return 1;
    }
    return 0;
}
