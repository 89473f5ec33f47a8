// The lerp point authoring tool.
//
// The scene is built strictly in an engine of its own without running any game code, the
// operation runs on the live LerpPathScript, and the scene file is then rebuilt from what the
// live objects say: objects the file described keep their entries (with a new name, place or
// parent where the operation changed them), new points become template entries, removed ones
// go, and the owner's component gets its new point list and counts. A field the operation sets
// back to its default leaves the file, so spawning points and deleting them again gives back the
// file as it was.
//
// Only the changed values are rewritten in the file's text; everything else keeps its bytes. A
// rewritten value is laid out as the scene generator lays out its files (short values on one
// line, 150 columns, one space of indent per level), widened to the enclosing one-line value so
// that a value is never broken across a line that holds others.
#include "app/LerpTool.hpp"

#include "app/Registration.hpp"

#include "motion/LerpPathScript.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Paths.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace tb {

namespace {

using ojson = nlohmann::ordered_json;
using Path = std::vector<std::string>;  // JSON pointer tokens: keys, or array indices in decimal

// Limits a value's own text plus its indent; the key in front of it and the comma after it are not
// counted.
constexpr size_t kWidth = 150;

// A name from the command line has to be in this list before it reaches TypeRegistry::invoke, so
// the tool cannot be used to call some other registered method.
const std::vector<std::string> kOperations = {"SpawnPoints",
                                              "Refresh",
                                              "SpawnSingularPoint",
                                              "RemoveSingularPoint",
                                              "DeleteAll",
                                              "AddNew",
                                              "Remove",
                                              "AttachHolderToParent",
                                              "AttachHolderToParentPingPong",
                                              "RemoveHolderFromParent",
                                              "RemovePointsFromParent",
                                              "AttachPointsToParent",
                                              "AttachPointsToParentPingPong"};

// A request that cannot be carried out as asked, such as an unknown object or a bad argument.
// runLerpTool returns 1 for it and 2 for other failures.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A count or an index as the tool's arguments are written: decimal digits and nothing else (no
// sign, no spaces), up to a size no scene comes near.
std::optional<long long> digits(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

// ---------------------------------------------------------------- layout, as the generator's

std::string flat(const ojson& v) {
    if (v.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            s += (first ? "" : ", ") + ojson(it.key()).dump(-1, ' ', true) + ": " + flat(it.value());
            first = false;
        }
        return s + "}";
    }
    if (v.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + flat(v[i]);
        return s + "]";
    }
    return v.dump(-1, ' ', true);
}

// indent is the nesting depth, one space per level. An array at depth 2 whose one-line text has
// 149 characters comes to 151 and is broken up: its elements stand at indent 3 and its closing
// bracket at 2. A plain value is never broken, however long.
std::string encode(const ojson& v, size_t indent) {
    const std::string one = flat(v);
    if (one.size() + indent <= kWidth || !(v.is_object() || v.is_array())) return one;
    const std::string pad(indent + 1, ' ');
    std::string s;
    if (v.is_array()) {
        s = "[\n";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ",\n" : "") + pad + encode(v[i], indent + 1);
        return s + "\n" + std::string(indent, ' ') + "]";
    }
    s = "{\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        s += (first ? "" : ",\n") + pad + ojson(it.key()).dump(-1, ' ', true) + ": " + encode(it.value(), indent + 1);
        first = false;
    }
    return s + "\n" + std::string(indent, ' ') + "}";
}

// Numbers as the generator writes them: three decimals, whole numbers without a point.
ojson num(float f) {
    // 1.23456 becomes 1.235, and 2.0004 becomes 2 without a point. A tiny negative such as -0.0002
    // rounds to minus zero, which the integer cast turns into a plain 0. The 1e9 bound keeps huge
    // and infinite values out of that cast.
    const double r = std::round(double(f) * 1000.0) / 1000.0;
    if (r == std::floor(r) && std::fabs(r) < 1e9) return ojson((long long)r);
    return ojson(r);
}
ojson vec(const Vec3& v) { return ojson::array({num(v.x), num(v.y), num(v.z)}); }
// The limit is half of the last decimal that num writes, so a vector counts as zero when the file
// would show it as zeros.
bool zero(const Vec3& v) { return std::fabs(v.x) < 5e-4f && std::fabs(v.y) < 5e-4f && std::fabs(v.z) < 5e-4f; }

