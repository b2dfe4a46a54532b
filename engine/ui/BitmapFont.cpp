/*
 * Reads a text font description into line metrics, page names, glyph boxes and kerning pairs, and
 * keeps loaded fonts for reuse. Loading resolves a name to a path, looks in a cache shared by the
 * whole program and, on a miss, parses the file line by line, giving up at the first error. The
 * "common" line must come before pages, characters and kernings, since its sizes and page count
 * set the limits for later lines. A loaded font is handed out as a shared const object that
 * answers glyph and kerning lookups.
 */
#include "engine/ui/BitmapFont.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Metrics beyond this are not a font but a broken file; the bound keeps layout arithmetic far
// from overflow.
constexpr long kMaxMetric = 1 << 20;
// The page list is allocated from the declared count before any page line is seen, so this also
// bounds that allocation.
constexpr long kMaxPages = 64;

// Both views point into the line being parsed, and value leaves out the quotes. quoted is
// remembered so that a number written in quotes can be refused.
struct Field {
    std::string_view key;
    std::string_view value;
    bool quoted = false;
};

// Splits one line into its tag and key=value fields; a quoted value may hold spaces.
bool splitLine(std::string_view line, std::string_view& tag, std::vector<Field>& fields,
               std::string& error) {
    // The caller reuses one vector for all lines, so the fields of the previous line have to go
    // first.
    fields.clear();
    std::size_t i = 0;
    // '\r' counts as a blank, so files with CRLF line ends do not get a stray character in their
    // last value.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    auto skipSpaces = [&] {
        while (i < line.size() && isSpace(line[i])) {
            ++i;
        }
    };
    skipSpaces();
    std::size_t start = i;
    while (i < line.size() && !isSpace(line[i])) {
        ++i;
    }
    tag = line.substr(start, i - start);
    for (skipSpaces(); i < line.size(); skipSpaces()) {
        start = i;
        while (i < line.size() && line[i] != '=' && !isSpace(line[i])) {
            ++i;
        }
        // i == start means an '=' without a key. Blanks before '=' are refused too: "x = 5" stops
        // at the blank after x and is reported as "x".
        if (i >= line.size() || line[i] != '=' || i == start) {
            error =
                "expected key=value, found \"" + std::string(line.substr(start, i - start)) + "\"";
            return false;
        }
        Field field;
        field.key = line.substr(start, i - start);
        ++i;
        if (i < line.size() && line[i] == '"') {
            // There are no escapes: the value ends at the very next quote, so it cannot contain
            // one.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                error = "unterminated quoted value of \"" + std::string(field.key) + "\"";
                return false;
            }
            field.value = line.substr(i + 1, close - i - 1);
            field.quoted = true;
            i = close + 1;
        } else {
            start = i;
            while (i < line.size() && !isSpace(line[i])) {
                ++i;
            }
            // This may be empty, as for "x="; an integer field then fails because there are no
            // digits to read.
            field.value = line.substr(start, i - start);
        }
        fields.push_back(field);
    }
    return true;
}

// Looks up the fields of one line by key. It holds a reference, so the vector must outlive it and
// stay unchanged while it is in use.
class LineReader {
  public:
    explicit LineReader(const std::vector<Field>& fields) : fields_(fields) {}

    const Field* find(std::string_view key) const {
        // If a key is given twice on a line, the first one counts.
        for (const Field& f : fields_) {
            if (f.key == key) {
                return &f;
            }
        }
        return nullptr;
    }

