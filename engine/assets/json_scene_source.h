#pragma once
// Scenes from the content's JSON files: the scene "Name" is scenes/Name.json under the content
// roots. Names may hold spaces ("3D Scene") but no path separators and no "..".
//
// Begin() reads and parses the file; the build then makes a slice of the objects at each Step(), so
// its progress is the share of objects made; Take() resolves the references between them and
// gives the scene. Warnings are logged, one line each, when the scene is taken.
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/scene_file.h"
#include "engine/core/scene.h"

namespace eng {

class JsonSceneSource : public SceneSource {
public:
    static constexpr int kDefaultObjectsPerStep = 64;

    explicit JsonSceneSource(int objectsPerStep = kDefaultObjectsPerStep);

    bool Exists(const std::string& name) const override;
    std::unique_ptr<SceneBuild> Begin(const std::string& name, std::string& error) override;

    // How many objects each Step() makes (at least one).
    void SetObjectsPerStep(int n);
    int objectsPerStep() const { return m_objectsPerStep; }

    // Whether `name` may name a scene file; *why says what is wrong.
    static bool IsValidSceneName(std::string_view name, std::string* why = nullptr);

private:
    int m_objectsPerStep;
};

// Loads a scene file at once without logging, as the content checker does. The built scene (not
// running) goes to *scene when asked for and the file loaded.
LoadReport LoadSceneFile(const std::string& name, std::unique_ptr<Scene>* scene = nullptr);

}  // namespace eng
