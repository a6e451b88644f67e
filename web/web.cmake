# The web build: the same sources built with emscripten for WebGL 2, as a page with its script and
# wasm (./run web; web/build.sh drives it). The libraries are the ones web/deps.sh built into
# WR_WEB_DEPS; the content pack is made beside the page by web/build.sh.
set(WR_WEB_DEPS "" CACHE PATH "Where web/deps.sh installed the libraries")
if(NOT EXISTS ${WR_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "WR_WEB_DEPS (${WR_WEB_DEPS}) holds no libraries; web/build.sh builds them")
endif()

# Headers that come from this machine's Debian packages and that emscripten's own set lacks: the
# JSON library (header-only) and OpenGL's core header, which the drawing code's function list uses.
set(wr_host_headers ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${wr_host_headers}/GL)
file(CREATE_LINK /usr/include/nlohmann ${wr_host_headers}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/GL/glcorearb.h ${wr_host_headers}/GL/glcorearb.h SYMBOLIC)

# Debian's emscripten finds its JavaScript tools' node modules only through NODE_PATH.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# Whole modules are linked (see wr_link_modules); CMake knows no way of saying so for this linker.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The toolchain's C++ library lacks a few C++20 pieces the engine uses (web/compat).
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-include ${CMAKE_SOURCE_DIR}/web/compat/web_compat.h -fexceptions)
add_link_options(-fexceptions)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${wr_host_headers})
add_library(PNG::PNG INTERFACE IMPORTED)
target_include_directories(PNG::PNG INTERFACE ${WR_WEB_DEPS}/include)
target_link_libraries(PNG::PNG INTERFACE ${WR_WEB_DEPS}/lib/libpng16.a ${WR_WEB_DEPS}/lib/libz.a)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${WR_WEB_DEPS}/include ${WR_WEB_DEPS}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${WR_WEB_DEPS}/lib/libSDL2_ttf.a ${WR_WEB_DEPS}/lib/libSDL2_mixer.a
  ${WR_WEB_DEPS}/lib/libfreetype.a ${WR_WEB_DEPS}/lib/libSDL2.a)
add_library(OpenGL::GL INTERFACE IMPORTED)
target_include_directories(OpenGL::GL INTERFACE ${wr_host_headers})

# The app module with the browser's platform file in place of the desktop's.
macro(wr_web_app_module)
  target_compile_definitions(engine_assets PRIVATE WR_BUILD_CONTENT_DIR="/content")
  wr_module(engine_app DIRS engine/app EXCLUDE "/engine/app/desktop_frames\\.cpp$"
    FILES web/web_platform.cpp LIBS PkgConfig::SDL2)
endmacro()

# The page: washroom.js and washroom.wasm, with index.html beside them.
function(wr_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    # The content pack is LZ4-compressed (web/build.sh) and read through its decompressor.
    -sFORCE_FILESYSTEM=1 -sLZ4=1 -lidbfs.js
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
    --js-library ${CMAKE_SOURCE_DIR}/web/library.js --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/library.js)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html $<TARGET_FILE_DIR:${target}>/index.html)
endfunction()
