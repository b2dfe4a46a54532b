#include "engine/ui/LayoutLoader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/platform/Json.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Coordinates and sizes beyond this are not a layout but a broken file.
constexpr float kMaxCoordinate = 1e6f;
constexpr float kMaxScale = 1e4f;

LayoutLoader::CustomPropertyHook& hook() {
    static LayoutLoader::CustomPropertyHook installed;
    return installed;
}

enum class Kind { Node, Panel, Image, Text, BitmapText, ScrollView, Button };

const std::vector<std::string_view> kKindNames = {"Node",       "Panel",      "Image", "Text",
                                                  "BitmapText", "ScrollView", "Button"};

class Reader {
  public:
    explicit Reader(std::string_view fileName) : fileName_(fileName) {}

    RefPtr<Node> readRoot(const rapidjson::Value& document) {
        if (!document.IsObject()) {
            return fail({}, "the file must hold one JSON object");
        }
        JsonFields top(document);
        int version = 1;
        if (!top.integer("version", version, 1, 1)) {
            return fail({}, top.error());
        }
        const rapidjson::Value* root = top.find("root");
        if (root == nullptr) {
            return fail({}, "missing \"root\"");
        }
        if (!top.checkNoOthers()) {
            return fail({}, top.error());
        }
        return readNode(*root, {}, "(root)", 1);
    }

    const std::string& error() const { return error_; }
    std::vector<std::pair<Node*, std::string>>& customProperties() { return custom_; }

  private:
    RefPtr<Node> fail(const std::string& path, const std::string& what) {
        if (error_.empty()) {
            error_ = std::string(fileName_) + ": " + (path.empty() ? "" : path + ": ") + what;
        }
        return nullptr;
    }