    // Reads an integer field within [lo, hi]; a missing field gives fallback, or an error when
    // there is no fallback.
    bool integer(std::string_view key, long lo, long hi, int& out, std::string& error,
                 std::optional<int> fallback = std::nullopt) const {
        const Field* f = find(key);
        if (f == nullptr) {
            if (fallback) {
                out = *fallback;
                return true;
            }
            error = "missing \"" + std::string(key) + "\"";
            return false;
        }
        long value = 0;
        const char* end = f->value.data() + f->value.size();
        auto [ptr, ec] = std::from_chars(f->value.data(), end, value);
        // The whole value must be digits with an optional minus: "12px" leaves ptr before end and
        // is refused, and so is a quoted "12".
        if (ec != std::errc() || ptr != end || f->quoted) {
            error = "\"" + std::string(key) + "\" must be an integer, found \"" +
                    std::string(f->value) + "\"";
            return false;
        }
        // The range is checked on the long, before narrowing. With bounds that fit an int, as all
        // callers here pass, the cast loses nothing.
        if (value < lo || value > hi) {
            error = "\"" + std::string(key) + "\" " + std::to_string(value) + " is out of range [" +
                    std::to_string(lo) + ", " + std::to_string(hi) + "]";
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }

  private:
    const std::vector<Field>& fields_;
};

std::uint64_t kerningKey(char32_t first, char32_t second) {
    // The first character takes the upper 32 bits, so the pair A, V and the pair V, A are separate
    // entries. The cast must come before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

}  // namespace

// Fills a local font and returns it only once the whole text has passed, so a caller does not see
// a partly read one. Page names are copied, so text may be released afterwards. error may be null.
std::optional<BitmapFont> BitmapFont::parse(std::string_view text, std::string_view fileName,
                                            std::string* error) {
    BitmapFont font;
    bool haveCommon = false;
    int pageCount = 0;
    std::vector<Field> fields;
    std::string what;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) -> std::optional<BitmapFont> {
        if (error != nullptr) {
            *error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + message;
        }
        return std::nullopt;
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = text.size();
        }
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        if (line.find('\0') != std::string_view::npos) {
            return fail("NUL byte in the text");
        }
        std::string_view tag;
        // Splitting comes before the tag is looked at, so a malformed "info" line fails the font
        // even though its fields are not used.
        if (!splitLine(line, tag, fields, what)) {
            return fail(what);
        }
        const LineReader in(fields);
        if (tag.empty() || tag == "info" || tag == "chars" || tag == "kernings") {
            continue;  // nothing of these is needed for layout
        }
        if (tag == "common") {
            if (haveCommon) {
                return fail("second \"common\" line");
            }
            haveCommon = true;
            if (!in.integer("lineHeight", 1, kMaxMetric, font.lineHeight_, what) ||
                !in.integer("base", -kMaxMetric, kMaxMetric, font.base_, what) ||
                !in.integer("scaleW", 1, kMaxMetric, font.scaleW_, what) ||
                !in.integer("scaleH", 1, kMaxMetric, font.scaleH_, what) ||
                !in.integer("pages", 1, kMaxPages, pageCount, what)) {
                return fail("common: " + what);
            }
            // An empty name marks a page not yet defined. The duplicate test and the final check
            // for missing pages depend on this, which is why an empty "file" is refused below.
            font.pageNames_.assign(static_cast<std::size_t>(pageCount), std::string());
            continue;
        }
        if (!haveCommon) {
            return fail("\"" + std::string(tag) + "\" before the \"common\" line");
        }
        if (tag == "page") {
            int id = 0;
            if (!in.integer("id", 0, pageCount - 1, id, what)) {
                return fail("page: " + what);
            }
            const Field* file = in.find("file");
            if (file == nullptr || file->value.empty()) {
                return fail("page " + std::to_string(id) + ": missing \"file\"");
            }
            // load appends this name to the font's folder as it stands, so it is checked before it
            // is stored.
            if (!FileUtils::isSafeName(file->value)) {
                return fail("page " + std::to_string(id) + ": \"file\" \"" +
                            std::string(file->value) + "\" must be a relative name without \"..\"");
            }
            std::string& slot = font.pageNames_[static_cast<std::size_t>(id)];
            if (!slot.empty()) {
                return fail("page " + std::to_string(id) + " defined twice");
            }
            slot = std::string(file->value);
        } else if (tag == "char") {
            int id = 0;
            if (!in.integer("id", 0, 0x10FFFF, id, what)) {
                return fail("char: " + what);
            }
            BitmapGlyph g;
            // The order matters: x and y set the limits for width and height. With scaleW 256 and
            // x 200, width can be at most 56, which keeps the box inside the page. The fields with
            // a final 0 are optional and default to it.
            if (!in.integer("x", 0, font.scaleW_, g.x, what) ||
                !in.integer("y", 0, font.scaleH_, g.y, what) ||
                !in.integer("width", 0, font.scaleW_ - g.x, g.width, what) ||
                !in.integer("height", 0, font.scaleH_ - g.y, g.height, what) ||
                !in.integer("xoffset", -kMaxMetric, kMaxMetric, g.xOffset, what, 0) ||
                !in.integer("yoffset", -kMaxMetric, kMaxMetric, g.yOffset, what, 0) ||
                !in.integer("xadvance", -kMaxMetric, kMaxMetric, g.xAdvance, what) ||
                !in.integer("page", 0, pageCount - 1, g.page, what, 0)) {
                return fail("char " + std::to_string(id) + ": " + what);
            }
            // emplace leaves an existing entry alone and reports false, which is how a repeated id
            // is noticed.
            if (!font.glyphs_.emplace(static_cast<char32_t>(id), g).second) {
                return fail("char " + std::to_string(id) + " defined twice");
            }
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!in.integer("first", 0, 0x10FFFF, first, what) ||
                !in.integer("second", 0, 0x10FFFF, second, what) ||
                !in.integer("amount", -kMaxMetric, kMaxMetric, amount, what)) {
                return fail("kerning: " + what);
            }
            const auto key =
                kerningKey(static_cast<char32_t>(first), static_cast<char32_t>(second));
            if (!font.kernings_.emplace(key, amount).second) {
                return fail("kerning " + std::to_string(first) + "," + std::to_string(second) +
                            " defined twice");
            }
        } else {
            return fail("unknown line \"" + std::string(tag) + "\"");
        }
    }
    lineNumber = 0;
    if (!haveCommon) {
        return fail("no \"common\" line");
    }
    // Page lines may come in any order, even after the characters, so a gap shows only at the end.
    // With pages=2 and only id 0 given, page 1 is reported.
    for (std::size_t i = 0; i < font.pageNames_.size(); ++i) {
        if (font.pageNames_[i].empty()) {
            return fail("page " + std::to_string(i) + " is missing");
        }
    }
    return font;
}

