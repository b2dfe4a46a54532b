// A reference-counted string, attached to a node as its user object: the layout's
// custom-property text, or the markers and font sizes the code sets.
#pragma once

#include <string>

#include "engine/core/Ref.h"

class StringObject : public engine::Ref {
  public:
    static StringObject* create(std::string text);

    ~StringObject() override;
    virtual std::string getString() const;
    virtual void setString(std::string text);
    virtual bool init();

  private:
    StringObject() = default;

    std::string text_;
};
