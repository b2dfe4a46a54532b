// The engine side of the render benchmark: the sprite field as Sprite nodes of a scene, drawn
// by SdlRenderer (transform, tint, opacity, batching) into the same offscreen target.
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "bench/engine/backend/SpriteField.h"
#include "engine/backend/headless/HeadlessResourceProvider.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Image.h"

namespace {

using namespace engine;
using namespace engine::bench;

void BM_RenderSprites_Engine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OffscreenTarget target;
    if (!target.open()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("vm-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SDL_Surface* surface = makeSpriteSurface();
    IMG_SavePNG(surface, (dir / "bench_sprite.png").string().c_str());
    SDL_FreeSurface(surface);
    FileUtils::getInstance()->addSearchPath(dir.string());
    auto previous = setResourceProvider(std::make_unique<HeadlessResourceProvider>());

    Director* director = Director::getInstance();
    director->setView(View::create(kFrameWidth, kFrameHeight));
    director->getView()->setDesignResolutionSize(kFrameWidth, kFrameHeight,
                                                 ResolutionPolicy::FIXED_WIDTH);
    RefPtr<Scene> scene = Scene::create();
    for (const SpriteSpec& s : makeSpriteField(n)) {
        Sprite* sprite = Sprite::create("bench_sprite.png");
        sprite->setPosition({s.x, kFrameHeight - s.y});
        sprite->setRotation(s.rotation);
        sprite->setColor({s.r, s.g, s.b});
        sprite->setOpacity(kSpriteAlpha);
        scene->addChild(sprite);
    }
    PoolManager::drain();

    {
        SdlRenderer renderer(target.renderer);
        ScreenMapping mapping;
        mapping.setFrame({kFrameWidth, kFrameHeight});
        mapping.setView({kFrameWidth, kFrameHeight}, 1, 1);
        mapping.setOutput({kFrameWidth, kFrameHeight}, {kFrameWidth, kFrameHeight});
        renderer.setMapping(mapping);
        for (auto _ : state) {
            renderer.render(scene.get());
            SDL_RenderPresent(target.renderer);
        }
        state.counters["geometry_calls"] = renderer.getStats().geometryCalls;
    }
    state.SetItemsProcessed(state.iterations() * n);

    scene.reset();
    Director::resetInstance();
    setResourceProvider(std::move(previous));
    FileUtils::resetInstance();
    std::filesystem::remove_all(dir);
    target.close();
}
BENCHMARK(BM_RenderSprites_Engine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
