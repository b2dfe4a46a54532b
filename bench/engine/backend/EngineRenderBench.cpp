// The engine side of the render benchmark: the sprite field as Sprite nodes of a scene, drawn
// by SdlRenderer (transform, tint, opacity, batching) into the same offscreen target.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/engine/backend/SpriteField.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Image.h"

namespace {

using namespace engine;
using namespace engine::bench;

// Times drawing alone: the scene is built once and handed straight to the renderer in each pass,
// without being run by the Director or ticked. The setup changes process-wide state (search path,
// resource provider, Director) and the end of the function puts it back, so the next benchmark
// does not inherit this picture folder or view.
void BM_RenderSprites_Engine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OffscreenTarget target;
    if (!target.open()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const std::string dir = writeSpritePicture("vm-bench-");
    FileUtils::getInstance()->addSearchPath(dir);
    auto previous = setResourceProvider(std::make_unique<SdlResourceProvider>());

    Director* director = Director::getInstance();
    director->setView(View::create(kFrameWidth, kFrameHeight));
    director->getView()->setDesignResolutionSize(kFrameWidth, kFrameHeight,
                                                 ResolutionPolicy::FIXED_WIDTH);
    RefPtr<Scene> scene = Scene::create();
    addSpriteField(scene.get(), n);
    // The RefPtr holds the scene across this drain, which clears the pool before timing starts.
    PoolManager::drain();

    {
        // The renderer lives in an inner block so that it is destroyed before target.close()
        // destroys the SDL_Renderer it draws with.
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

    // Order matters: the scene is released while the Director and the provider its sprites were
    // created under are still in place.
    scene.reset();
    Director::resetInstance();
    setResourceProvider(std::move(previous));
    FileUtils::resetInstance();
    std::filesystem::remove_all(dir);
    target.close();
}
BENCHMARK(BM_RenderSprites_Engine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
