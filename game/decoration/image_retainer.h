#pragma once
// The picture retainers of the decoration scenes, one class per washroom. Each keeps the pictures
// the player chose for the parts of its washroom while the player visits other scenes, for the
// run of the app (nothing is stored): when its scene is left, each run-long sprite takes the
// picture its image shows; when the scene is entered again, each image shows its kept sprite, and
// an image whose sprite was never kept shows the scene's own picture.
//
// All eight share one design: a class lists its parts once, each an image field set by the content
// and the run-long sprite of the same name with a leading underscore (TUB and _TUB).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/run_reset.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

namespace game {

using KeptSprite = eng::RunLong<std::shared_ptr<eng::Sprite>>;

class ImageRetainer : public eng::Component {
public:
    struct Part {
        const char* name;
        eng::Handle<eng::Image>* image;
        KeptSprite* kept;
    };
    // The parts in restore order.
    virtual std::vector<Part> Parts() = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    ImageRetainer() = default;
    ImageRetainer(const ImageRetainer&) = default;
};

// One retainer's table: for each part, its name, its image field and its run-long sprite.
template <class Self>
struct RetainedPart {
    const char* name;
    eng::Handle<eng::Image> Self::*image;
    KeptSprite* kept;
};

template <class Self>
class ImageRetainerOf : public ImageRetainer {
public:
    std::vector<Part> Parts() override {
        std::vector<Part> parts;
        for (const RetainedPart<Self>& p : Self::kParts) parts.push_back({p.name, &(static_cast<Self*>(this)->*p.image), p.kept});
        return parts;
    }
};

class ImageRetainerScene1 : public ImageRetainerOf<ImageRetainerScene1> {
public:
    eng::Handle<eng::Image> TUB, BG, SINK, MIRROR;
    static inline KeptSprite _TUB{}, _BG{}, _SINK{}, _MIRROR{};
    static const std::vector<RetainedPart<ImageRetainerScene1>> kParts;
};

class ImageRetainerScene2 : public ImageRetainerOf<ImageRetainerScene2> {
public:
    eng::Handle<eng::Image> TUB, BG, SINK, MIRROR, COMODE;
    static inline KeptSprite _TUB{}, _BG{}, _SINK{}, _MIRROR{}, _COMODE{};
    static const std::vector<RetainedPart<ImageRetainerScene2>> kParts;
};

class ImageRetainerScene3 : public ImageRetainerOf<ImageRetainerScene3> {
public:
    eng::Handle<eng::Image> TUB, BG, SINK, COMODE;
    static inline KeptSprite _TUB{}, _BG{}, _SINK{}, _COMODE{};
    static const std::vector<RetainedPart<ImageRetainerScene3>> kParts;
};

class ImageRetainerScene4 : public ImageRetainerOf<ImageRetainerScene4> {
public:
    eng::Handle<eng::Image> TUB, BG, MACHINE, COMODE;
    static inline KeptSprite _TUB{}, _BG{}, _MACHINE{}, _COMODE{};
    static const std::vector<RetainedPart<ImageRetainerScene4>> kParts;
};

class ImageRetainerScene5 : public ImageRetainerOf<ImageRetainerScene5> {
public:
    eng::Handle<eng::Image> TUB, BG, SINK, MIRROR, COMODE;
    static inline KeptSprite _TUB{}, _BG{}, _SINK{}, _MIRROR{}, _COMODE{};
    static const std::vector<RetainedPart<ImageRetainerScene5>> kParts;
};

class ImageRetainerScene6 : public ImageRetainerOf<ImageRetainerScene6> {
public:
    eng::Handle<eng::Image> TUB, BG, SINK, MIRROR, COMODE, TABLE;
    static inline KeptSprite _TUB{}, _BG{}, _SINK{}, _MIRROR{}, _COMODE{}, _TABLE{};
    static const std::vector<RetainedPart<ImageRetainerScene6>> kParts;
};

class ImageRetainerScene7 : public ImageRetainerOf<ImageRetainerScene7> {
public:
    eng::Handle<eng::Image> TUB, BG, SINK, MIRROR, COMODE, TABLE, PODA;
    static inline KeptSprite _TUB{}, _BG{}, _SINK{}, _MIRROR{}, _COMODE{}, _TABLE{}, _PODA{};
    static const std::vector<RetainedPart<ImageRetainerScene7>> kParts;
};

class ImageRetainerScene8 : public ImageRetainerOf<ImageRetainerScene8> {
public:
    eng::Handle<eng::Image> TUB, BG, SINK, MIRROR, COMODE, TABLE;
    static inline KeptSprite _TUB{}, _BG{}, _SINK{}, _MIRROR{}, _COMODE{}, _TABLE{};
    static const std::vector<RetainedPart<ImageRetainerScene8>> kParts;
};

}  // namespace game
