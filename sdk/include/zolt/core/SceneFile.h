#pragma once
// Scene files: a scene saved as versioned XML text and loaded back as a new scene.
//
// Format, version 1 (XML; every text is an attribute value, so blanks, line breaks and
// markup characters in names and strings survive). The file is UTF-8; a scene that
// holds a text that is no UTF-8 (a name read from an archive declared ISO-8859-1) is
// written declared ISO-8859-1, where every byte stands for itself, so that every text
// loads back byte for byte. A save checks that its text reads back with every text as
// it was, and that the loader accepts it (the load's own reader builds it apart from the
// host), before it replaces the file:
//
//   <zoltScene version="1">
//     <item identity="Parvex001" type="Parvex" name="Parvex">
//       <channel name="pvxName" type="string" valueType="string" setup="" edit="key"/>
//       <channel name="Vdl.InternalData" type="object" valueType="+Vdl.DataSrv"
//                storage="+Vdl.DataSrv" internal="1" block="0000000000"/>
//       <channel name="outputsize.X" type="integer" valueType="integer" userName="Size"
//                min="0" max="12" default="8" vectorGroup="outputsize" vectorMode="vecXY"
//                component="0" setup="8">
//         <key time="0.5" value="9"/>
//       </channel>
//     </item>
//     <graph name="parent" hierarchy="1">
//       <link from="Parvex001" to="Render001" at="2"/>
//     </graph>
//     <channelLink driver="Parvex001" driverChannel="Vdl.Refresh"
//                  driven="ParvexOutput001" drivenChannel="Vdl.Refresh"/>
//   </zoltScene>
//
// - Items come in the scene's order with their identity, type, name and, when it
//   differs from the name, their unique name ("uniqueName"), and with every channel: definition (type, value type,
//   storage type, user name, internal flag, limits, default, vector group, mode and
//   component; attributes at their defaults are left out) and stored values: "setup",
//   "edit" when the edit layer overrides it, and the animation keys.
// - Values are text: integers in decimal, floats in the shortest form that reads back
//   exactly, strings as they are. An object channel stores its value as "block": the
//   bytes the value type's stream write gave, two lower-case hex digits per byte; a
//   channel whose value the host cannot store (no value type) has no "block".
// - A still clip's image that came from a file is stored as that file, as it was given
//   ("file" on its "imageStack" channel, in place of "block"); loading reads the file
//   again. Files written before hold no "file" and load as before.
// - Each graph lists every item's forward links in order; "at" is the link's place
//   among the target's reverse links, so both orders come back.
// - Channel links come in the order they were made.
//
// Loading builds a new scene apart, marked as loading (no notifications, no items made
// by packages on their own): items with their
// identities, types and names (the type's channels and package instance first; saved
// definitions add the channels the type lacks, a channel the type has keeps the
// type's definition), values, object values through their type's stream read, graph
// links and channel links (remade without writing through them: each channel keeps the
// values and keys the file gives it). Then the scene becomes current and, with notifications
// back on, each package that made instances of its items gets its post-load call
// once, then every item's instance its after-load call: all items that are no video
// clips first, then the clips, each group in scene order. A file that cannot be read,
// is no scene file of a known version, or holds anything malformed is refused with a
// reason, and the current scene stays as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "zolt/core/RefObject.h"

namespace zolt {

class Host;
class Scene;
class Value;

namespace SceneFile {

constexpr int Version = 1;

// Writes the scene as scene file text; false with the reason when an object value
// cannot be written or the text would not load back as the scene is (the loader's
// reason when the loader refuses it).
bool write(Scene& scene, std::string& text, std::string& reason);
// Writes the scene to a file through a new file beside it ("<path>.XXXXXX", a name no
// existing file has; removed when a signal stops the host) renamed over it, so a failed
// save leaves an existing file as it was; false with the reason.
bool save(Scene& scene, const std::string& path, std::string& reason);

// Loads scene file text as a new current scene of the host; null with the reason
// when the text is refused (no scene is added then). What the loaded scene lacks (a
// still clip's image file that is gone: the clip keeps the file but has no image) is
// listed in problems.
Ref<Scene> read(Host& host, const std::string& text, std::string& reason,
    std::vector<std::string>* problems = nullptr);
// Loads a scene file; null with the reason (the file's path included).
Ref<Scene> load(Host& host, const std::string& path, std::string& reason,
    std::vector<std::string>* problems = nullptr);

// Whether a scene file holds the text: every text but one with a zero byte. Edits
// refuse what a scene file cannot hold, so that a scene that can be edited can be saved.
bool holdsText(const std::string& text);
// Whether a scene file holds a channel value: every value but a text, or a still
// image's file name, that holds a zero byte.
bool holdsValue(const Value& value);

// An object value's block as it is stored ("block" attribute), and back; decoding
// fails for an odd length or a character that is no hex digit.
std::string encodeBlock(const std::vector<std::uint8_t>& bytes);
bool decodeBlock(const std::string& text, std::vector<std::uint8_t>& bytes);

} // namespace SceneFile

} // namespace zolt
