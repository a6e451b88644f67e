// Prefab files: any bytes as prefabs/Fuzz.json, loaded and copied as a scene entry copies it.
#include "engine/assets/content.h"
#include "engine/assets/prefab.h"
#include "fuzz/fuzz_target.h"

WR_FUZZ_TARGET(prefab) {
    static const bool rooted = (eng::Content::SetRoots({fuzz::ScratchFolder()}), true);
    (void)rooted;
    fuzz::WriteScratch("prefabs/Fuzz.json", data, size);
    std::shared_ptr<eng::Prefab> prefab;
    if (eng::LoadPrefabFile("prefabs/Fuzz", &prefab).ok() && prefab) prefab->CloneDetached();
}
