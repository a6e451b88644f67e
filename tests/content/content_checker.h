#pragma once
// The content checker: loads a scene or prefab file as the game does and lists every fault of it,
// one line each, naming the file and the place in it: the load's error, each of its warnings
// (unknown types and fields, dangling references, missing files), and every requirement that a
// component type states for its content and that the loaded objects do not meet.
#include <string>
#include <vector>

namespace content_test {

// The scene "Name" (scenes/Name.json).
std::vector<std::string> CheckSceneFile(const std::string& name);
// The prefab at a content path ("prefabs/Bucket").
std::vector<std::string> CheckPrefabFile(const std::string& path);

// A decoration scene ("Washroom3DressUp") against the picture retainer of its washroom
// (ImageRetainerScene3): the scene holds that one retainer, a category tab for each part it keeps
// and none for anything else, each tab changes the very picture the retainer keeps for its part,
// and each part has its five item pictures and no more. One line per fault, as above.
std::vector<std::string> CheckDecorationScene(const std::string& name);

// The content paths of every scene and prefab file in the content roots, each once.
std::vector<std::string> SceneNames();
std::vector<std::string> PrefabPaths();

}  // namespace content_test
