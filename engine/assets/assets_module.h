#pragma once
// The content module: asset loaders by content path and the scene source.
//
//   Picture    "<path>.png"
//   Sprite     "<path>.png", the whole picture with its pivot in the centre and 100 pixels per
//              unit, unless "<path>.sprite.json" gives "pivot", "pixelsPerUnit" and "rect"
//   AudioClip  "<path>.wav", else "<path>.ogg"
//   Prefab     "<path>.json" (prefabs/...), a template object tree
//   Mesh       "<path>.mesh.json": vertices, normals, uvs, triangles and blend shapes
//
// Pictures, sprites and sounds also load by folder (Assets::LoadAll<Sprite>("art/items")): every
// file of that kind directly in the folder, in natural name order, so "2" comes before "10". A
// missing file gives nullptr and one log line naming the path.
namespace eng {

class AssetsModule {
public:
    // Registers the loaders and makes JSON scene files the scene manager's source. Calling it
    // again starts over with empty caches.
    static void Install();
    // For runs that never draw: pictures are loaded with their size only and read from their
    // files when something reads or writes their pixels (Picture::Unread), and no decode starts
    // ahead of a scene. Off by default; Install leaves it as it is.
    static void SetPixelsOnDemand(bool onDemand);
    static bool pixelsOnDemand();
};

}  // namespace eng
