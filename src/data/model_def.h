#pragma once
// [Model] records: a glTF file with its placement, or a primitive model of shapes.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

enum class NodeDrive : uint8_t { None = 0, Turret = 1, Recoil = 2 };
enum class PartShape : uint8_t { Box = 0, Cylinder = 1, Wedge = 2 };
enum class PartColour : uint8_t { Own = 0, Team = 1, TeamDark = 2, TeamLight = 3, Glow = 4 };
enum class PartWhen : uint8_t { Always = 0, Loaded = 1, Complete = 2 };
enum class AnimKind : uint8_t { Spin = 0, Swing = 1, Lift = 2, Deploy = 3, Gate = 4, Blink = 5 };

// A node of the primitive model.
struct ModelNode {
    std::string name;
    int32_t     parent         = -1;  // index into nodes; -1 the model's own frame
    glm::vec3   pivot          = glm::vec3(0.0f);
    NodeDrive   drive          = NodeDrive::None;
    float       recoilDistance = 0.0f;
};

// One shape of the primitive model.
struct ModelPart {
    PartShape  shape      = PartShape::Box;
    glm::mat4  transform  = glm::mat4(1.0f);  // unit shape -> its node's frame
    glm::vec4  colour     = glm::vec4(1.0f);
    PartColour colourMode = PartColour::Own;
    PartWhen   when       = PartWhen::Always;
    int32_t    node       = -1;  // index into nodes; -1 the model's own frame
};

// An animation of a named glTF node.
struct ModelAnim {
    std::string node;
    AnimKind    kind    = AnimKind::Spin;
    float       amount  = 0.0f;
    float       period  = 1.0f;  // seconds
    float       phase   = 0.0f;  // in periods
    glm::vec3   axis    = glm::vec3(0.0f, 1.0f, 0.0f);
    bool        working = false;
};

struct ModelLight {
    glm::vec3 position = glm::vec3(0.0f);
    float     radius   = 1.0f;
    glm::vec3 colour   = glm::vec3(1.0f);
};

struct ModelDef {
    std::string              id;
    std::string              name;
    std::string              theme;  // the editor's prop theme, or empty
    std::vector<ModelNode>   nodes;
    std::vector<ModelPart>   parts;
    std::string              file;      // joined path of the glTF file
    std::vector<std::string> variants;  // joined paths of alternative files
    std::string              farFile;
    float                    farDistance = 250.0f;
    std::string              cardFile;
    float                    fit        = 0.0f;  // above 0: larger horizontal extent in metres
    float                    scale      = 1.0f;  // used when fit is 0 or less; always above 0
    glm::vec3                rotate     = glm::vec3(0.0f);  // degrees about x, y, z
    glm::vec3                offset     = glm::vec3(0.0f);
    float                    recoil     = 0.4f;
    float                    raiseAngle = 80.0f;  // degrees
    float                    teamTint   = 0.0f;   // 0..1
    std::vector<ModelAnim>   animations;
    std::vector<ModelLight>  lights;

    // The light's point in the model's own frame: turned, scaled and offset as modelFramePoint.
    glm::vec3 lightPoint(const ModelLight& light) const;
};

// Translation by at, then rotation about y, x, z (degrees), then scale by size.
glm::mat4 partTransform(const glm::vec3& at, const glm::vec3& size, const glm::vec3& rotDegrees);
// A point of the model's file in its own frame: turned by the Rotate angles as the model
// draw turns it (y outermost, then x, then z), scaled, then offset.
glm::vec3 modelFramePoint(const ModelDef& model, const glm::vec3& point);

}  // namespace bkn
