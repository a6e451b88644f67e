#pragma once
// A prefab: an object tree described by a JSON file ("prefabs/Bucket" is prefabs/Bucket.json), kept
// as a detached template that belongs to no scene, so its components never run. Instances are copies
// of the template; references between the template's own objects point into each copy.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/scene_file.h"
#include "engine/core/asset.h"
#include "engine/core/game_object.h"

namespace eng {

class Prefab : public Asset {
public:
    Prefab(std::unique_ptr<GameObject> root, std::vector<std::string> warnings);
    ~Prefab() override;

    const GameObject& root() const { return *m_root; }
    // The warnings its file gave when it was loaded.
    const std::vector<std::string>& warnings() const { return m_warnings; }
    // How many objects each copy makes: the root and everything under it.
    int objectCount() const { return m_objectCount; }

    // A copy under `parent`, or at the root of the active scene when parent is nullptr.
    GameObject* Instantiate(GameObject* parent = nullptr) const;
    // A copy that belongs to no scene yet (scene building).
    std::unique_ptr<GameObject> CloneDetached() const;

private:
    std::unique_ptr<GameObject> m_root;
    std::vector<std::string> m_warnings;
    int m_objectCount = 0;
};

// Loads a prefab file afresh (not through the asset cache), as the content checker does, by its
// content path "prefabs/Bucket". The prefab goes to *prefab when asked for and the file loaded.
// A failure is not logged here; the report carries it.
LoadReport LoadPrefabFile(const std::string& path, std::shared_ptr<Prefab>* prefab = nullptr);

}  // namespace eng
