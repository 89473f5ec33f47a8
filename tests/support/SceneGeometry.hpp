#pragma once
// What the renderer draws, as solid shapes a point can be inside of: every drawn MeshRenderer
// of the loaded scenes, its built-in shape (MeshShape.hpp) placed by its object's world
// transform. Tests ask it where a camera stands: a camera inside a hill, a tree crown or a wall
// shows the player the inside of that thing and nothing else.
//
// Flat planes count for nothing (they have no inside); an arrow counts as the box it fits in.
#include "platform/core/Math.hpp"

#include <optional>
#include <string>

namespace tb {
class Engine;
class MeshRenderer;
}  // namespace tb

namespace tbtest {

// Whether `point` lies inside the mesh's shape grown by `margin` metres all round (a camera's
// near plane reaches that far in front of it).
bool insideMesh(const tb::MeshRenderer& mesh, const tb::Vec3& point, float margin);

// The path of the first drawn mesh in the engine that holds `point` (grown by `margin`), or
// nothing when the point is in the clear.
std::optional<std::string> insideDrawnGeometry(tb::Engine& engine, const tb::Vec3& point, float margin);

}  // namespace tbtest
