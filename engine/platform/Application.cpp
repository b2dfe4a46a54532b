#include "engine/platform/Application.h"

#include "engine/core/Director.h"
#include "engine/platform/UrlOpener.h"

namespace engine {
namespace {

Application* gInstance = nullptr;
GLContextAttrs gAttrs;

}  // namespace

Application::Application() {
    gInstance = this;
}

Application::~Application() {
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

Application* Application::getInstance() {
    return gInstance;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    gAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    return gAttrs;
}

LanguageType Application::getCurrentLanguage() {
    return currentLanguage();
}

bool Application::openURL(const std::string& url) {
    return engine::openURL(url);
}

void Application::quit() {
    Director::getInstance()->end();
}

}  // namespace engine