// ---------------------------------------------------------------- finding a value in the text

struct Scanner {
    // Held by reference, so the text must outlive the scanner. It has to be valid JSON, which run
    // makes sure of by parsing it first; the scanner itself checks little of the grammar.
    const std::string& t;
    size_t ws(size_t i) const {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
        return i;
    }
    size_t stringEnd(size_t i) const {  // i at the opening quote
        for (++i; i < t.size(); ++i) {
            if (t[i] == '\\') ++i;
            else if (t[i] == '"') return i + 1;
        }
        throw std::runtime_error("unterminated string");
    }
    // Returns the index just past the value, calling itself for each nested element.
    size_t valueEnd(size_t i) const {
        i = ws(i);
        if (i >= t.size()) throw std::runtime_error("unexpected end");
        const char c = t[i];
        if (c == '"') return stringEnd(i);
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            i = ws(i + 1);
            // An empty container has to be caught here, because the loop expects at least one
            // element.
            if (t[i] == close) return i + 1;
            for (;;) {
                if (c == '{') {
                    i = ws(stringEnd(ws(i)));
                    ++i;  // ':'
                }
                i = ws(valueEnd(i));
                if (t[i] == ',') {
                    i = ws(i + 1);
                    continue;
                }
                return i + 1;  // the closing bracket
            }
        }
        while (i < t.size() && std::string_view(",}] \n\r\t").find(t[i]) == std::string_view::npos) ++i;
        return i;
    }
    // The span [begin, end) of the value at `path`.
    std::pair<size_t, size_t> find(const Path& path) const {
        // i stands at the first character of the current value, and each token moves it one level
        // down. For objects, then 1, it passes the keys before objects, enters the array, skips
        // one element and stops at the second.
        size_t i = ws(0);
        for (const std::string& token : path) {
            const char c = t[i];
            if (c == '{') {
                i = ws(i + 1);
                for (;;) {
                    const size_t ke = stringEnd(i);
                    // The key is decoded before the comparison, so one that the file writes with
                    // escapes still matches its token.
                    const std::string key = nlohmann::json::parse(t.substr(i, ke - i)).get<std::string>();
                    i = ws(ws(ke) + 1);
                    if (key == token) break;
                    i = ws(valueEnd(i));
                    if (t[i] != ',') throw std::runtime_error("no key " + token);
                    i = ws(i + 1);
                }
            } else if (c == '[') {
                const size_t want = std::stoul(token);
                i = ws(i + 1);
                for (size_t k = 0; k < want; ++k) {
                    i = ws(valueEnd(i));
                    if (t[i] != ',') throw std::runtime_error("no element " + token);
                    i = ws(i + 1);
                }
            } else {
                throw std::runtime_error("not a container");
            }
        }
        return {i, valueEnd(i)};
    }
};

// The path has to exist in doc: the library's const operator[] does not check for a missing key.
// Paths from diff fulfil this, each in its own document.
const ojson& at(const ojson& doc, const Path& p, size_t n) {
    const ojson* v = &doc;
    for (size_t i = 0; i < n; ++i) v = v->is_array() ? &(*v)[std::stoul(p[i])] : &(*v)[p[i]];
    return *v;
}

// One change between the old and the new document: a value to lay out anew, or a run of array
// elements replaced by others (so one inserted or removed object leaves its neighbours' text
// alone). Old paths find the text, new paths the new value.
struct Edit {
    // The two paths part ways once elements have moved: with element 0 removed, a change in old
    // element 3 has its new value in element 2. For a splice both name the array itself. They have
    // the same length in either case.
    Path oldPath, newPath;
    bool splice = false;
    size_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;  // old elements [i1, i2) become new elements [j1, j2)
};

Path with(Path p, size_t i) {
    p.push_back(std::to_string(i));
    return p;
}

