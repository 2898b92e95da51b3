/*
 * Turns one [Model] section into a ModelDef in the loaded rules, and supplies the transforms that
 * place shapes and file points in the model's frame. Plain keys go straight through the
 * SectionReader; an Animate, Node or Part line gets its own WordCursor, which the matching read
 * function consumes word by word into a fresh record. Nodes are read before parts, because a part
 * stores its node as an index into that list. Most mistakes in such a line are reported and the
 * record is kept; it is dropped only when its function returns false.
 */
#include "data/model_def.h"

#include "data/rules.h"
#include "base/det_math.h"
#include "base/numbers.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

namespace bkn {

// Index of this file:
// [SECTION] Word cursor
// [SECTION] Animate, Node and Part lines
// [SECTION] The [Model] reader

namespace {


// ---------------------------------------------------------------------------
// [SECTION] Word cursor
// ---------------------------------------------------------------------------

// Reads the words of one Animate, Node or Part line left to right.
struct WordCursor {
    SectionReader&           reader;
    const IniEntry&          entry;
    std::vector<std::string> words;
    size_t                   at = 0;

    WordCursor(SectionReader& reader, const IniEntry& entry)
        : reader(reader), entry(entry), words(splitValueWords(entry.value)) {}

    bool               done() const { return at >= words.size(); }
    size_t             left() const { return words.size() - at; }
    // Does no bounds check, so callers test the remaining words first. The returned reference
    // stays valid while later words are read, because words is not changed after construction.
    const std::string& next() { return words[at++]; }
    void               report(const std::string& message) { reader.entryError(entry, message); }

