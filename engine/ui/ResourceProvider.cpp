#include "engine/ui/ResourceProvider.h"

namespace engine {
namespace {

class NoResources final : public ResourceProvider {
  public:
    std::optional<Size> pictureSize(const std::string&) override { return std::nullopt; }
    std::optional<float> textWidth(const std::string&, int, std::string_view) override {
        return std::nullopt;
    }
    std::optional<float> lineHeight(const std::string&, int) override { return std::nullopt; }
};

std::unique_ptr<ResourceProvider>& installed() {
    static std::unique_ptr<ResourceProvider> provider;
    return provider;
}

}  // namespace

ResourceProvider& resourceProvider() {
    static NoResources fallback;
    ResourceProvider* p = installed().get();
    return p != nullptr ? *p : fallback;
}

std::unique_ptr<ResourceProvider> setResourceProvider(std::unique_ptr<ResourceProvider> provider) {
    std::swap(installed(), provider);
    return provider;
}

}  // namespace engine