    RefPtr<Node> readNode(const rapidjson::Value& value, const std::string& parentPath,
                          const std::string& segment, int depth) {
        std::string path = parentPath.empty() ? segment : parentPath + "/" + segment;
        if (!value.IsObject()) {
            return fail(path,
                        std::string("a node must be an object, found ") + json::typeName(value));
        }
        if (const auto name = json::getString(value, "name"); name && !name->empty()) {
            path = parentPath.empty() ? printable(*name) : parentPath + "/" + printable(*name);
        }
        if (depth > LayoutLoader::kMaxNodeDepth) {
            return fail(path, "nodes nested deeper than " +
                                  std::to_string(LayoutLoader::kMaxNodeDepth) + " levels");
        }
        JsonFields f(value);
        int kindIndex = -1;
        if (!f.choice("type", kKindNames, kindIndex)) {
            return fail(path, f.error());
        }
        if (kindIndex < 0) {
            return fail(path, "missing \"type\"");
        }
        const auto kind = static_cast<Kind>(kindIndex);
        std::string customProperty;
        RefPtr<Node> node = makeNode(kind, f);
        if (!node || !readCommon(*node, kind, f, customProperty)) {
            return fail(path, f.error());
        }
        Node* holder = node.get();
        if (auto* scroll = dynamic_cast<ScrollView*>(node.get())) {
            Size inner = scroll->getContentSize();
            if (!f.size("innerSize", inner, kMaxCoordinate)) {
                return fail(path, f.error());
            }
            scroll->setInnerContainerSize(inner);
            holder = scroll->getInnerContainer();
        }
        const rapidjson::Value* children = f.find("children");
        if (!f.checkNoOthers(std::string("for a ") + kindName(kind))) {
            return fail(path, f.error());
        }
        if (auto* cloneable = dynamic_cast<Cloneable*>(node.get())) {
            cloneable->setCustomProperty(customProperty);
        }
        custom_.emplace_back(node.get(), std::move(customProperty));

        if (children != nullptr) {
            if (!children->IsArray()) {
                return fail(path, "\"children\" must be an array");
            }
            for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
                RefPtr<Node> child =
                    readNode((*children)[i], path, "[" + std::to_string(i) + "]", depth + 1);
                if (!child) {
                    return nullptr;
                }
                holder->addChild(child.get(), child->getLocalZOrder());
            }
        }
        return node;
    }

    static const char* kindName(Kind kind) {
        return kKindNames[static_cast<std::size_t>(kind)].data();
    }

    // The node of the kind with the fields that decide its own size.
    static RefPtr<Node> makeNode(Kind kind, JsonFields& f) {
        switch (kind) {
            case Kind::Node:
                return Node::create();
            case Kind::Panel:
            case Kind::ScrollView: {
                Panel* panel = kind == Kind::Panel ? Panel::create() : ScrollView::create();
                Color4B background{255, 255, 255, 255};
                const bool hasBackground = f.find("backgroundColor") != nullptr;
                int opacity = 255;
                bool clipping = panel->isClippingEnabled();
                int direction = 0;
                if (!f.color("backgroundColor", background, false) ||
                    !f.integer("backgroundOpacity", opacity, 0, 255) ||
                    !f.boolean("clipping", clipping)) {
                    return nullptr;
                }
                if (kind == Kind::ScrollView) {
                    if (!f.choice("direction", {"vertical", "horizontal", "both", "none"},
                                  direction)) {
                        return nullptr;
                    }
                    constexpr ScrollView::Direction kDirections[] = {
                        ScrollView::Direction::VERTICAL, ScrollView::Direction::HORIZONTAL,
                        ScrollView::Direction::BOTH, ScrollView::Direction::NONE};
                    static_cast<ScrollView*>(panel)->setDirection(kDirections[direction]);
                }
                if (hasBackground) {
                    panel->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
                    panel->setBackGroundColor(background.rgb());
                }
                panel->setBackGroundColorOpacity(static_cast<std::uint8_t>(opacity));
                panel->setClippingEnabled(clipping);
                return panel;
            }
            case Kind::Image: {
                std::string file;
                if (!f.fileName("file", file)) {
                    return nullptr;
                }
                return Image::create(file);
            }
            case Kind::Button: {
                std::string normal, pressed, disabled;
                if (!f.fileName("normal", normal) || !f.fileName("pressed", pressed) ||
                    !f.fileName("disabled", disabled)) {
                    return nullptr;
                }
                return Button::create(normal, pressed, disabled);
            }
            case Kind::Text:
                return makeText(f);
            case Kind::BitmapText:
                return makeBitmapText(f);
        }
        return nullptr;
    }

    static bool alignments(JsonFields& f, TextHAlignment& h, TextVAlignment& v) {
        int hIndex = static_cast<int>(h);
        int vIndex = static_cast<int>(v);
        if (!f.choice("hAlign", {"left", "center", "right"}, hIndex) ||
            !f.choice("vAlign", {"top", "center", "bottom"}, vIndex)) {
            return false;
        }
        h = static_cast<TextHAlignment>(hIndex);
        v = static_cast<TextVAlignment>(vIndex);
        return true;
    }

    static RefPtr<Node> makeText(JsonFields& f) {
        std::string text, font;
        float fontSize = Text::kDefaultFontSize;
        Color4B color;
        Size area;
        TextHAlignment h = TextHAlignment::LEFT;
        TextVAlignment v = TextVAlignment::TOP;
        if (!f.string("text", text) || !f.fileName("font", font) ||
            !f.number("fontSize", fontSize, 1.0f, 1000.0f) || !f.color("textColor", color, true) ||
            !f.size("areaSize", area, kMaxCoordinate) || !alignments(f, h, v)) {
            return nullptr;
        }
        Text* label = Text::create({}, font, fontSize);
        label->setTextColor(color);
        label->setTextAreaSize(area);
        label->setTextHorizontalAlignment(h);
        label->setTextVerticalAlignment(v);
        label->setString(text);
        return label;
    }

    static RefPtr<Node> makeBitmapText(JsonFields& f) {
        std::string text, fnt;
        float maxLineWidth = 0.0f;
        TextHAlignment h = TextHAlignment::LEFT;
        TextVAlignment v = TextVAlignment::TOP;
        if (!f.string("text", text) || !f.fileName("fnt", fnt) ||
            !f.number("maxLineWidth", maxLineWidth, 0.0f, kMaxCoordinate) || !alignments(f, h, v)) {
            return nullptr;
        }
        BitmapText* label = BitmapText::create({}, fnt);
        label->setMaxLineWidth(maxLineWidth);
        label->setAlignment(h, v);
        label->setString(text);
        return label;
    }

    // What every node has; widgets add their touch settings. Labels take their size from
    // their text, so they have no "size".
    static bool readCommon(Node& node, Kind kind, JsonFields& f, std::string& customProperty) {
        std::string name;
        int tag = node.getTag();
        int z = 0;
        int opacity = 255;
        Vec2 position, anchor = node.getAnchorPoint();
        Size size = node.getContentSize();
        float rotation = 0.0f;
        Color4B color;
        bool visible = true, cascadeColor = true, cascadeOpacity = true;
        if (!f.string("name", name) || !f.integer("tag", tag, INT32_MIN, INT32_MAX) ||
            !f.vec2("position", position, -kMaxCoordinate, kMaxCoordinate) ||
            !f.vec2("anchor", anchor, -kMaxScale, kMaxScale) ||
            !f.number("rotation", rotation, -kMaxCoordinate, kMaxCoordinate) ||
            !f.color("color", color, false) || !f.integer("opacity", opacity, 0, 255) ||
            !f.boolean("visible", visible) || !f.integer("zOrder", z, INT32_MIN, INT32_MAX) ||
            !f.string("customProperty", customProperty) ||
            !f.boolean("cascadeColor", cascadeColor) ||
            !f.boolean("cascadeOpacity", cascadeOpacity) || !readScale(node, f)) {
            return false;
        }
        if (kind != Kind::Text && kind != Kind::BitmapText) {
            if (!f.size("size", size, kMaxCoordinate)) {
                return false;
            }
            node.setContentSize(size);
        }
        if (auto* widget = dynamic_cast<Widget*>(&node)) {
            bool enabled = widget->isEnabled();
            bool touchEnabled = widget->isTouchEnabled();
            bool swallow = widget->isSwallowTouches();
            if (!f.boolean("enabled", enabled) || !f.boolean("touchEnabled", touchEnabled) ||
                !f.boolean("swallowTouches", swallow)) {
                return false;
            }
            widget->setEnabled(enabled);
            widget->setTouchEnabled(touchEnabled);
            widget->setSwallowTouches(swallow);
        }
        node.setName(name);
        node.setTag(tag);
        node.setPosition(position);
        node.setAnchorPoint(anchor);
        node.setRotation(rotation);
        node.setColor(color.rgb());
        node.setOpacity(static_cast<std::uint8_t>(opacity));
        node.setVisible(visible);
        node.setLocalZOrder(z);
        node.setCascadeColorEnabled(cascadeColor);
        node.setCascadeOpacityEnabled(cascadeOpacity);
        return true;
    }

    // "scale": one number, or [sx, sy].
    static bool readScale(Node& node, JsonFields& f) {
        const rapidjson::Value* v = f.find("scale");
        if (v == nullptr) {
            return true;
        }
        float xy[2] = {0.0f, 0.0f};
        const auto one = json::asNumber(*v);
        bool ok = one.has_value();
        if (ok) {
            xy[0] = xy[1] = static_cast<float>(*one);
        } else if (v->IsArray() && v->Size() == 2) {
            ok = true;
            for (rapidjson::SizeType i = 0; i < 2; ++i) {
                const auto n = json::asNumber((*v)[i]);
                ok = ok && n.has_value();
                xy[i] = ok ? static_cast<float>(*n) : 0.0f;
            }
        }
        for (float s : xy) {
            ok = ok && std::isfinite(s) && s >= -kMaxScale && s <= kMaxScale;
        }
        if (!ok) {
            return f.fail("\"scale\" must be a number or [sx, sy], each from -10000 to 10000");
        }
        node.setScale(xy[0], xy[1]);
        return true;
    }

    std::string_view fileName_;
    std::string error_;
    std::vector<std::pair<Node*, std::string>> custom_;
};