// Goes down to the smallest values that differ and appends an edit for each.
void diff(const ojson& a, const ojson& b, const Path& oldP, const Path& newP, std::vector<Edit>& out) {
    if (a == b) return;
    if (a.is_object() && b.is_object() && a.size() == b.size()) {
        // Only objects with the same keys in the same order are compared member by member. A key
        // that was added or removed makes the whole object one edit.
        bool sameKeys = true;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            sameKeys = sameKeys && ia.key() == ib.key();
        if (sameKeys) {
            for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
                Path o = oldP, n = newP;
                o.push_back(ia.key());
                n.push_back(ia.key());
                diff(ia.value(), ib.value(), o, n, out);
            }
            return;
        }
    }
    if (a.is_array() && b.is_array() && !a.empty() && !b.empty()) {
        // Align equal elements (longest common subsequence); between them, runs of the same
        // length change element by element, other runs are replaced whole.
        const size_t n = a.size(), m = b.size();
        // L[i][j] is the length of the longest common run of picks from a[i..] and b[j..]. The
        // extra row and column of zeros are the ends of the arrays, and filling from the back lets
        // the walk below go forward.
        std::vector<std::vector<unsigned>> L(n + 1, std::vector<unsigned>(m + 1, 0));
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                L[i][j] = a[i] == b[j] ? L[i + 1][j + 1] + 1 : std::max(L[i + 1][j], L[i][j + 1]);
        size_t i = 0, j = 0, gi = 0, gj = 0;
        // Handles what lies between two matches, from gi and gj up to i2 and j2. Going from A, B,
        // C to A, C, the walk matches A, skips B and matches C; the gap then holds one old element
        // and no new one, so it becomes a splice of [1, 2) into [1, 1).
        auto gap = [&](size_t i2, size_t j2) {
            if (i2 - gi == j2 - gj) {
                for (size_t k = 0; k < i2 - gi; ++k)
                    diff(a[gi + k], b[gj + k], with(oldP, gi + k), with(newP, gj + k), out);
            } else {
                out.push_back({oldP, newP, true, gi, i2, gj, j2});
            }
        };
        while (i < n && j < m) {
            if (a[i] == b[j]) {
                gap(i, j);
                gi = ++i;
                gj = ++j;
            } else if (L[i + 1][j] >= L[i][j + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
        // The elements after the last match form a gap too; without this call, changes at the end
        // of the array would be lost.
        gap(n, m);
        return;
    }
    // Reached by plain values, by a change of type or of keys, and by an array that is empty on
    // one side.
    out.push_back({oldP, newP});
}

// A path counts as a prefix of itself, which is why splice tests for equal paths separately.
bool isPrefix(const Path& p, const Path& of) {
    return p.size() <= of.size() && std::equal(p.begin(), p.end(), of.begin());
}

// The new text: each change laid out in place, the rest of the text as it was.
std::string splice(const std::string& text, const ojson& before, const ojson& after) {
    // The edits are widened, those covered by others are dropped, and the rest become cuts: a span
    // of the old text and what takes its place.
    std::vector<Edit> edits;
    diff(before, after, {}, {}, edits);
    Scanner scan{text};
    auto oneLine = [&](const Path& p) {
        const auto [b, e] = scan.find(p);
        // With no line break left, find returns npos, the largest value, so that counts as one
        // line as well.
        return text.find('\n', b) >= e;
    };
    // The path's length is the value's depth and so its indent. encode compares the same sum, so a
    // value that fits here is written on one line there.
    auto fits = [&](const Path& newP) { return flat(at(after, newP, newP.size())).size() + newP.size() <= kWidth; };
    for (Edit& e : edits) {
        // A run of elements in an array on one line, or that fits on one line now, is the
        // array's change.
        if (e.splice && (oneLine(e.oldPath) || fits(e.newPath))) e.splice = false;
        if (e.splice) continue;
        // Widen to the enclosing value while that is on one line, or fits on one line now.
        while (!e.oldPath.empty()) {
            // A changed coordinate first widens to its vector, then to the object around it if
            // that is on one line, and stops below the first parent that is broken over lines and
            // still has to be.
            const Path po(e.oldPath.begin(), e.oldPath.end() - 1), pn(e.newPath.begin(), e.newPath.end() - 1);
            if (!oneLine(po) && !fits(pn)) break;
            e.oldPath = po;
            e.newPath = pn;
        }
    }
    // Changes inside a value laid out anew go with it.
    std::vector<Edit> kept;
    for (size_t k = 0; k < edits.size(); ++k) {
        bool inside = false;
        for (size_t o = 0; o < edits.size() && !inside; ++o) {
            if (o == k || edits[o].splice) continue;
            const bool same = edits[o].oldPath == edits[k].oldPath;
            // Two changed coordinates of one vector widen to the same path, and the first of them
            // is kept. A splice gives way to a whole-value edit of the same array. Overlapping
            // cuts would garble the text.
            inside = isPrefix(edits[o].oldPath, edits[k].oldPath) && (!same || edits[k].splice || o < k);
        }
        if (!inside) kept.push_back(edits[k]);
    }
    std::vector<std::tuple<size_t, size_t, std::string>> cuts;
    for (const Edit& e : kept) {
        if (!e.splice) {
            const auto [b, end] = scan.find(e.oldPath);
            cuts.emplace_back(b, end, encode(at(after, e.newPath, e.newPath.size()), e.newPath.size()));
            continue;
        }
        const size_t depth = e.oldPath.size() + 1;
        const ojson& arr = at(after, e.newPath, e.newPath.size());
        const size_t n = at(before, e.oldPath, e.oldPath.size()).size();
        auto span = [&](size_t k) { return scan.find(with(e.oldPath, k)); };
        // The indent of the array's elements, as the file has it.
        std::string pad(depth, ' ');
        {
            const size_t s0 = span(0).first;
            // Taken from the file only if element 0 is the first thing on its line; otherwise one
            // space per level is used.
            const size_t nl = text.rfind('\n', s0);
            if (nl != std::string::npos && text.find_first_not_of(' ', nl + 1) == s0)
                pad = text.substr(nl + 1, s0 - nl - 1);
        }
        std::string joined;
        for (size_t j = e.j1; j < e.j2; ++j) joined += (j > e.j1 ? ",\n" + pad : "") + encode(arr[j], depth);
        // A run replaced by another keeps the commas around it. The other cases have to take a
        // comma away or add one.
        if (e.i1 < e.i2 && e.j1 < e.j2) {
            cuts.emplace_back(span(e.i1).first, span(e.i2 - 1).second, joined);
        } else if (e.i1 < e.i2) {
            // Cuts from the end of the element before, so the comma in front goes too: removing B
            // from A, B, C leaves A, C. With nothing before it, the run takes the comma behind it
            // instead.
            if (e.i1 > 0) cuts.emplace_back(span(e.i1 - 1).second, span(e.i2 - 1).second, "");
            else cuts.emplace_back(span(e.i1).first, span(e.i2).first, "");  // not all go: the new array is not empty
        } else if (e.i1 > 0) {
            // The comma goes in front of the new elements here, and behind them when they are put
            // at the start of the array.
            const size_t at0 = span(e.i1 - 1).second;
            cuts.emplace_back(at0, at0, ",\n" + pad + joined);
        } else {
            const size_t at0 = span(0).first;
            cuts.emplace_back(at0, at0, joined + ",\n" + pad);
        }
        (void)n;
    }
    // The cuts hold offsets into the old text. Applied from the last to the first, a change of
    // length does not move the places still to be cut.
    std::sort(cuts.begin(), cuts.end(), [](auto& x, auto& y) { return std::get<0>(x) > std::get<0>(y); });
    std::string out = text;
    for (auto& [b, e, s2] : cuts) out.replace(b, e - b, s2);
    return out;
}

// ---------------------------------------------------------------- live objects and their entries

struct Before {
    // An object's state as built, before the operation. entry compares the live object with it to
    // find what the operation changed.
    std::string name;
    Transform* parent;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

struct Model {
    // The pointers lead into the parsed document, so that has to stay alive and unchanged as long
    // as the model; run changes a copy.
    std::map<const SceneObject*, const ojson*> entries;  // objects the file describes
    std::map<const SceneObject*, Before> before;
    std::set<const SceneObject*> added;  // new points to describe
    std::string pointTemplate;

    // Walks an entry and its live object side by side. Has to run before the operation, as it also
    // records the state to compare with.
    void map(const ojson& e, SceneObject* o) {
        entries[o] = &e;
        before[o] = {o->name, o->transform().parent(), o->transform().localPosition(), o->transform().localRotation(),
                     o->transform().localScale()};
        auto kids = e.find("children");
        if (kids == e.end() || !kids->is_array()) return;
        // A template's own children come first; the file's follow them.
        const auto& live = o->transform().children();
        if (live.size() < kids->size())
            throw std::runtime_error("the object " + o->path() + " has fewer children than its entry");
        // With five live children and three in the file, skip is 2 and entries 0 to 2 belong to
        // live children 2 to 4. The first two stay without an entry.
        const size_t skip = live.size() - kids->size();
        for (size_t i = 0; i < kids->size(); ++i) map((*kids)[i], live[skip + i]->object());
    }

    // Only these objects are written; children that come from a template are in neither set and
    // stay out of the file.
    bool described(const SceneObject* o) const { return entries.count(o) || added.count(o); }

    ojson entry(SceneObject* o) const {
        ojson e;
        auto known = entries.find(o);
        if (known != entries.end()) {
            // Starts from a copy of the old entry, so keys that the operation does not touch keep
            // their value and their order.
            e = *known->second;
            const Before& b = before.at(o);
            if (o->name != b.name) e["name"] = o->name;
            const Transform& t = o->transform();
            // A value that the operation left alone is not rewritten, even where the file's form
            // differs from what vec would write. One that was set back to its default loses its
            // key.
            auto place = [&](const char* key, bool differs, const ojson& value, bool isDefault) {
                if (!differs) return;
                if (isDefault) e.erase(key);
                else e[key] = value;
            };
            // A local position means another place under another parent, so a new parent is enough
            // to write it again.
            place("position", glm::length(t.localPosition() - b.position) > 1e-5f || t.parent() != b.parent,
                  vec(t.localPosition()), zero(t.localPosition()));
            // A quaternion and its negative are the same rotation, so the absolute value of the
            // dot product is compared; 1 means not turned.
            const bool turned = std::fabs(glm::dot(t.localRotation(), b.rotation)) < 1 - 1e-7f;
            place("rotation", turned, vec(t.localEulerAngles()), zero(t.localEulerAngles()));
            place("scale", glm::length(t.localScale() - b.scale) > 1e-5f, vec(t.localScale()),
                  zero(t.localScale() - Vec3(1)));
        } else {
            e["template"] = pointTemplate;
            e["name"] = o->name;
            if (!zero(o->transform().localPosition())) e["position"] = vec(o->transform().localPosition());
            if (!zero(o->transform().localEulerAngles())) e["rotation"] = vec(o->transform().localEulerAngles());
        }
        // Children are written in their live order. An object that moved to another parent takes
        // its old entry along, since entries are found by object and not by place.
        ojson kids = ojson::array();
        for (Transform* c : o->transform().children())
            if (described(c->object())) kids.push_back(entry(c->object()));
        const bool hadKids = known != entries.end() && known->second->contains("children");
        // An empty children list that the file already had is kept, so it does not show up as a
        // change.
        if (!kids.empty() || (hadKids && (*known->second)["children"].empty())) e["children"] = kids;
        else e.erase("children");
        return e;
    }
};

std::string refTo(const SceneObject* o) { return o ? "@" + o->path() : std::string(); }

// The fields the authoring operations change, as the file writes them.
std::map<std::string, ojson> authoredFields(const LerpPathScript& s) {
    // Taken before the operation, after it and from a default script, then compared as JSON.
    // Points are stored by path, so renaming or moving one changes the field too.
    std::map<std::string, ojson> f;
    f["m_numberOfPoints"] = s.m_numberOfPoints;
    f["m_numberOfPointsShownToPlayer"] = s.m_numberOfPointsShownToPlayer;
    ojson pts = ojson::array();
    for (const SceneObject* p : s.m_LerpPoints) pts.push_back(p ? ojson(refTo(p)) : ojson(nullptr));
    f["m_LerpPoints"] = pts;
    ojson times = ojson::array();
    for (const TimeHolder& t : s.m_dynamicPointTimes) times.push_back({{"m_time", num(t.m_time)}});
    f["m_dynamicPointTimes"] = times;
    f["LerpHolder"] = s.LerpHolder ? ojson(refTo(s.LerpHolder)) : ojson(nullptr);
    return f;
}

// The part before the first slash names a root and the rest is looked up below it. Roots may share
// a name, so the search goes on when one of them has no such child.
SceneObject* findObject(const Scene& scene, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (SceneObject* r : scene.roots) {
        if (r->name != first) continue;
        if (slash == std::string::npos) return r;
        if (SceneObject* o = r->findChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

std::string readText(const std::filesystem::path& p) {
    // Binary mode keeps the line endings as they are; the new file is written in the same mode, so
    // untouched text keeps its bytes.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int run(const LerpToolArgs& args, const std::string& contentDirArg) {
    const std::filesystem::path contentDir =
        contentDirArg.empty() ? Paths::contentDir() : std::filesystem::path(contentDirArg);
    std::filesystem::path file = args.scene;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) file = contentDir / "scenes" / (args.scene + ".json");
    if (!std::filesystem::is_regular_file(file, ec))
        throw Refused(fmt::format("there is no scene \"{}\" (neither a file nor {}{})", args.scene, file.string(),
                                  ec && ec != std::errc::no_such_file_or_directory ? ": " + ec.message() : ""));
    if (std::find(kOperations.begin(), kOperations.end(), args.operation) == kOperations.end()) {
        std::string list;
        for (auto& o : kOperations) list += (list.empty() ? "" : ", ") + o;
        throw Refused(
            fmt::format("\"{}\" is not a point-authoring operation; the operations are {}", args.operation, list));
    }
    const std::string display = file.filename().string();
    const std::string text = readText(file);
    readJsonFile(file, display);  // a syntax error stops here, with its line and column
    const ojson doc = ojson::parse(text);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw Refused(display + ": a scene file holds an object with \"objects\"");

    ContentLibrary lib(contentDir);
    ContentLibrary::setCurrent(&lib);
    struct Unset {
        ~Unset() { ContentLibrary::setCurrent(nullptr); }
    } unset;
    Engine engine;
    Scene& scene = engine.scratchScene(file.stem().string());
    const nlohmann::json plain = nlohmann::json::parse(text);
    auto built = buildObjects(engine, scene, nullptr, plain["objects"], display, "/objects", &lib, false, false);

    Model model;
    if (built.roots.size() != doc["objects"].size())
        throw std::runtime_error("the scene's roots do not match its file");
    for (size_t i = 0; i < built.roots.size(); ++i) model.map(doc["objects"][i], built.roots[i]);

    SceneObject* owner = findObject(scene, args.object);
    if (!owner) throw Refused(fmt::format("{} has no object \"{}\"", display, args.object));
    auto* s = owner->GetComponent<LerpPathScript>();
    if (!s) throw Refused(fmt::format("the object \"{}\" has no LerpPathScript", args.object));
    if (s->m_pointTemplate) model.pointTemplate = s->m_pointTemplate->name;
    const bool makesPoints = args.operation == "SpawnPoints" || args.operation == "SpawnSingularPoint";
    if (makesPoints && !s->m_pointTemplate)
        throw Refused(fmt::format("\"{}\" has no m_pointTemplate to make points from", args.object));
    if (!s->LerpHolder &&
        (makesPoints || args.operation.find("Holder") != std::string::npos ||
         args.operation == "AttachPointsToParentPingPong"))
        throw Refused(fmt::format("\"{}\" has no LerpHolder", args.object));
    s->m_startPoint = owner->transform().position();
    const auto fieldsBefore = authoredFields(*s);
    const LerpPathScript defaults;

    // Run the operation.
    const std::string& op = args.operation;
    auto needNoArgument = [&] {
        if (!args.argument.empty()) throw Refused(fmt::format("{} takes no argument", op));
    };
    if (op == "Remove") {
        const auto parsed = digits(args.argument);
        if (!parsed) throw Refused("Remove needs the index of the time entry to remove, a whole number");
        const long long index = *parsed;
        if (index >= (long long)s->m_dynamicPointTimes.size())
            throw Refused(fmt::format("there is no time entry {}: \"{}\" has {}", index, args.object,
                                      s->m_dynamicPointTimes.size()));
        s->Remove(index);
    } else if (op == "AttachPointsToParent") {
        Transform* parent = nullptr;
        if (!args.argument.empty()) {
            SceneObject* p = findObject(scene, args.argument);
            if (!p) throw Refused(fmt::format("{} has no object \"{}\"", display, args.argument));
            parent = &p->transform();
        }
        s->AttachPointsToParent(parent);
    } else if (op == "SpawnPoints") {
        if (!args.argument.empty()) {
            const auto n = digits(args.argument);
            if (!n || *n > LerpPathScript::kMaxPoints)
                throw Refused(
                    fmt::format("SpawnPoints takes the number of points, 0 to {}", LerpPathScript::kMaxPoints));
            s->m_numberOfPoints = int(*n);
        } else if (s->m_numberOfPoints < 0 || s->m_numberOfPoints > LerpPathScript::kMaxPoints) {
            throw Refused(fmt::format("\"{}\" has m_numberOfPoints {}; a path has 0 to {} points", args.object,
                                      s->m_numberOfPoints, LerpPathScript::kMaxPoints));
        }
        s->SpawnPoints();
    } else {
        needNoArgument();
        TypeRegistry::get().invoke(*s, op);
    }
    for (SceneObject* p : s->m_LerpPoints)
        if (p && !model.entries.count(p)) model.added.insert(p);

    // The new file.
    ojson after = doc;
    ojson roots = ojson::array();
    for (SceneObject* r : scene.roots)
        if (model.described(r) && !r->destroyPending()) roots.push_back(model.entry(r));
    after["objects"] = roots;
    // The owner's component.
    Path ownerPath;
    {
        std::vector<SceneObject*> chain;
        for (SceneObject* o = owner; o; o = o->parent()) chain.push_back(o);
        std::reverse(chain.begin(), chain.end());
        ojson* list = &after["objects"];
        ojson* entry = nullptr;
        for (SceneObject* o : chain) {
            std::vector<SceneObject*> siblings = scene.roots;
            if (o->parent()) {
                siblings.clear();
                for (Transform* c : o->parent()->transform().children()) siblings.push_back(c->object());
            }
            size_t k = 0;
            for (SceneObject* sib : siblings) {
                if (sib == o) break;
                if (model.described(sib) && !sib->destroyPending()) ++k;
            }
            entry = &(*list)[k];
            if (entry->contains("children")) list = &(*entry)["children"];
        }
        ojson& comps = (*entry)["components"];
        ojson* lerpEntry = nullptr;
        for (auto& c : comps)
            if (c.is_object() && c.value("type", std::string()) == "LerpPathScript") {
                lerpEntry = &c;
                break;
            }
        if (!lerpEntry) throw std::runtime_error("the owner's entry has no LerpPathScript");
        const auto fieldsAfter = authoredFields(*s);
        const auto fieldsDefault = authoredFields(defaults);
        for (auto& [name, value] : fieldsAfter) {
            if (value == fieldsBefore.at(name)) continue;
            if (value == fieldsDefault.at(name)) lerpEntry->erase(name);
            else (*lerpEntry)[name] = value;
        }
    }
    const std::string out = splice(text, doc, after);
    // The new text must read back as the model it was made from.
    if (ojson::parse(out) != after) throw std::runtime_error("the rewritten file does not read back as intended");
    if (out != text) {
        const auto tmp = file.string() + ".tmp";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << out;
            if (!f) throw std::runtime_error("cannot write " + tmp);
        }
        std::filesystem::rename(tmp, file);
    }
    std::printf("lerp: %s on %s: %zu points, %zu time entries; %s\n", op.c_str(), args.object.c_str(),
                s->m_LerpPoints.size(), s->m_dynamicPointTimes.size(),
                out != text ? ("wrote " + file.string()).c_str() : "the file is unchanged");
    return 0;
}

}  // namespace

void addLerpArguments(CLI::App& command, LerpToolArgs& args) {
    CLI::App* cmd = &command;
    cmd->add_option("SCENE", args.scene, "A scene name in the content folder, or a scene file")->required();
    cmd->add_option("OBJECT", args.object, "The owner, as \"Path/To/Object\" from the scene's roots")->required();
    cmd->add_option("OPERATION", args.operation,
                    "SpawnPoints, SpawnSingularPoint, RemoveSingularPoint, Refresh, DeleteAll, ...")
        ->required();
    cmd->add_option("ARG", args.argument,
                    "Remove: the time entry's index; SpawnPoints: the count; AttachPointsToParent: an object");
    cmd->fallthrough();  // --content-dir may follow the subcommand
}

int runLerpTool(const LerpToolArgs& args, const std::string& contentDir) {
    registerAll();  // the scene's every component type, as the game knows them
    try {
        return run(args, contentDir);
    } catch (const Refused& e) {
        std::fprintf(stderr, "lerp: %s; the file is left as it was\n", e.what());
        return 1;
    } catch (const ContentError& e) {
        std::fprintf(stderr, "lerp: the scene is broken; the file is left as it was:\n%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lerp: %s; the file is left as it was\n", e.what());
        return 2;
    }
}

}  // namespace tb
