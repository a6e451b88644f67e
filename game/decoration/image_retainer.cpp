/*
 * Carries the pictures of a washroom's parts from one disabling to a later enabling: OnDisable
 * copies each image's sprite into a kept slot, and OnEnable puts the kept sprites back. The shared
 * code walks Parts(), so it needs no knowledge of which parts a scene has. Each scene type has a
 * kParts table that ties a part's name to its image handle and its kept slot. The same tables
 * drive the registration at start-up, which declares the image handles as fields and adds a check
 * for those left unset.
 */
#include "game/decoration/image_retainer.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace game {

// Each row gives the field name, the image handle and the slot for its sprite. DeclareRetainer
// takes its fields from these rows, so an image member without a row is not declared there.
const std::vector<RetainedPart<ImageRetainerScene1>> ImageRetainerScene1::kParts = {
    {"TUB", &ImageRetainerScene1::TUB, &ImageRetainerScene1::_TUB},
    {"BG", &ImageRetainerScene1::BG, &ImageRetainerScene1::_BG},
    {"SINK", &ImageRetainerScene1::SINK, &ImageRetainerScene1::_SINK},
    {"MIRROR", &ImageRetainerScene1::MIRROR, &ImageRetainerScene1::_MIRROR},
};
const std::vector<RetainedPart<ImageRetainerScene2>> ImageRetainerScene2::kParts = {
    {"TUB", &ImageRetainerScene2::TUB, &ImageRetainerScene2::_TUB},
    {"BG", &ImageRetainerScene2::BG, &ImageRetainerScene2::_BG},
    {"SINK", &ImageRetainerScene2::SINK, &ImageRetainerScene2::_SINK},
    {"MIRROR", &ImageRetainerScene2::MIRROR, &ImageRetainerScene2::_MIRROR},
    {"COMODE", &ImageRetainerScene2::COMODE, &ImageRetainerScene2::_COMODE},
};
const std::vector<RetainedPart<ImageRetainerScene3>> ImageRetainerScene3::kParts = {
    {"TUB", &ImageRetainerScene3::TUB, &ImageRetainerScene3::_TUB},
    {"BG", &ImageRetainerScene3::BG, &ImageRetainerScene3::_BG},
    {"SINK", &ImageRetainerScene3::SINK, &ImageRetainerScene3::_SINK},
    {"COMODE", &ImageRetainerScene3::COMODE, &ImageRetainerScene3::_COMODE},
};
// The set of parts differs between scenes, so a table can't be copied across: this one has MACHINE
// but neither SINK nor MIRROR.
const std::vector<RetainedPart<ImageRetainerScene4>> ImageRetainerScene4::kParts = {
    {"TUB", &ImageRetainerScene4::TUB, &ImageRetainerScene4::_TUB},
    {"BG", &ImageRetainerScene4::BG, &ImageRetainerScene4::_BG},
    {"MACHINE", &ImageRetainerScene4::MACHINE, &ImageRetainerScene4::_MACHINE},
    {"COMODE", &ImageRetainerScene4::COMODE, &ImageRetainerScene4::_COMODE},
};
const std::vector<RetainedPart<ImageRetainerScene5>> ImageRetainerScene5::kParts = {
    {"TUB", &ImageRetainerScene5::TUB, &ImageRetainerScene5::_TUB},
    {"BG", &ImageRetainerScene5::BG, &ImageRetainerScene5::_BG},
    {"SINK", &ImageRetainerScene5::SINK, &ImageRetainerScene5::_SINK},
    {"MIRROR", &ImageRetainerScene5::MIRROR, &ImageRetainerScene5::_MIRROR},
    {"COMODE", &ImageRetainerScene5::COMODE, &ImageRetainerScene5::_COMODE},
};
const std::vector<RetainedPart<ImageRetainerScene6>> ImageRetainerScene6::kParts = {
    {"TUB", &ImageRetainerScene6::TUB, &ImageRetainerScene6::_TUB},
    {"BG", &ImageRetainerScene6::BG, &ImageRetainerScene6::_BG},
    {"SINK", &ImageRetainerScene6::SINK, &ImageRetainerScene6::_SINK},
    {"MIRROR", &ImageRetainerScene6::MIRROR, &ImageRetainerScene6::_MIRROR},
    {"COMODE", &ImageRetainerScene6::COMODE, &ImageRetainerScene6::_COMODE},
    {"TABLE", &ImageRetainerScene6::TABLE, &ImageRetainerScene6::_TABLE},
};
const std::vector<RetainedPart<ImageRetainerScene7>> ImageRetainerScene7::kParts = {
    {"TUB", &ImageRetainerScene7::TUB, &ImageRetainerScene7::_TUB},
    {"BG", &ImageRetainerScene7::BG, &ImageRetainerScene7::_BG},
    {"SINK", &ImageRetainerScene7::SINK, &ImageRetainerScene7::_SINK},
    {"MIRROR", &ImageRetainerScene7::MIRROR, &ImageRetainerScene7::_MIRROR},
    {"COMODE", &ImageRetainerScene7::COMODE, &ImageRetainerScene7::_COMODE},
    {"TABLE", &ImageRetainerScene7::TABLE, &ImageRetainerScene7::_TABLE},
    {"PODA", &ImageRetainerScene7::PODA, &ImageRetainerScene7::_PODA},
};
const std::vector<RetainedPart<ImageRetainerScene8>> ImageRetainerScene8::kParts = {
    {"TUB", &ImageRetainerScene8::TUB, &ImageRetainerScene8::_TUB},
    {"BG", &ImageRetainerScene8::BG, &ImageRetainerScene8::_BG},
    {"SINK", &ImageRetainerScene8::SINK, &ImageRetainerScene8::_SINK},
    {"MIRROR", &ImageRetainerScene8::MIRROR, &ImageRetainerScene8::_MIRROR},
    {"COMODE", &ImageRetainerScene8::COMODE, &ImageRetainerScene8::_COMODE},
    {"TABLE", &ImageRetainerScene8::TABLE, &ImageRetainerScene8::_TABLE},
};

