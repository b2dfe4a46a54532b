/*
 * Builds autoreleased string holders: create() sets the text before handing the object out, and a
 * caller that wants to keep it must retain it.
 */
#include "ui/StringObject.h"

#include <utility>

StringObject* StringObject::create(std::string text) {
    auto* object = new StringObject();
    object->init();
    object->text_ = std::move(text);
    object->autorelease();
    return object;
}

StringObject::~StringObject() = default;

std::string StringObject::getString() const {
    return text_;
}

void StringObject::setString(std::string text) {
    text_ = std::move(text);
}

bool StringObject::init() {
    return true;
}