    // A number is taken only when a word is left that does not begin with a letter.
    float optionalNumber(float def) {
        // This letter test lets values be left out before an option: in 'Dish spin axis x' the
        // word after spin starts with a letter, so def is returned and 'axis' stays for the option
        // loop.
        if (done() || std::isalpha(static_cast<unsigned char>(words[at][0]))) return def;
        return reader.parseNumber(next(), entry);
    }
    // Three numbers after an option word; false (reported) when fewer follow.
    bool threeNumbers(const std::string& option, glm::vec3& out) {
        if (left() < 3) {
            report("'" + option + "' needs 3 numbers");
            return false;
        }
        for (int i = 0; i < 3; ++i) out[i] = reader.parseNumber(next(), entry);
        return true;
    }
    // False (reported) when fewer than n words follow the option word.
    bool needs(const std::string& option, size_t n) {
        if (left() >= n) return true;
        report("'" + option + "' needs " + std::to_string(n) + " value(s)");
        return false;
    }
};

// Last node of that name, or -1.
int32_t nodeNamed(const std::vector<ModelNode>& nodes, size_t count, const std::string& name) {
    // Counting down makes the latest of several nodes with the same name win. The test comes
    // before the decrement, so the unsigned index is never used after passing 0.
    for (size_t i = count; i-- > 0;)
        if (equalsNoCase(nodes[i].name, name)) return int32_t(i);
    return -1;
}

// ---------------------------------------------------------------------------
// [SECTION] Animate, Node and Part lines
// ---------------------------------------------------------------------------

bool readAnimate(WordCursor& c, ModelAnim& anim) {
    if (c.words.size() < 3) {
        c.report("expected '<node> spin|deploy|swing|lift|gate|blink <values>'");
        return false;
    }
    anim.node = c.next();
    const std::string& kind = c.next();
    static constexpr std::pair<const char*, AnimKind> kKinds[] = {
        {"spin", AnimKind::Spin}, {"swing", AnimKind::Swing}, {"lift", AnimKind::Lift},
        {"deploy", AnimKind::Deploy}, {"gate", AnimKind::Gate}, {"blink", AnimKind::Blink}};
    const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                     [&](const auto& k) { return equalsNoCase(k.first, kind); });
    if (found == std::end(kKinds)) {
        c.report("kind must be spin, deploy, swing, lift, gate or blink");
        return false;
    }
    anim.kind = found->second;
    // The kind decides what the bare numbers mean: 'Door gate 3 4' gives amount 3 and period 4,
    // but 'Lamp blink 2 0.3' gives period 2 and amount 0.3. An omitted period becomes 0 here, not
    // the struct's 1, and the check at the end rejects it.
    switch (anim.kind) {
    case AnimKind::Spin:
    case AnimKind::Deploy: anim.amount = c.optionalNumber(0.0f); break;
    case AnimKind::Swing:
    case AnimKind::Lift:
    case AnimKind::Gate:
        anim.amount = c.optionalNumber(0.0f);
        anim.period = c.optionalNumber(0.0f);
        break;
    case AnimKind::Blink:
        anim.period = c.optionalNumber(0.0f);
        anim.amount = c.optionalNumber(0.5f);
        break;
    }
    // Options come in any order. An unknown word, or phase or axis with nothing after it, ends the
    // loop with a report, yet the animation read so far can still be accepted.
    while (!c.done()) {
        const std::string& word = c.next();
        if (equalsNoCase(word, "working")) {
            anim.working = true;
        } else if (equalsNoCase(word, "phase") && !c.done()) {
            anim.phase = c.reader.parseNumber(c.next(), c.entry);
        } else if (equalsNoCase(word, "axis") && !c.done()) {
            const std::string& axisWord = c.next();
            // The last character names the axis and the first gives the sign, so '-z' becomes (0,
            // 0, -1). A wrong letter leaves the axis as it was.
            const char letter = char(std::tolower(static_cast<unsigned char>(axisWord.back())));
            const float sign = axisWord[0] == '-' ? -1.0f : 1.0f;
            if (letter == 'x') anim.axis = glm::vec3(sign, 0.0f, 0.0f);
            else if (letter == 'y') anim.axis = glm::vec3(0.0f, sign, 0.0f);
            else if (letter == 'z') anim.axis = glm::vec3(0.0f, 0.0f, sign);
            else c.report("axis must be x, y or z (optionally with -)");
        } else {
            c.report("unexpected '" + word + "' (axis / phase / working)");
            break;
        }
    }
    const bool periodic = anim.kind != AnimKind::Spin && anim.kind != AnimKind::Deploy;
    // Spin and deploy take no period and skip this test. The negated comparison refuses NaN as
    // well as zero and negative periods.
    if (periodic && !(anim.period > 0.0f)) {
        c.report("period must be > 0");
        return false;
    }
    return true;
}

// Fails only when the name is missing. After other mistakes the node is kept with whatever could
// be read, so parts naming it still find it.
bool readNode(WordCursor& c, const std::vector<ModelNode>& earlier, ModelNode& node) {
    if (c.done()) {
        c.report("expected a node name");
        return false;
    }
    node.name = c.next();
    while (!c.done()) {
        const std::string& word = c.next();
        if (equalsNoCase(word, "pivot")) {
            if (!c.threeNumbers(word, node.pivot)) break;
        } else if (equalsNoCase(word, "parent")) {
            if (!c.needs(word, 1)) break;
            const std::string& parent = c.next();
            // Only nodes already accepted are searched, so a parent's index is always below its
            // child's and the links cannot form a loop. A failed lookup leaves the parent
            // unchanged.
            const int32_t index = nodeNamed(earlier, earlier.size(), parent);
            if (index < 0) c.report("parent '" + parent + "' must be declared before this node");
            else node.parent = index;
        } else if (equalsNoCase(word, "drive")) {
            if (!c.needs(word, 1)) break;
            const std::string& how = c.next();
            if (equalsNoCase(how, "turret")) {
                node.drive = NodeDrive::Turret;
            } else if (equalsNoCase(how, "recoil") && !c.done()) {
                node.drive = NodeDrive::Recoil;
                node.recoilDistance = c.reader.parseNumber(c.next(), c.entry);
            } else {
                c.report("drive must be 'turret' or 'recoil <distance>'");
            }
        } else {
            c.report("unexpected '" + word + "' (pivot / parent / drive)");
            break;
        }
    }
    return true;
}

bool readPart(WordCursor& c, const Rules& rules, const std::vector<ModelNode>& nodes, ModelPart& part) {
    if (c.done()) {
        c.report("expected a shape");
        return false;
    }
    const std::string& shape = c.next();
    if (equalsNoCase(shape, "box")) part.shape = PartShape::Box;
    else if (equalsNoCase(shape, "cylinder")) part.shape = PartShape::Cylinder;
    else if (equalsNoCase(shape, "wedge")) part.shape = PartShape::Wedge;
    else c.report("shape must be box, cylinder or wedge");

    // Collected first and combined after the loop, because the options come in any order while the
    // matrix needs a fixed one. The defaults give an unturned unit shape at the frame's origin.
    glm::vec3 at(0.0f), size(1.0f), rot(0.0f);
    while (!c.done()) {
        const std::string& word = c.next();
        // Taken after the option word, so true means that no value follows; color, node and when
        // then end in the 'unexpected' report.
        const bool last = c.done();
        if (equalsNoCase(word, "at")) {
            if (!c.threeNumbers(word, at)) break;
        } else if (equalsNoCase(word, "size")) {
            if (!c.threeNumbers(word, size)) break;
        } else if (equalsNoCase(word, "rot")) {
            if (!c.threeNumbers(word, rot)) break;
        } else if (equalsNoCase(word, "color") && !last) {
            const std::string& colour = c.next();
            glm::vec4 hex;
            // The four fixed words are tried first, then a hex value, then the palette, so a
            // palette entry named 'Glow' is never reached from here. Palette names are found only
            // if the palette was filled before this section is read.
            if (equalsNoCase(colour, "Team")) part.colourMode = PartColour::Team;
            else if (equalsNoCase(colour, "TeamDark")) part.colourMode = PartColour::TeamDark;
            else if (equalsNoCase(colour, "TeamLight")) part.colourMode = PartColour::TeamLight;
            else if (equalsNoCase(colour, "Glow")) part.colourMode = PartColour::Glow;
            else if (parseHexColour(colour, hex)) part.colour = hex;
            else {
                const auto named = std::find_if(rules.palette.begin(), rules.palette.end(),
                                                [&](const auto& p) { return equalsNoCase(p.first, colour); });
                if (named != rules.palette.end()) part.colour = named->second;
                else c.report("unknown colour '" + colour + "' (add it to [Palette])");
            }
        } else if (equalsNoCase(word, "node") && !last) {
            const std::string& name = c.next();
            const int32_t index = nodeNamed(nodes, nodes.size(), name);
            if (index < 0) c.report("no node '" + name + "'");
            else part.node = index;
        } else if (equalsNoCase(word, "when") && !last) {
            const std::string& when = c.next();
            if (equalsNoCase(when, "loaded")) part.when = PartWhen::Loaded;
            else if (equalsNoCase(when, "complete")) part.when = PartWhen::Complete;
            else c.report("when must be 'loaded' or 'complete'");
        } else {
            c.report("unexpected '" + word + "' (at / size / rot / color / node / when)");
            break;
        }
    }
    part.transform = partTransform(at, size, rot);
    return true;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing when the path cannot be examined.
    return std::filesystem::exists(path, ec);
}

}  // namespace