Node* build(const json::ParseResult& parsed, std::string_view fileName, std::string* error) {
    auto fail = [&](const std::string& line) -> Node* {
        if (error != nullptr) {
            *error = line;
        }
        return nullptr;
    };
    if (!parsed.ok()) {
        return fail(parsed.error.empty() ? std::string(fileName) + ": missing" : parsed.error);
    }
    Reader reader(fileName);
    RefPtr<Node> root = reader.readRoot(parsed.document);
    if (!root) {
        return fail(reader.error());
    }
    // Only a file that loaded completely reaches the game.
    if (const auto& attach = hook()) {
        for (auto& [node, text] : reader.customProperties()) {
            attach(node, text);
        }
    }
    return root.get();  // the pool still holds the reference create() gave it
}

}  // namespace

Node* LayoutLoader::createNodeFromString(std::string_view json, std::string_view fileName,
                                         std::string* error) {
    return build(json::parse(json, fileName, json::Duplicates::ReaderChecks), fileName, error);
}

Node* LayoutLoader::createNode(const std::string& file) {
    const json::ParseResult parsed = json::parseFile(file, json::Duplicates::ReaderChecks);
    if (parsed.status == json::ParseResult::Status::Missing) {
        return nullptr;
    }
    std::string error;
    Node* root = build(parsed, file, &error);
    if (root == nullptr) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return root;
}

void LayoutLoader::setCustomPropertyHook(CustomPropertyHook newHook) {
    hook() = std::move(newHook);
}

}  // namespace engine
