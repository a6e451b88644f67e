#pragma once
// The colouring area for benchmarks: the shipped "Pixelart" scene opened on a generated puzzle
// of the asked size (a picture of four colours, a few cells see-through) from a scratch content
// folder, with data folders of its own.
#include <filesystem>
#include <memory>
#include <string>

namespace benchsupport {

class ColouringScene {
public:
    ColouringScene();
    ~ColouringScene();
    ColouringScene(const ColouringScene&) = delete;
    ColouringScene& operator=(const ColouringScene&) = delete;

    // Writes a side x side puzzle and makes it the one the colouring area opens.
    void UsePuzzle(int side);
    // Loads "Pixelart" afresh and steps until the scene has started (the build waits one frame).
    void Load();
    // Steps until the puzzle is built and the loading panel is gone.
    void Finish();

private:
    std::filesystem::path m_dir;
};

}  // namespace benchsupport
