#pragma once
// The desktop's gallery and share sheet, for runs in a window. Headless runs keep the recording
// share sheet and a gallery folder under --data-dir (recording only without it); tests keep the
// recording back ends, so they touch nothing outside their data folders.
//
//   gallery      <pictures folder>/GlintoraSS/<name>, never over a picture already there
//                ("name (2).png" then); under --data-dir, DIR/gallery/GlintoraSS
//   share sheet  keeps a copy of the shared picture in the same album, shows the player the
//                subject, the text and where the copy is, and opens it with the desktop's handler
namespace game {

void UseDesktopPictureServices();

}  // namespace game
