#pragma once

#include "platform/coding/Base64.h"
#include "platform/files/FileURL.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::testing {

inline void writeText (const std::filesystem::path& file, const std::string& text)
{
    std::ofstream stream (file, std::ios::binary);
    stream << text;
}

// A cube two units across centred on its origin, white (no specular) through its own material
// file, as an OBJ file in the folder. Gives the file's URL.
inline std::string writeCubeOBJ (const std::filesystem::path& folder, const std::string& name = "cube")
{
    writeText (folder / (name + ".mtl"), "newmtl white\nKd 1 1 1\nKa 0 0 0\nKs 0 0 0\nNs 1\n");
    writeText (folder / (name + ".obj"),
               "mtllib " + name + ".mtl\nusemtl white\n"
               "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
               "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n");
    return fileURL (folder / (name + ".obj"));
}

// One triangle, (0, 0, 0), (4, 0, 0), (0, 2, 0), as a glTF file whose buffer is embedded, or, with
// a buffer name, stored in that file beside it. Gives the file's path.
inline std::filesystem::path writeTriangleGLTF (const std::filesystem::path& folder, const std::string& bufferName = {})
{
    const float positions[] = { 0, 0, 0, 4, 0, 0, 0, 2, 0 };
    std::string bytes (sizeof (positions), '\0');
    std::memcpy (bytes.data(), positions, sizeof (positions));
    std::string uri = "data:application/octet-stream;base64," + base64Encode (bytes);
    if (! bufferName.empty())
    {
        uri = bufferName;
        const auto stored = (folder / bufferName).lexically_normal();
        std::filesystem::create_directories (stored.parent_path());
        writeText (stored, bytes);
    }
    const auto file = folder / "triangle.gltf";
    writeText (file, R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [4, 2, 0]}],
"bufferViews": [{"buffer": 0, "byteLength": 36}],
"buffers": [{"byteLength": 36, "uri": ")" + uri + R"("}]})");
    return file;
}

} // namespace qv::testing

#include "platform/coding/Uuid.h"
#include "support/VideoLayerRecords.h"

namespace qv::testing {

// A 3-D scene's record: the model at the origin and a yellow omni light at (0, 0, 10) at half
// strength, no ambient or automatic light, the camera at z = 4 (zoom 0.4). Seen on a square
// frame, the white cube of writeCubeOBJ shows (0.5, 0.5, 0) in the middle of its front face,
// which spans the middle quarter of the frame's width (0.5 × 1.732 / 3.5 either side).
inline Json sceneRecord (const std::string& modelURL)
{
    const auto value = [] (double v) { return test::floatValueRecord (v, Uuid::random().toString().c_str()); };
    const auto placement = [&] (Json item, double z) {
        Json node = Json::object();
        for (const char* key : { "x", "y", "origin_x", "origin_y", "origin_z" })
            node[key] = value (0.5);
        node["z"] = value (z);
        for (const char* key : { "rot_x", "rot_y", "rot_z" })
            node[key] = value (0.0);
        for (const char* key : { "scale_x", "scale_y", "scale_z" })
            node[key] = value (1.0);
        node["render_item"] = std::move (item);
        node["scale_lock"] = true;
        return node;
    };
    Json file = Json::object();
    file["localFile"]["_0"]["url"] = modelURL;
    Json light = Json::object();
    light["light"]["_0"]["color"] = { { "h", value (1.0 / 6.0) }, { "s", value (1.0) }, { "v", value (1.0) } };
    light["light"]["_0"]["intensity"] = value (0.5);

    Json scene = Json::object();
    scene["render_items"] = Json::array ({ placement (std::move (file), 0.5), placement (std::move (light), 0.0) });
    scene["auto_light"] = false;
    for (const char* key : { "rot_x", "rot_y", "rot_z", "x_pos", "y_pos" })
        scene[key] = value (0.5);
    scene["zoom"] = value (0.4);
    scene["light"] = value (0.0);
    return scene;
}

} // namespace qv::testing
