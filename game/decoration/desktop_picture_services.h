#pragma once
// The desktop's gallery and share sheet, for runs in a window. Headless runs keep the recording
// share sheet and a gallery folder under --data-dir (recording only without it); tests keep the
// recording back ends, so they touch nothing outside their data folders.
//
//   gallery      <pictures folder>/GlintoraSS/<name>, never over a picture already there
//                ("name (2).png" then); under --data-dir, DIR/gallery/GlintoraSS
//   share sheet  keeps one copy of the shared picture in the same album, replaced by the next
//                share; the game shows its own sheet with it
namespace game {

void UseDesktopPictureServices();

}  // namespace game
