// Scene files: any bytes as scenes/Fuzz.json, loaded as the game loads a scene (prefab entries,
// references, every component type's fields).
#include "engine/assets/content.h"
#include "engine/assets/json_scene_source.h"
#include "fuzz/fuzz_target.h"

WR_FUZZ_TARGET(scene) {
    static const bool rooted = (eng::Content::SetRoots({fuzz::ScratchFolder()}), true);
    (void)rooted;
    fuzz::WriteScratch("scenes/Fuzz.json", data, size);
    std::unique_ptr<eng::Scene> scene;
    eng::LoadSceneFile("Fuzz", &scene);
}
