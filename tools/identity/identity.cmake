# Writes the program's identity and palette, from the project's version and the palette's
# colours, where the host (a C++ header), the page (a JS module) and its style sheet (the
# palette) read them: one source for all three.
function(write_identity header_out)
  foreach(theme DARK LIGHT)
    set(hex "${LUMVO_${theme}_BACKGROUND}")
    foreach(channel R G B)
      string(SUBSTRING "${hex}" 0 2 byte)
      string(SUBSTRING "${hex}" 2 -1 hex)
      math(EXPR value "0x${byte}")
      set(${theme}_${channel} ${value})
    endforeach()
  endforeach()
  set(dir "${CMAKE_SOURCE_DIR}/tools/identity")
  configure_file(${dir}/app_identity.h.in ${header_out} @ONLY)
  configure_file(${dir}/app-identity.js.in ${CMAKE_SOURCE_DIR}/ui/js/app-identity.js @ONLY)
  configure_file(${dir}/palette.css.in ${CMAKE_SOURCE_DIR}/ui/css/palette.css @ONLY)
endfunction()