// The pointer refers to the font's own table, so it must not be used after the font is gone. A
// character the font lacks gives nullptr, which the caller has to handle.
const BitmapGlyph* BitmapFont::glyph(char32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// A pair without an entry gives 0, so the result can be added to an advance as it is.
int BitmapFont::kerning(char32_t first, char32_t second) const {
    if (kernings_.empty()) {
        return 0;
    }
    auto it = kernings_.find(kerningKey(first, second));
    return it == kernings_.end() ? 0 : it->second;
}

namespace {

// A bad file is cached too (as nullptr) so that its line is printed once, not on every label.
std::map<std::string, std::shared_ptr<const BitmapFont>>& fontCache() {
    static std::map<std::string, std::shared_ptr<const BitmapFont>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const BitmapFont> BitmapFont::load(std::string_view name) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    // A name that cannot be resolved leaves no cache entry, so a later call looks for the file
    // again.
    if (path.empty()) {
        return nullptr;
    }
    auto& cache = fontCache();
    // The key is the resolved path, so two names that lead to the same file share one font. The
    // stored pointer may be null, for a file that failed earlier.
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    std::shared_ptr<const BitmapFont> result;
    const FileUtils::Contents contents = FileUtils::getInstance()->readFile(name);
    std::string error;
    if (contents.status != FileUtils::ReadStatus::Ok) {
        std::fprintf(stderr, "%s: cannot read the font file\n", std::string(name).c_str());
    } else if (auto font = parse(contents.bytes, name, &error)) {
        // Page files are taken from the font's own folder: "ui/main.fnt" with page "main_0.png"
        // gives "ui/main_0.png". The slash stays in folder, and a path without one gives an empty
        // folder.
        const std::size_t slash = path.find_last_of('/');
        const std::string folder =
            slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        for (const std::string& page : font->pageNames_) {
            font->pagePaths_.push_back(folder + page);
        }
        result = std::make_shared<const BitmapFont>(std::move(*font));
    } else {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    cache.emplace(path, result);
    return result;
}

void BitmapFont::purgeCache() {
    // Fonts still held elsewhere live on through their shared_ptr. The next load reads the file
    // anew and creates a separate object, and a bad file prints its error again.
    fontCache().clear();
}

}  // namespace engine
