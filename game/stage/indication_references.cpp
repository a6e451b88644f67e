/*
 * Publishes the stage's indication objects to other code: the six handles are declared by name as
 * registry fields, and on start the component stores a handle to itself in the shared `instance`,
 * so a later start replaces the earlier one.
 */
#include "game/stage/indication_references.h"

#include "engine/core/registry.h"

namespace game {

void IndicationReferences::OnStart() { instance = eng::Handle<IndicationReferences>(this); }

namespace {
const bool registered = [] {
    eng::Registry::Declare<IndicationReferences>("IndicationReferences")
        .Field("WebCleanerIndication", &IndicationReferences::WebCleanerIndication)
        .Field("DirtCleanerIndication", &IndicationReferences::DirtCleanerIndication)
        .Field("WaterCleanerIndication", &IndicationReferences::WaterCleanerIndication)
        .Field("SprayIndication", &IndicationReferences::SprayIndication)
        .Field("StainRemoverIndication", &IndicationReferences::StainRemoverIndication)
        .Field("WallDirtIndication", &IndicationReferences::WallDirtIndication);
    return true;
}();
}  // namespace

}  // namespace game