// Each call multiplies on the right, so a point meets the steps in reverse: size, z, x, y, then
// at. With size (2, 1, 1), 90 degrees about y and at (5, 0, 0), the point (0.5, 0, 0) becomes (1,
// 0, 0), then (0, 0, -1), then (5, 0, -1).
glm::mat4 partTransform(const glm::vec3& at, const glm::vec3& size, const glm::vec3& rotDegrees) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, rotDegrees.y * kDegreesToRadians, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, rotDegrees.x * kDegreesToRadians, glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, rotDegrees.z * kDegreesToRadians, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, size);
}

// Turns about z, x, y in the order a point meets them in partTransform. The offset is added last
// and so is not scaled. With rotate (0, 90, 0), scale 2 and offset (0, 1, 0), the point (1, 0, 0)
// turns to (0, 0, -1), grows to (0, 0, -2) and lands at (0, 1, -2).
glm::vec3 modelFramePoint(const ModelDef& model, const glm::vec3& point) {
    const float cy = detCos(degreesToRadians(model.rotate.y)), sy = detSin(degreesToRadians(model.rotate.y));
    const float cx = detCos(degreesToRadians(model.rotate.x)), sx = detSin(degreesToRadians(model.rotate.x));
    const float cz = detCos(degreesToRadians(model.rotate.z)), sz = detSin(degreesToRadians(model.rotate.z));
    glm::vec3 p = point;
    p = {cz * p.x - sz * p.y, sz * p.x + cz * p.y, p.z};  // about z
    p = {p.x, cx * p.y - sx * p.z, sx * p.y + cx * p.z};  // about x
    p = {cy * p.x + sy * p.z, p.y, -sy * p.x + cy * p.z};  // about y
    return model.offset + model.scale * p;
}

