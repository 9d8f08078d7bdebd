#pragma once
// Building a scene from a parsed scene file, shared by the load and by the save's check
// that what it wrote loads again.

#include <string>
#include <vector>

#include "zolt/core/RefObject.h"

class TiXmlElement;

namespace zolt {

class Host;
class Scene;

namespace SceneFile {
namespace Details {

// A new scene of the host built from the document's root element, still marked as
// loading and not added to the host (no package has heard of it); null with the
// reason when the loader refuses anything. What the scene lacks although it loaded is
// listed in problems.
Ref<Scene> buildScene(Host& host, const TiXmlElement& root, std::string& reason,
    std::vector<std::string>* problems = nullptr);

} // namespace Details
} // namespace SceneFile
} // namespace zolt
