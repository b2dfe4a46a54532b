/*
 * Registers the application object in the current context and passes its static services on to the
 * language, URL and director code. The surface attributes live in one variable shared by all
 * contexts, so they can be set and read without an instance.
 */
#include "engine/platform/Application.h"

#include "engine/core/Context.h"
#include "engine/core/Director.h"
#include "engine/platform/UrlOpener.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {
namespace {

GLContextAttrs gAttrs;

}  // namespace

Application::Application() {
    Context::current().setApplication(this);
}

Application::~Application() {
    // An older object destroyed after a newer one has registered must leave the newer registration
    // in place.
    if (Context::current().application() == this) {
        Context::current().setApplication(nullptr);
    }
}

Application* Application::getInstance() {
    return Context::current().application();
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

// The order of the tests matters: Android compilers define __linux__ too, and iOS builds define
// __APPLE__.
const char* Application::getPlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return "iOS";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__EMSCRIPTEN__)
    return "Web";  // a browser, whatever the system under it
#elif defined(__linux__)
    return "Linux";
#elif defined(__FreeBSD__)
    return "FreeBSD";
#else
    return "Unknown";
#endif
}

bool Application::openURL(const std::string& url) {
    // Unqualified, the name would find this member and recurse.
    return engine::openURL(url);
}

void Application::quit() {
    Director::getInstance()->end();
}

}  // namespace engine
