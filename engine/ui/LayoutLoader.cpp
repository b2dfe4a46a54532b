/*
 * Turns layout JSON into a tree of nodes. build() creates one Load and a Reader for the outermost
 * file; the Reader descends recursively, making each node from its type, applying the shared
 * fields and then attaching the children. An Include starts another Reader on the named file with
 * the same Load, so depth, cycle and byte limits hold across files. The first failure is recorded
 * with the node's path, and null results then unwind the whole recursion. Custom-property strings
 * are gathered on the way down and go to the installed hook only after the entire tree has been
 * read.
 */
#include "engine/ui/LayoutLoader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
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
// Bounds anchors as well as scales. The message in readScale spells this number out, so the two
// must change together.
constexpr float kMaxScale = 1e4f;

// The function-local static is constructed on first use, so a hook can be installed even while
// other globals are still being initialised.
LayoutLoader::CustomPropertyHook& hook() {
    static LayoutLoader::CustomPropertyHook installed;
    return installed;
}

// The order must match kKindNames: readNode casts an index into that list to a Kind, and kindName
// goes the other way.
enum class Kind { Node, Panel, Image, Text, BitmapText, ScrollView, Button, Include };

// Every entry must be a whole string literal, because kindName hands out data() as a
// null-terminated string.
const std::vector<std::string_view> kKindNames = {"Node",       "Panel",      "Image",  "Text",
                                                  "BitmapText", "ScrollView", "Button", "Include"};

// What the readers of one layout and of the files it includes share.
struct Load {
    // The pointers do not own their nodes. They stay valid because the tree under construction
    // holds the nodes, and after a failure the list is dropped unused.
    std::vector<std::pair<Node*, std::string>> customProperties;  // in pre-order
    // Always pushed and popped together with paths, so the same index in both means the same file.
    std::vector<std::string> names;  // the files being read, outermost first, as named
    std::vector<std::string> paths;  // the same, resolved ("" when not known)
    // Grows over the whole layout and is not reduced when an include ends.
    std::size_t includedBytes = 0;
};

// Reads one file. Each included file gets its own Reader, and so its own error text, while limits
// and custom properties go through the shared Load.
class Reader {
  public:
    Reader(std::string_view fileName, Load& load) : fileName_(fileName), load_(load) {}

    // depth is the level the root will occupy: 1 for the outermost file, the Include's own level
    // for an included one.
    RefPtr<Node> readRoot(const rapidjson::Value& document, int depth) {
        if (!document.IsObject()) {
            return fail({}, "the file must hold one JSON object");
        }
        JsonFields top(document);
        // A missing version counts as 1, and the range 1 to 1 rejects any other.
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
        return readNode(*root, {}, "(root)", depth);
    }

    // "file: path: what wrong".
    const std::string& error() const { return error_; }
    // The same without the file's name, for the line of the file that includes this one.
    const std::string& problem() const { return problem_; }

  private:
    // Keeps the first message only, and returns null so that callers can report and leave in one
    // statement. For a.json, path menu/title and a missing type, problem_ starts with "menu/title:
    // " and error_ puts "a.json: " before that.
    RefPtr<Node> fail(const std::string& path, const std::string& what) {
        if (error_.empty()) {
            problem_ = (path.empty() ? "" : path + ": ") + what;
            error_ = std::string(fileName_) + ": " + problem_;
        }
        return nullptr;
    }

