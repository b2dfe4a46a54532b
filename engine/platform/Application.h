// The application object the backend drives: asked for its drawing-surface attributes before
// the surface exists, then told that launching finished (once), and of every move to the
// background and back. Also the entry to the application services: language, open-URL, quit.
#pragma once

#include <string>

#include "engine/platform/Language.h"

namespace engine {

// Bits per channel of the drawing surface the application asks for.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class Application {
  public:
    // The newest application object registers itself as the instance; one at a time.
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // nullptr when no application object exists.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The window lost the player's attention (focus, minimised) and has it again; a phone
    // app is told of its moves to the background only.
    virtual void applicationDidLoseFocus() {}
    virtual void applicationDidGainFocus() {}
    // Called before the drawing surface is made; sets the attributes with setGLContextAttrs.
    virtual void initGLContextAttrs() {}

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // The device language (see Language.h).
    static LanguageType getCurrentLanguage();
    // The operating system the game was built for, as its users name it: "Linux", "Android",
    // "Windows", "macOS", "iOS", "FreeBSD", or "Unknown".
    static const char* getPlatformName();
    // Hands url to the installed open-URL service (see UrlOpener.h); false when refused.
    static bool openURL(const std::string& url);
    // Ends the frame loop: the backend returns from its loop after the current frame.
    static void quit();
};

}  // namespace engine
