# The content the build makes, all into ${CMAKE_BINARY_DIR}/content (the build's content root,
# WR_CONTENT_DIR in tests):
#   content/art/**/<name>.svg          -> art/**/<name>.png, drawn by rsvg-convert
#   content/art/**/variants.json       -> one SVG per variant under generated/, then drawn the same way
#   content/sounds/**/<name>.sound     -> sounds/**/<name>.wav, rendered by wr_synth
#   content/pixelart/<n>.pixels        -> PixelArt/<n>.png and its sprite layout, drawn by wr_pixelart
# The formats are in content/README.md. Each output depends only on its own sources and on the
# tool that makes it, so an edit redoes only what it feeds.
find_program(WR_RSVG_CONVERT rsvg-convert)
if(NOT WR_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert draws the art: install the Debian package librsvg2-bin (./run does)")
endif()

add_subdirectory(${CMAKE_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/tools)

set(WR_CONTENT_SOURCE ${CMAKE_SOURCE_DIR}/content)
set(WR_CONTENT_OUTPUT ${CMAKE_BINARY_DIR}/content)
set(WR_GENERATED_ART ${CMAKE_BINARY_DIR}/generated)
set(WR_RASTERIZE ${CMAKE_SOURCE_DIR}/tools/art/rasterize.cmake)
set(wr_content_outputs)

# Content paths become file names on every platform and entries of CMake lists, so they are kept
# to plain characters.
function(wr_check_content_path file rel)
  if(NOT rel MATCHES "^[A-Za-z0-9_][A-Za-z0-9_./-]*$")
    message(FATAL_ERROR "${file}: content file names hold letters, digits, '_', '-' and '.' only")
  endif()
endfunction()

function(wr_rasterize svg png rel)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -DSVG=${svg} -DPNG=${png} -DRSVG=${WR_RSVG_CONVERT} -P ${WR_RASTERIZE}
    DEPENDS ${svg} ${WR_RASTERIZE}
    COMMENT "Drawing ${rel}.png"
    VERBATIM)
endfunction()

# Drawn pictures.
file(GLOB_RECURSE wr_svgs CONFIGURE_DEPENDS ${WR_CONTENT_SOURCE}/art/*.svg)
foreach(svg ${wr_svgs})
  file(RELATIVE_PATH rel ${WR_CONTENT_SOURCE} ${svg})
  wr_check_content_path(${svg} ${rel})
  string(REGEX REPLACE "\\.svg$" "" rel ${rel})
  set(png ${WR_CONTENT_OUTPUT}/${rel}.png)
  wr_rasterize(${svg} ${png} ${rel})
  list(APPEND wr_content_outputs ${png})
endforeach()

# Variants: the names are read here, so the description is also a source of the configuration.
file(GLOB_RECURSE wr_variant_files CONFIGURE_DEPENDS ${WR_CONTENT_SOURCE}/art/variants.json)
foreach(desc ${wr_variant_files})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${desc})
  get_filename_component(dir ${desc} DIRECTORY)
  file(RELATIVE_PATH folder ${WR_CONTENT_SOURCE} ${dir})
  file(READ ${desc} json)
  string(JSON template ERROR_VARIABLE err GET "${json}" template)
  if(err)
    message(FATAL_ERROR "${desc}: $.template: ${err}")
  endif()
  if(NOT EXISTS ${dir}/${template})
    message(FATAL_ERROR "${desc}: $.template: no file ${template} beside it")
  endif()
  string(JSON count ERROR_VARIABLE err LENGTH "${json}" variants)
  if(err OR count EQUAL 0)
    message(FATAL_ERROR "${desc}: $.variants: expected a list of variants ${err}")
  endif()
  math(EXPR last "${count} - 1")
  set(svgs)
  set(pngs)
  foreach(i RANGE ${last})
    string(JSON name ERROR_VARIABLE err GET "${json}" variants ${i} name)
    if(err OR NOT name MATCHES "^[A-Za-z0-9][A-Za-z0-9_-]*$")
      message(FATAL_ERROR "${desc}: $.variants[${i}].name: a plain file name is needed ${err}")
    endif()
    if(EXISTS ${dir}/${name}.svg)
      message(FATAL_ERROR "${desc}: $.variants[${i}].name: ${folder}/${name}.svg is also drawn by hand")
    endif()
    set(svg ${WR_GENERATED_ART}/${folder}/${name}.svg)
    set(png ${WR_CONTENT_OUTPUT}/${folder}/${name}.png)
    list(APPEND svgs ${svg})
    wr_rasterize(${svg} ${png} ${folder}/${name})
    list(APPEND pngs ${png})
  endforeach()
  add_custom_command(OUTPUT ${svgs}
    COMMAND wr_variants ${desc} ${WR_GENERATED_ART}/${folder}
    DEPENDS ${desc} ${dir}/${template} wr_variants
    COMMENT "Making the variants of ${folder}"
    VERBATIM)
  list(APPEND wr_content_outputs ${svgs} ${pngs})
endforeach()

# Sounds.
file(GLOB_RECURSE wr_recipes CONFIGURE_DEPENDS ${WR_CONTENT_SOURCE}/sounds/*.sound)
foreach(recipe ${wr_recipes})
  file(RELATIVE_PATH rel ${WR_CONTENT_SOURCE} ${recipe})
  wr_check_content_path(${recipe} ${rel})
  string(REGEX REPLACE "\\.sound$" "" rel ${rel})
  set(wav ${WR_CONTENT_OUTPUT}/${rel}.wav)
  add_custom_command(OUTPUT ${wav}
    COMMAND wr_synth ${recipe} ${wav}
    DEPENDS ${recipe} wr_synth
    COMMENT "Synthesizing ${rel}.wav"
    VERBATIM)
  list(APPEND wr_content_outputs ${wav})
endforeach()

# The 3D washrooms: models, stages and replacement furniture from content/3d/*.json. The tool
# writes a tree of files under 3D_Levels/ (only those whose text changed); the stamp stands for it.
file(GLOB wr_3d_sources CONFIGURE_DEPENDS ${WR_CONTENT_SOURCE}/3d/*.json)
set(wr_3d_stamp ${CMAKE_BINARY_DIR}/models3d.stamp)
add_custom_command(OUTPUT ${wr_3d_stamp}
  COMMAND wr_models ${WR_CONTENT_SOURCE}/3d ${WR_CONTENT_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${wr_3d_stamp}
  DEPENDS ${wr_3d_sources} wr_models
  COMMENT "Making the 3D washrooms"
  VERBATIM)
list(APPEND wr_content_outputs ${wr_3d_stamp})

# Their preview pictures, drawn by the game's own renderer headless (so this tool, unlike the
# others, is linked with the runtime).
add_executable(wr_previews ${CMAKE_SOURCE_DIR}/tools/previews/main.cpp)
wr_link_modules(wr_previews ${WR_ENGINE_MODULES})
set(wr_previews_stamp ${CMAKE_BINARY_DIR}/previews3d.stamp)
add_custom_command(OUTPUT ${wr_previews_stamp}
  COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy $<TARGET_FILE:wr_previews> ${WR_CONTENT_OUTPUT} ${WR_CONTENT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E touch ${wr_previews_stamp}
  DEPENDS ${wr_3d_stamp} wr_previews
  COMMENT "Drawing the 3D previews"
  VERBATIM)
list(APPEND wr_content_outputs ${wr_previews_stamp})

# Colour-by-number pictures: puzzle n is the content path PixelArt/<n>.
file(GLOB wr_pixel_sources CONFIGURE_DEPENDS ${WR_CONTENT_SOURCE}/pixelart/*.pixels)
foreach(source ${wr_pixel_sources})
  get_filename_component(name ${source} NAME_WE)
  if(NOT name MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${source}: a colour-by-number picture is named by its puzzle number")
  endif()
  set(png ${WR_CONTENT_OUTPUT}/PixelArt/${name}.png)
  set(layout ${WR_CONTENT_OUTPUT}/PixelArt/${name}.sprite.json)
  add_custom_command(OUTPUT ${png} ${layout}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WR_CONTENT_OUTPUT}/PixelArt
    COMMAND wr_pixelart ${source} ${png}
    DEPENDS ${source} wr_pixelart
    COMMENT "Drawing PixelArt/${name}.png"
    VERBATIM)
  list(APPEND wr_content_outputs ${png} ${layout})
endforeach()

# What an earlier configuration made and this one no longer does is removed, so a picture or a
# sound whose source is gone cannot still be found in the build's content folder.
set(wr_manifest ${CMAKE_BINARY_DIR}/content_outputs.txt)
if(EXISTS ${wr_manifest})
  file(STRINGS ${wr_manifest} wr_old_outputs)
  foreach(f ${wr_old_outputs})
    if(NOT f IN_LIST wr_content_outputs)
      file(REMOVE ${f})
    endif()
  endforeach()
endif()
list(JOIN wr_content_outputs "\n" wr_manifest_text)
file(WRITE ${wr_manifest} "${wr_manifest_text}\n")

add_custom_target(content ALL DEPENDS ${wr_content_outputs})
add_dependencies(washroom content)
if(TARGET test_content)
  add_dependencies(test_content content)
  target_link_libraries(test_content PRIVATE wr_content_tools)
endif()