glm::vec3 ModelDef::lightPoint(const ModelLight& light) const { return modelFramePoint(*this, light.position); }

// ---------------------------------------------------------------------------
// [SECTION] The [Model] reader
// ---------------------------------------------------------------------------

void readModelSection(SectionLoad& load, const IniSection& section) {
    ModelDef& model = load.rules.models.findOrAdd(section.id);
    // The reads below pass the model's current values as defaults, so this reset decides what an
    // omitted key means. Without it a repeated id would inherit values and list entries from the
    // earlier section.
    resetKeepingId(model);
    SectionReader reader(section, load.error);

    // File is stored whether or not it exists on disk. Variant, Far and Card files are kept only
    // when found, and this function does not report a missing one.
    if (const IniEntry* e = reader.find("File")) model.file = dataFilePath(reader, load.dataFolder, *e);
    for (const IniEntry* e : reader.findAll("Variant")) {
        std::string path = dataFilePath(reader, load.dataFolder, *e);
        if (fileExists(path)) model.variants.push_back(std::move(path));
    }
    if (const IniEntry* e = reader.find("Far")) {
        std::string path = dataFilePath(reader, load.dataFolder, *e);
        if (fileExists(path)) model.farFile = std::move(path);
    }
    if (const IniEntry* e = reader.find("Card")) {
        std::string path = dataFilePath(reader, load.dataFolder, *e);
        if (fileExists(path)) model.cardFile = std::move(path);
    }

    model.farDistance = reader.getNumber("FarDistance", model.farDistance);
    model.name = reader.getString("Name", model.name);
    model.theme = reader.getString("Theme", model.theme);

    for (const IniEntry* e : reader.findAll("Light")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        // '0 2 1 8 1 0.9 0.7' puts a light at (0, 2, 1) with radius 8 and colour (1, 0.9, 0.7). A
        // bad line is skipped without affecting the others.
        if (words.size() != 7) {
            reader.entryError(*e, "expected 'x y z radius r g b'");
            continue;
        }
        float v[7];
        for (int i = 0; i < 7; ++i) v[i] = reader.parseNumber(words[i], *e);
        if (!(v[3] > 0.0f)) {
            reader.entryError(*e, "the radius must be above 0");
            continue;
        }
        model.lights.push_back({glm::vec3(v[0], v[1], v[2]), v[3], glm::vec3(v[4], v[5], v[6])});
    }

    model.fit = reader.getNumber("Fit", model.fit);
    // The scale divides and sizes the placed file: zero or a mirror would break both.
    if (const IniEntry* e = reader.find("Scale")) {
        const float scale = reader.parseNumber(e->value, *e);
        if (scale > 0.0f) model.scale = scale;
        else reader.entryError(*e, "must be above 0");
    }
    model.recoil = reader.getNumber("Recoil", model.recoil);
    model.raiseAngle = reader.getNumber("RaiseAngle", model.raiseAngle);
    model.teamTint = std::clamp(reader.getNumber("TeamTint", model.teamTint), 0.0f, 1.0f);

    model.rotate = reader.getColour("Rotate", model.rotate, false);
    model.offset = reader.getColour("Offset", model.offset, false);

    for (const IniEntry* e : reader.findAll("Animate")) {
        WordCursor cursor(reader, *e);
        ModelAnim anim;
        if (readAnimate(cursor, anim)) model.animations.push_back(anim);
    }
    // An accepted node joins the list before the next line is read, which is how a child finds its
    // parent. This loop must finish before the Part loop, which looks nodes up by name.
    for (const IniEntry* e : reader.findAll("Node")) {
        WordCursor cursor(reader, *e);
        ModelNode node;
        if (readNode(cursor, model.nodes, node)) model.nodes.push_back(node);
    }
    for (const IniEntry* e : reader.findAll("Part")) {
        WordCursor cursor(reader, *e);
        ModelPart part;
        if (readPart(cursor, load.rules, model.nodes, part)) model.parts.push_back(part);
    }
    reader.checkUnknownKeys();
}

}  // namespace bkn
