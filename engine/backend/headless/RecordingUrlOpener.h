// The headless open-URL service: keeps every URL it is handed instead of opening it.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace engine::headless {

class RecordingUrlOpener : public UrlOpener {
  public:
    bool openURL(const std::string& url) override {
        urls_.push_back(url);
        return true;
    }
    const std::vector<std::string>& urls() const { return urls_; }
    void clear() { urls_.clear(); }

  private:
    std::vector<std::string> urls_;
};

}  // namespace engine::headless
