// JavaScript helpers that SDL's web code calls. SDL names them itself with a macro this emscripten
// lacks; the program names them here instead (web/web_platform.cpp calls wr_keep_sdl_helpers once).
mergeInto(LibraryManager.library, {
  wr_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  wr_keep_sdl_helpers: function () {},
});
