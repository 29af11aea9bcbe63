# Renders the program's icon, drawn once as SVG, into the images each
# platform wants. Included both by the project and by the benchmarks, which
# build the sources on their own, so it finds the drawing from here.
include_guard(GLOBAL)

find_program(QUORBEL_RSVG_CONVERT rsvg-convert REQUIRED)

# quorbel_icon_pngs(OUT_VAR DIR SIZE...): PNGs at DIR/hicolor/NxN/apps/quorbel.png,
# the icon theme's own layout, so that DIR/hicolor installs as it is.
function(quorbel_icon_pngs out_var dir)
  set(svg ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/icon/quorbel.svg)
  set(pngs "")
  foreach(size IN LISTS ARGN)
    set(png ${dir}/hicolor/${size}x${size}/apps/quorbel.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/hicolor/${size}x${size}/apps
      COMMAND ${QUORBEL_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
              ${svg}
      DEPENDS ${svg}
      COMMENT "Rendering the icon at ${size} px"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()

# quorbel_icon_ico(OUT_VAR DIR): DIR/quorbel.ico for Windows with the sizes its
# shell asks for; the 256 px image is kept as PNG, as Windows expects there.
function(quorbel_icon_ico out_var dir)
  find_program(QUORBEL_ICOTOOL icotool REQUIRED)
  quorbel_icon_pngs(small ${dir} 16 24 32 48)
  quorbel_icon_pngs(large ${dir} 256)
  set(ico ${dir}/quorbel.ico)
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${QUORBEL_ICOTOOL} --create --output=${ico} ${small} --raw=${large}
    DEPENDS ${small} ${large}
    COMMENT "Making the Windows icon"
    VERBATIM)
  set(${out_var} ${ico} PARENT_SCOPE)
endfunction()
