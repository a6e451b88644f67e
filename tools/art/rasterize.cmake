# Draws one SVG into a PNG with rsvg-convert:
#   cmake -DSVG=in.svg -DPNG=out.png -DRSVG=/usr/bin/rsvg-convert -P rasterize.cmake
# The picture's size is the width and height of its <svg> element, in canvas units (whole numbers,
# "px" allowed), times its optional data-scale attribute (a decimal such as 0.5 or 2).
cmake_minimum_required(VERSION 3.25)

foreach(var SVG PNG RSVG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "rasterize.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${SVG}" text)
string(REGEX MATCH "<svg[ \t\r\n][^>]*>" root "${text}")
if(NOT root)
  message(FATAL_ERROR "${SVG}: no <svg> element")
endif()

function(read_size attr out)
  string(REGEX MATCH "[ \t\r\n]${attr}=\"([0-9]+)(px)?\"" found "${root}")
  if(NOT found)
    message(FATAL_ERROR "${SVG}: the <svg> element needs ${attr}=\"N\", its size in canvas units as a whole number")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
read_size(width width)
read_size(height height)

# The scale in thousandths, so the size can be worked out in whole numbers.
set(milli 1000)
if(root MATCHES "[ \t\r\n]data-scale=\"([^\"]*)\"")
  set(scale "${CMAKE_MATCH_1}")
  if(NOT scale MATCHES "^([0-9]+)(\\.([0-9]+))?$")
    message(FATAL_ERROR "${SVG}: data-scale=\"${scale}\" is not a decimal number such as 0.5 or 2")
  endif()
  set(whole ${CMAKE_MATCH_1})
  set(frac "${CMAKE_MATCH_3}000")
  string(SUBSTRING "${frac}" 0 3 frac)
  string(REGEX REPLACE "^0+([0-9])" "\\1" frac "${frac}")
  math(EXPR milli "${whole} * 1000 + ${frac}")
endif()
math(EXPR w "(${width} * ${milli} + 500) / 1000")
math(EXPR h "(${height} * ${milli} + 500) / 1000")
if(w LESS 1 OR h LESS 1 OR w GREATER 8192 OR h GREATER 8192)
  message(FATAL_ERROR "${SVG}: the picture would be ${w} x ${h} pixels; it must be 1 to 8192 on each side")
endif()

get_filename_component(dir "${PNG}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(tmp "${PNG}.part")
execute_process(COMMAND "${RSVG}" --width ${w} --height ${h} --format png --output "${tmp}" "${SVG}"
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "${SVG}: rsvg-convert could not draw it: ${err}")
endif()
file(RENAME "${tmp}" "${PNG}")
