# sky_image_files(OUT_VAR): the demo's image file names, read from the one table in
# game/sky_images.h, so the build, the image tool and the demo cannot disagree. A change to the
# table reconfigures the build.
function(sky_image_files out_var)
  set(table ${PROJECT_SOURCE_DIR}/game/sky_images.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(READ ${table} text)
  string(REGEX MATCHALL "X\\([A-Za-z0-9_]+, \"[^\"]+\"\\)" entries "${text}")
  set(files "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^X\\([A-Za-z0-9_]+, \"([^\"]+)\"\\)$" "\\1" file "${entry}")
    list(APPEND files ${file})
  endforeach()
  list(LENGTH files count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no image names found in ${table}")
  endif()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()