    // The order matters: the node must exist before its common fields are read, its size must be
    // set before a scroll area takes its default from it, and its custom property must be recorded
    // before the children add theirs.
    RefPtr<Node> readNode(const rapidjson::Value& value, const std::string& parentPath,
                          const std::string& segment, int depth) {
        // The path serves messages only. The third child of "menu" starts as "menu/[2]" and
        // becomes "menu/ok" once its name "ok" is known.
        std::string path = parentPath.empty() ? segment : parentPath + "/" + segment;
        if (!value.IsObject()) {
            return fail(path,
                        std::string("a node must be an object, found ") + json::typeName(value));
        }
        if (const auto name = json::getString(value, "name"); name && !name->empty()) {
            path = parentPath.empty() ? json::printable(*name)
                                      : parentPath + "/" + json::printable(*name);
        }
        // Also bounds the recursion. The root is level 1, so level 64 passes and level 65 fails,
        // before anything is created for it.
        if (depth > LayoutLoader::kMaxNodeDepth) {
            return fail(path, "nodes nested deeper than " +
                                  std::to_string(LayoutLoader::kMaxNodeDepth) + " levels");
        }
        JsonFields f(value);
        // Stays -1 when the field is absent, which tells a missing type from an unknown one.
        int kindIndex = -1;
        if (!f.choice("type", kKindNames, kindIndex)) {
            return fail(path, f.error());
        }
        if (kindIndex < 0) {
            return fail(path, "missing \"type\"");
        }
        const auto kind = static_cast<Kind>(kindIndex);
        // An Include makes no node of its own; the root of the other file is returned in its
        // place.
        if (kind == Kind::Include) {
            return readInclude(f, path, depth);
        }
        std::string customProperty;
        RefPtr<Node> node = makeNode(kind, f);
        // Both calls leave their message in f, so one report serves either failure.
        if (!node || !readCommon(*node, kind, f, customProperty)) {
            return fail(path, f.error());
        }
        Node* holder = node.get();
        // Without "innerSize" the inner container takes the view's own size, already set by
        // readCommon: a 300 by 200 view gets a 300 by 200 container. Children are attached to that
        // container, not to the view.
        if (auto* scroll = dynamic_cast<ScrollView*>(node.get())) {
            Size inner = scroll->getContentSize();
            if (!f.size("innerSize", inner, kMaxCoordinate)) {
                return fail(path, f.error());
            }
            scroll->setInnerContainerSize(inner);
            holder = scroll->getInnerContainer();
        }
        // Looked up before the check for leftover fields, so that "children" counts as a known
        // field.
        const rapidjson::Value* children = f.find("children");
        if (!f.checkNoOthers(std::string("for a ") + kindName(kind))) {
            return fail(path, f.error());
        }
        // Must come before the string is moved into the list below.
        if (auto* cloneable = dynamic_cast<Cloneable*>(node.get())) {
            cloneable->setCustomProperty(customProperty);
        }
        // Added before any child is read. This gives the parent-first order, and readInclude
        // relies on a file's root being the first entry that file adds.
        load_.customProperties.emplace_back(node.get(), std::move(customProperty));

        if (children != nullptr) {
            if (!children->IsArray()) {
                return fail(path, "\"children\" must be an array");
            }
            for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
                RefPtr<Node> child =
                    readNode((*children)[i], path, "[" + std::to_string(i) + "]", depth + 1);
                // The failing child has already recorded its message, so nothing is added here.
                if (!child) {
                    return nullptr;
                }
                // The z-order was set while the child was read, including any override from an
                // Include, and is passed on so that attaching keeps it.
                holder->addChild(child.get(), child->getLocalZOrder());
            }
        }
        return node;
    }

    // An Include stands for the root of another file; its placement fields override the
    // root's own.
    RefPtr<Node> readInclude(JsonFields& f, const std::string& path, int depth) {
        // Goes in stages: check the Include's own fields, load the file under the limits, read its
        // root with a new Reader, then lay the overrides over that root.
        std::string file;
        if (!f.fileName("file", file)) {
            return fail(path, f.error());
        }
        if (file.empty()) {
            return fail(path, "an Include needs a \"file\"");
        }
        if (f.find("children") != nullptr) {
            return fail(path, "an Include cannot have children");
        }
        // The overrides are checked before the file is read, on a scratch node.
        std::string text;
        // The scratch node only receives the values and is then dropped. What this pass puts in
        // text is replaced further down.
        if (RefPtr<Node> scratch = Node::create();
            !readPlacement(*scratch, f, text) || !f.checkNoOthers("for an Include")) {
            return fail(path, f.error());
        }
        const std::string include = "include " + quoted(file) + ": ";
        // names already holds the outermost file, so its size is 1 at a first-level Include and 8
        // at the eighth nested one, which passes. The ninth sees 9 and fails.
        if (static_cast<int>(load_.names.size()) > LayoutLoader::kMaxIncludeDepth) {
            return fail(path, include + "includes nested deeper than " +
                                  std::to_string(LayoutLoader::kMaxIncludeDepth) + " levels");
        }
        const FileUtils::Contents contents =
            FileUtils::getInstance()->readFile(file, json::kMaxBytes);
        switch (contents.status) {
            case FileUtils::ReadStatus::Ok:
                break;
            // Both cases share one message, so the report does not tell a refused name from an
            // absent file.
            case FileUtils::ReadStatus::Missing:
            case FileUtils::ReadStatus::Refused:
                return fail(path, include + "no such file");
            case FileUtils::ReadStatus::TooLarge:
                return fail(path,
                            include + "larger than " + std::to_string(json::kMaxBytes) + " bytes");
            case FileUtils::ReadStatus::Unreadable:
                return fail(path, include + "cannot be read");
        }
        // Resolved paths are compared, so two spellings of one file still match. Only files still
        // being read are listed, so including a file twice side by side is no cycle. If a.json
        // includes b.json and that includes a.json, the message ends in "a.json -> b.json ->
        // a.json".
        for (const std::string& reading : load_.paths) {
            if (reading == contents.path) {
                std::string message = include + "an include cycle: ";
                for (const std::string& name : load_.names) {
                    message += json::printable(name);
                    message += " -> ";
                }
                message += json::printable(file);
                return fail(path, message);
            }
        }
        // Counted at every Include, so a file included many times cannot multiply the work.
        load_.includedBytes += contents.bytes.size();
        // The outermost file is not part of the sum, and a sum equal to the limit still passes.
        if (load_.includedBytes > LayoutLoader::kMaxIncludedBytes) {
            return fail(path, include + "the included files add up to more than " +
                                  std::to_string(LayoutLoader::kMaxIncludedBytes) + " bytes");
        }
        const json::ParseResult parsed =
            json::parse(contents.bytes, file, json::Duplicates::ReaderChecks);
        if (!parsed.ok()) {
            // The parser's line begins with the file's name, which `include` already says.
            std::string_view what = parsed.error;
            if (const std::string prefix = file + ": "; what.substr(0, prefix.size()) == prefix) {
                what.remove_prefix(prefix.size());
            }
            return fail(path, include + std::string(what));
        }
        // An index rather than a reference, because reading the file appends to the vector and may
        // move its storage.
        const std::size_t rootEntry = load_.customProperties.size();
        // Pushed before the inner Reader runs, so that Includes inside the file see it as open,
        // and popped before the result is tested, so that both lists stay balanced on failure too.
        load_.names.push_back(file);
        load_.paths.push_back(contents.path);
        Reader inner(file, load_);
        // The depth is passed on unchanged because the included root takes the Include's place and
        // adds no level.
        RefPtr<Node> root = inner.readRoot(parsed.document, depth);
        load_.names.pop_back();
        load_.paths.pop_back();
        if (!root) {
            // Uses problem() rather than error(), since the prefix already names the file.
            return fail(path, include + inner.problem());
        }
        // Starts from the root's own string, so an Include without "customProperty" keeps it. If
        // that root was itself an Include, its override is already in this entry and the outer one
        // wins.
        text = load_.customProperties[rootEntry].second;
        // The result can be ignored: the same fields passed the same checks on the scratch node.
        readPlacement(*root, f, text);
        // readNode stored the root's own string in both the node and the list, so the final one
        // has to replace both.
        if (auto* cloneable = dynamic_cast<Cloneable*>(root.get())) {
            cloneable->setCustomProperty(text);
        }
        load_.customProperties[rootEntry].second = std::move(text);
        return root;
    }

    static const char* kindName(Kind kind) {
        return kKindNames[static_cast<std::size_t>(kind)].data();
    }

    // The node of the kind with the fields that decide its own size.
    static RefPtr<Node> makeNode(Kind kind, JsonFields& f) {
        // A null result means that f holds the message. Any size a node gives itself here is the
        // starting value for "size" in readCommon.
        switch (kind) {
            case Kind::Node:
                return Node::create();
            case Kind::Panel:
            case Kind::ScrollView: {
                // Created before its fields are read, because the default for "clipping" comes
                // from the node itself.
                Panel* panel = kind == Kind::Panel ? Panel::create() : ScrollView::create();
                Color4B background{255, 255, 255, 255};
                std::string image;
                CapInsets insets;
                int opacity = 255;
                bool clipping = panel->isClippingEnabled();
                int direction = 0;
                if (!f.color("backgroundColor", background, false) ||
                    !f.fileName("backgroundImage", image) || !capInsets(f, insets) ||
                    !f.integer("backgroundOpacity", opacity, 0, 255) ||
                    !f.boolean("clipping", clipping)) {
                    return nullptr;
                }
                // Tests whether the field is present, not its value: even four zeros without a
                // picture are an error.
                if (image.empty() && f.find("capInsets") != nullptr) {
                    f.fail("\"capInsets\" needs a \"backgroundImage\"");
                    return nullptr;
                }
                // Either field gives the panel a background; the picture alone is white.
                const bool hasBackground = f.find("backgroundColor") != nullptr || !image.empty();
                if (kind == Kind::ScrollView) {
                    // The names must stay in the order of kDirections below, as the chosen index
                    // selects from it; index 0, vertical, is the default.
                    if (!f.choice("direction", {"vertical", "horizontal", "both", "none"},
                                  direction)) {
                        return nullptr;
                    }
                    constexpr ScrollView::Direction kDirections[] = {
                        ScrollView::Direction::VERTICAL, ScrollView::Direction::HORIZONTAL,
                        ScrollView::Direction::BOTH, ScrollView::Direction::NONE};
                    static_cast<ScrollView*>(panel)->setDirection(kDirections[direction]);
                }
                // Without this the type stays NONE and Panel::draw adds nothing, not even a
                // picture.
                if (hasBackground) {
                    panel->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
                    panel->setBackGroundColor(background.rgb());
                }
                panel->setBackGroundImage(image);
                panel->setBackGroundImageCapInsets(insets);
                panel->setBackGroundColorOpacity(static_cast<std::uint8_t>(opacity));
                panel->setClippingEnabled(clipping);
                return panel;
            }
            case Kind::Image: {
                std::string file;
                CapInsets insets;
                if (!f.fileName("file", file) || !capInsets(f, insets)) {
                    return nullptr;
                }
                Image* picture = Image::create(file);
                picture->setCapInsets(insets);
                return picture;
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
            case Kind::Include:
                break;  // read by readInclude
        }
        return nullptr;
    }

    // "capInsets": [left, bottom, right, top], design units.
    static bool capInsets(JsonFields& f, CapInsets& out) {
        // Filled in the member order of CapInsets, which the braces below depend on. Without the
        // field the zeros remain, and the picture is stretched whole.
        float lbrt[4] = {};
        if (!f.numbers("capInsets", lbrt, 4, 0.0f, kMaxCoordinate)) {
            return false;
        }
        out = {lbrt[0], lbrt[1], lbrt[2], lbrt[3]};
        return true;
    }

    // The casts in both directions need the enumerators numbered from 0 in the order of these
    // names. On failure h and v keep their values.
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
        // The label starts empty and gets its string last, so none of the setters before that has
        // to deal with the real text.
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
        // "fontSize", "textColor" and "areaSize" are not read for this kind; they belong to
        // makeText.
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

    // Where and how a node stands, each field starting from the node's current value: the
    // fields an Include may override on the root it inserts.
    static bool readPlacement(Node& node, JsonFields& f, std::string& customProperty) {
        // Everything starts from the node's current state, so an Include giving only "position"
        // leaves the root's tag, anchor and the rest as they were.
        std::string name = node.getName();
        int tag = node.getTag();
        int z = node.getLocalZOrder();
        int opacity = node.getOpacity();
        Vec2 position = node.getPosition(), anchor = node.getAnchorPoint();
        float rotation = node.getRotation();
        bool visible = node.isVisible();
        // Most fields go to locals first and reach the node after the whole chain has passed;
        // readScale is the exception and sets the scale itself.
        if (!f.string("name", name) || !f.integer("tag", tag, INT32_MIN, INT32_MAX) ||
            !f.vec2("position", position, -kMaxCoordinate, kMaxCoordinate) ||
            !f.vec2("anchor", anchor, -kMaxScale, kMaxScale) || !readScale(node, f) ||
            !f.number("rotation", rotation, -kMaxCoordinate, kMaxCoordinate) ||
            !f.integer("opacity", opacity, 0, 255) || !f.boolean("visible", visible) ||
            !f.integer("zOrder", z, INT32_MIN, INT32_MAX) ||
            !f.string("customProperty", customProperty)) {
            return false;
        }
        node.setName(name);
        node.setTag(tag);
        node.setPosition(position);
        node.setAnchorPoint(anchor);
        node.setRotation(rotation);
        node.setOpacity(static_cast<std::uint8_t>(opacity));
        node.setVisible(visible);
        node.setLocalZOrder(z);
        return true;
    }

    // What every node has; widgets add their touch settings. Labels take their size from
    // their text, so they have no "size".
    static bool readCommon(Node& node, Kind kind, JsonFields& f, std::string& customProperty) {
        Size size = node.getContentSize();
        Color4B color;
        // These defaults are fixed rather than taken from the node, so leaving the fields out
        // switches both cascades on.
        bool cascadeColor = true, cascadeOpacity = true;
        if (!readPlacement(node, f, customProperty) || !f.color("color", color, false) ||
            !f.boolean("cascadeColor", cascadeColor) ||
            !f.boolean("cascadeOpacity", cascadeOpacity)) {
            return false;
        }
        // For labels "size" is never asked for, so it is left to the check for leftover fields in
        // readNode.
        if (kind != Kind::Text && kind != Kind::BitmapText) {
            if (!f.size("size", size, kMaxCoordinate)) {
                return false;
            }
            node.setContentSize(size);
        }
        // The defaults come from the widget, so each kind keeps its own touch behaviour unless the
        // file says otherwise.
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
        // Only the colour part is used; transparency comes from "opacity" in readPlacement.
        node.setColor(color.rgb());
        node.setCascadeColorEnabled(cascadeColor);
        node.setCascadeOpacityEnabled(cascadeOpacity);
        return true;
    }

    // "scale": one number, or [sx, sy].
    static bool readScale(Node& node, JsonFields& f) {
        // One number sets both axes: 0.5 gives (0.5, 0.5), while [1, -1] mirrors vertically.
        // Without the field the node's scale is left alone.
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
                // Once an element is not a number, ok stays false, whatever follows.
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

    // A view, so the caller's string must outlive the Reader.
    std::string_view fileName_;
    Load& load_;
    std::string error_;
    std::string problem_;
};

// The common path of both public functions. On failure it returns null and fills *error if given;
// on success *error is left untouched.
Node* build(const json::ParseResult& parsed, std::string_view fileName, std::string* error) {
    Load load;
    // The outermost file is entered too, so an Include leading back to it is caught as a cycle.
    load.names.emplace_back(fileName);
    load.paths.push_back(FileUtils::getInstance()->fullPathForFilename(fileName));
    auto fail = [&](const std::string& line) -> Node* {
        if (error != nullptr) {
            *error = line;
        }
        return nullptr;
    };
    if (!parsed.ok()) {
        // A failed parse without a message of its own is reported as missing, for example "a.json:
        // missing".
        return fail(parsed.error.empty() ? std::string(fileName) + ": missing" : parsed.error);
    }
    Reader reader(fileName, load);
    RefPtr<Node> root = reader.readRoot(parsed.document, 1);
    if (!root) {
        return fail(reader.error());
    }
    // Only a file that loaded completely reaches the game.
    if (const auto& attach = hook()) {
        // Entries run parent before child, with an included file's nodes at the place of its
        // Include. The local RefPtr keeps the tree alive while the hook runs.
        for (auto& [node, text] : load.customProperties) {
            attach(node, text);
        }
    }
    // The caller gets a plain pointer and must retain the node or attach it to a parent before the
    // pool lets go.
    return root.get();  // the pool still holds the reference create() gave it
}

}  // namespace

// fileName is used in messages and to resolve the path for cycle detection; the content comes from
// json alone. The temporary parse result lives until build returns.
Node* LayoutLoader::createNodeFromString(std::string_view json, std::string_view fileName,
                                         std::string* error) {
    return build(json::parse(json, fileName, json::Duplicates::ReaderChecks), fileName, error);
}

Node* LayoutLoader::createNode(const std::string& file) {
    const json::ParseResult parsed = json::parseFile(file, json::Duplicates::ReaderChecks);
    // Has to be tested before build, which would treat a missing file as a failure and lead to a
    // line on stderr.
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

// There is one hook for the whole process, so it serves later loads through either create
// function.
void LayoutLoader::setCustomPropertyHook(CustomPropertyHook newHook) {
    hook() = std::move(newHook);
}

}  // namespace engine
