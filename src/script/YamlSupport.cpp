#include "script/YamlSupport.h"

#include "state/Controls.h"
#include "state/Settings.h"

#include <yaml-cpp/eventhandler.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace kelvane::script::detail {
namespace {

// The first byte that is not part of valid UTF-8, or npos.
std::size_t firstInvalidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        if (!decodeUtf8(text, i)) return at;
    }
    return std::string_view::npos;
}

// Where the nesting of the text first goes beyond kMax, or npos. Block levels are read
// from the indentation (and from "- " and "? ", which open one more level each), flow levels
// from brackets outside quotes and comments. It reads no further than needed and keeps only a
// stack of columns, so nothing deep ever reaches the YAML reader's recursion.
std::size_t deepNesting(std::string_view text, std::size_t kMax) {
    std::vector<std::size_t> columns; // open block levels, by their column
    std::size_t flow = 0;
    char quote = 0;
    std::size_t next = 0;
    while (next < text.size()) {
        const std::size_t lineStart = next;
        std::size_t end = text.find('\n', lineStart);
        if (end == std::string_view::npos) end = text.size();
        next = end + 1;
        const std::string_view line = text.substr(lineStart, end - lineStart);
        std::size_t p = 0;
        if (quote == 0 && flow == 0) {
            while (p < line.size() && line[p] == ' ')
                ++p;
            if (p == line.size() || line[p] == '#' || line[p] == '\r') continue;
            while (!columns.empty() && columns.back() > p)
                columns.pop_back();
            if (columns.empty() || columns.back() < p) columns.push_back(p);
            while (p < line.size() && (line[p] == '-' || line[p] == '?') &&
                   (p + 1 == line.size() || line[p + 1] == ' ')) {
                ++p;
                while (p < line.size() && line[p] == ' ')
                    ++p;
                columns.push_back(p);
                if (columns.size() > kMax) return lineStart + p;
            }
            if (columns.size() > kMax) return lineStart + p;
        }
        for (; p < line.size(); ++p) {
            const char c = line[p];
            if (quote == '"') {
                if (c == '\\')
                    ++p;
                else if (c == '"')
                    quote = 0;
                continue;
            }
            if (quote == '\'') {
                if (c == '\'' && p + 1 < line.size() && line[p + 1] == '\'')
                    ++p;
                else if (c == '\'')
                    quote = 0;
                continue;
            }
            // A quote opens a quoted scalar only where a scalar begins: after a space, a
            // bracket or a comma, or right after the ':' of a quoted key ("a":'b'). In x:'
            // it is plain text.
            const bool afterQuotedKey =
                p >= 2 && line[p - 1] == ':' && (line[p - 2] == '"' || line[p - 2] == '\'');
            const bool atStart =
                p == 0 || std::strchr(" \t[{,", line[p - 1]) != nullptr || afterQuotedKey;
            if (c == '#' && (p == 0 || line[p - 1] == ' ' || line[p - 1] == '\t')) break;
            if ((c == '"' || c == '\'') && atStart) {
                quote = c;
            } else if (c == '[' || c == '{') {
                if (++flow + columns.size() > kMax) return lineStart + p;
            } else if ((c == ']' || c == '}') && flow > 0) {
                --flow;
            }
        }
    }
    return std::string_view::npos;
}

// Counts the documents of a stream without building them. yaml-cpp reads a token that cannot
// begin a node (such as a ',' outside brackets) as an empty document and leaves it in place,
// so it would go on finding empty documents forever; reading at most two ends that.
class DocumentCounter : public YAML::EventHandler {
  public:
    int documents = 0;
    YAML::Mark second;

    void OnDocumentStart(const YAML::Mark& mark) override {
        if (++documents == 2) second = mark;
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

// The first tab in a line's indentation, before `limit`, or npos. YAML indents with spaces
// only, and yaml-cpp's own message for a tab says nothing of it.
std::size_t tabIndentation(std::string_view text, std::size_t limit) {
    for (std::size_t lineStart = 0; lineStart < text.size() && lineStart <= limit;) {
        std::size_t p = lineStart;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) {
            if (text[p] == '\t') return p;
            ++p;
        }
        const std::size_t end = text.find('\n', lineStart);
        if (end == std::string_view::npos) break;
        lineStart = end + 1;
    }
    return std::string_view::npos;
}

// The line of the first comment that starts inside brackets, before `limit`, or 0. Such a
// comment hides the closing bracket ({Shp_Color_Back: #203040}), and yaml-cpp then complains
// about whatever comes next.
int commentInsideBrackets(std::string_view text, std::size_t limit) {
    int line = 1, flow = 0;
    char quote = 0;
    for (std::size_t p = 0; p < text.size() && p < limit; ++p) {
        const char c = text[p];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (quote) {
            if (c == '\\' && quote == '"')
                ++p;
            else if (c == quote)
                quote = 0;
            continue;
        }
        const bool afterSpace =
            p == 0 || text[p - 1] == ' ' || text[p - 1] == '\t' || text[p - 1] == '\n';
        if (c == '#' && afterSpace) {
            if (flow > 0) return line;
            const std::size_t end = text.find('\n', p);
            if (end == std::string_view::npos) break;
            p = end - 1;
        } else if ((c == '"' || c == '\'') && (afterSpace || std::strchr("[{,", text[p - 1]))) {
            quote = c;
        } else if (c == '[' || c == '{') {
            ++flow;
        } else if ((c == ']' || c == '}') && flow > 0) {
            --flow;
        }
    }
    return 0;
}

// The one document of the text; a second one, or a stray token that yaml-cpp would take for
// one, is a problem.
YAML::Node onlyDocument(std::string_view text, const std::string& what) {
    const std::string copy(text);
    std::istringstream in(copy);
    YAML::Parser parser(in);
    DocumentCounter counter;
    for (int i = 0; i < 2 && parser.HandleNextDocument(counter); ++i) {
    }
    if (counter.documents > 1) {
        const std::size_t at = static_cast<std::size_t>(std::max(0, counter.second.pos));
        if (copy.compare(at, 3, "---") == 0)
            throw problemAt(counter.second, what + " is one YAML document; another begins here");
        const std::size_t end = std::min(copy.find_first_of(" \t\r\n", at), at + 20);
        throw problemAt(counter.second,
                        "not valid YAML: unexpected " + quoted(copy.substr(at, end - at)));
    }
    return YAML::Load(copy);
}

} // namespace

