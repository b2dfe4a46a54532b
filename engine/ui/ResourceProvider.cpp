/*
 * Gives access to the current context's source of picture and font sizes, and supplies a fallback
 * that answers each query with nothing.
 */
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

}  // namespace

std::unique_ptr<Service> ResourceProvider::makeDefault() {
    return std::make_unique<NoResources>();
}

ResourceProvider& resourceProvider() {
    return Context::current().get<ResourceProvider>();
}

std::unique_ptr<ResourceProvider> setResourceProvider(std::unique_ptr<ResourceProvider> provider) {
    std::unique_ptr<ResourceProvider> previous =
        Context::current().exchange<ResourceProvider>(std::move(provider));
    // The fallback is reported as nullptr and destroyed on return. A caller can therefore pass the
    // result straight back to setResourceProvider() later and get the earlier state again,
    // fallback included.
    if (dynamic_cast<NoResources*>(previous.get()) != nullptr) {
        return nullptr;
    }
    return previous;
}

}  // namespace engine