// An empty slot leaves the image with the picture it already has, so nothing is blanked before a
// first OnDisable has filled the slots.
void ImageRetainer::OnEnable() {
    for (const Part& part : Parts()) {
        eng::Image* image = part.image->Get();
        if (image && part.kept->get()) image->sprite = part.kept->get();
    }
}

// Overwrites each slot whose image still exists, even with an empty sprite; the next OnEnable then
// skips that part. If TUB shows picture B here, B is what OnEnable finds in its slot.
void ImageRetainer::OnDisable() {
    // A part whose image has gone keeps what it had.
    for (const Part& part : Parts())
        if (eng::Image* image = part.image->Get()) *part.kept = image->sprite;
}

namespace {

// Works from the static table because no component exists yet at registration; the check below
// gets a live component and so reads Parts() instead.
template <class C>
void DeclareRetainer(const std::string& typeName) {
    auto type = eng::Registry::Declare<C>(typeName).template Base<ImageRetainer>();
    for (const RetainedPart<C>& part : C::kParts) type.Field(part.name, part.image);
    // OnEnable and OnDisable pass over an unset image silently, so this check is where a missing
    // one gets reported, by its part name.
    type.Requires([](eng::Component& c, std::vector<std::string>& problems) {
        for (const ImageRetainer::Part& part : static_cast<C&>(c).Parts())
            if (!*part.image) problems.push_back(std::string(part.name) + " is missing, so its picture is not kept");
    });
}

// Runs during static initialization and reads every kParts table, so it must stay below their
// definitions: within one source file such objects are initialized in order of definition, and a
// table placed later would be read before it is built.
const bool registered = [] {
    eng::Registry::Declare<ImageRetainer>("ImageRetainer");
    DeclareRetainer<ImageRetainerScene1>("ImageRetainerScene1");
    DeclareRetainer<ImageRetainerScene2>("ImageRetainerScene2");
    DeclareRetainer<ImageRetainerScene3>("ImageRetainerScene3");
    DeclareRetainer<ImageRetainerScene4>("ImageRetainerScene4");
    DeclareRetainer<ImageRetainerScene5>("ImageRetainerScene5");
    DeclareRetainer<ImageRetainerScene6>("ImageRetainerScene6");
    DeclareRetainer<ImageRetainerScene7>("ImageRetainerScene7");
    DeclareRetainer<ImageRetainerScene8>("ImageRetainerScene8");
    return true;
}();

}  // namespace

}  // namespace game