Problem problemAt(std::string_view text, std::size_t offset, std::string message) {
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column, std::move(message)};
}

Problem problemAt(const YAML::Mark& mark, std::string message) {
    if (mark.is_null()) return {1, 1, std::move(message)};
    return {mark.line + 1, mark.column + 1, std::move(message)};
}

std::string located(const std::string& fileName, const Problem& p) {
    return escaped(fileName) + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) +
           ": " + p.message;
}

YAML::Node readDocument(std::string_view text, std::size_t maxBytes, int maxDepth,
                        const std::string& noun) {
    const std::string what = "a " + noun;
    if (text.size() > maxBytes) {
        const std::string size = maxBytes % (1u << 20) == 0
                                     ? std::to_string(maxBytes >> 20) + " MiB"
                                     : std::to_string(maxBytes >> 10) + " KiB";
        throw problemAt(text, maxBytes,
                        "the " + noun + " is larger than " + size + " (" +
                            std::to_string(maxBytes) + " bytes); " + what +
                            " is meant to be written by hand");
    }
    if (const std::size_t bad = firstInvalidUtf8(text); bad != std::string_view::npos) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
        throw problemAt(text, bad,
                        std::string("not UTF-8 text: byte ") + byte + " is no valid UTF-8 here");
    }
    if (const std::size_t deep = deepNesting(text, static_cast<std::size_t>(maxDepth));
        deep != std::string_view::npos)
        throw problemAt(text, deep,
                        "nested deeper than " + what + " needs (at most " +
                            std::to_string(maxDepth) + " levels)");
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw problemAt(text, nul, "a NUL byte (0x00) is not allowed in " + what);
    try {
        return onlyDocument(text, what);
    } catch (const YAML::Exception& e) {
        const std::size_t at =
            e.mark.is_null() ? text.size() : static_cast<std::size_t>(e.mark.pos);
        if (const std::size_t tab = tabIndentation(text, at); tab != std::string_view::npos)
            throw problemAt(text, tab, "not valid YAML: a tab indents this line; indent with spaces");
        std::string message = "not valid YAML: " + e.msg;
        if (const int line = commentInsideBrackets(text, at))
            message += " (the '#' on line " + std::to_string(line) +
                       " starts a comment, which hides the rest of that line and its "
                       "closing bracket: put a colour in quotes, \"#RRGGBB\")";
        throw problemAt(e.mark, message);
    }
}

const char* kindName(const YAML::Node& node) {
    switch (node.Type()) {
    case YAML::NodeType::Sequence: return "a list";
    case YAML::NodeType::Map: return "a mapping";
    case YAML::NodeType::Null: return "nothing";
    default: return "a value";
    }
}

std::string describe(const YAML::Node& node) {
    return node.IsScalar() ? quoted(node.Scalar()) : kindName(node);
}

const std::string& scalar(const YAML::Node& value, const YAML::Node& key, const std::string& name,
                          const std::string& expected) {
    if (value.IsNull())
        throw problemAt(key, "missing value for " + name + ": expected " + expected);
    if (!value.IsScalar())
        throw problemAt(value, "wrong type for " + name + ": expected " + expected + ", got " +
                                   kindName(value));
    return value.Scalar();
}

int trackBarPosition(TrackBar t, const YAML::Node& value, const YAML::Node& key,
                     const std::string& name) {
    const std::string shown = name.empty() ? std::string(controlInfo(t).name) : name;
    const std::string& text = scalar(value, key, shown, expectedValue(t, Notation::Script));
    auto parsed = parseValue(t, text, Notation::Script, shown);
    if (!parsed) throw problemAt(value, parsed.error());
    return parsed->number;
}

std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return out;
}

YAML::Node keyNode(const YAML::Node& map, const std::string& name) {
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first.IsScalar() && it->first.Scalar() == name) return it->first;
    return map;
}

} // namespace kelvane::script::detail
