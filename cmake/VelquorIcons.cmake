# Each program's icon, made at build time from its SVG in dist/linux/ (the
# one that the Linux desktop entry names), so that one drawing serves all:
#   velquor_add_window_icon(<target> <app-id>)
#     PNG images of the usual sizes in a Qt resource, ":/icons/<app-id>/<n>.png",
#     from which the program sets its window icon (desktop/desktop_identity.h).
#   velquor_add_windows_resources(<target> <app-id> <description>)
#     on Windows: an .ico of the same sizes, a VERSIONINFO (product, version,
#     company, description) and a manifest (dist/windows/), compiled into the
#     program; VELQUOR_ICO_<app-id> names the .ico (the installer's icon).
#   velquor_add_windows_document_icon(<name> <svg> <destination>)
#     on Windows: the .ico <name>.ico of <svg>, installed to <destination>
#     (the icon of a file type, which Explorer shows for its documents).
find_program(VELQUOR_RSVG_CONVERT rsvg-convert REQUIRED)
set(VELQUOR_ICON_SIZES 16 20 24 32 40 48 64 96 128 256)
set(VELQUOR_ICON_BUILD_DIR ${CMAKE_BINARY_DIR}/icons)

# The PNG images of <app-id> for <target>, one per size; their paths in
# <out-var>. Each program draws its own copies: a file made by a rule of one
# folder can only be used by the programs of that folder.
function(velquor_icon_images Target AppId OutVar)
  velquor_svg_images(${Target} ${AppId} ${PROJECT_SOURCE_DIR}/dist/linux/${AppId}.svg Images)
  set(${OutVar} ${Images} PARENT_SCOPE)
endfunction()

# The same for any drawing <svg>, named <name> among <target>'s images.
function(velquor_svg_images Target AppId Svg OutVar)
  set(Folder ${VELQUOR_ICON_BUILD_DIR}/${Target}/${AppId})
  set(Images)
  foreach(Size ${VELQUOR_ICON_SIZES})
    set(Png ${Folder}/${Size}.png)
    add_custom_command(OUTPUT ${Png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${Folder}
      COMMAND ${VELQUOR_RSVG_CONVERT} --width=${Size} --height=${Size} --format=png --output=${Png} ${Svg}
      DEPENDS ${Svg}
      COMMENT "Drawing the ${Size} px icon of ${Target}")
    list(APPEND Images ${Png})
  endforeach()
  set(${OutVar} ${Images} PARENT_SCOPE)
endfunction()

function(velquor_add_window_icon Target AppId)
  velquor_icon_images(${Target} ${AppId} Images)
  set(Qrc ${VELQUOR_ICON_BUILD_DIR}/${Target}/icons.qrc)
  set(Entries "")
  foreach(Size ${VELQUOR_ICON_SIZES})
    string(APPEND Entries "    <file>${AppId}/${Size}.png</file>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${Qrc} CONTENT "<RCC>\n  <qresource prefix=\"/icons\">\n${Entries}  </qresource>\n</RCC>\n")
  set(Cpp ${VELQUOR_ICON_BUILD_DIR}/${Target}/icons.cpp)
  add_custom_command(OUTPUT ${Cpp}
    COMMAND Qt6::rcc --name ${Target}_icons --output ${Cpp} ${Qrc}
    DEPENDS ${Qrc} ${Images}
    COMMENT "Packing the window icon of ${Target}")
  # The resource registers itself at start through a static object, which a
  # static library would drop: it goes into the program itself.
  target_sources(${Target} PRIVATE ${Cpp})
endfunction()

# The .ico <ico> of the PNG images <images...>.
function(velquor_ico Ico)
  find_program(VELQUOR_ICOTOOL icotool REQUIRED)
  set(Images ${ARGN})
  set(Largest ${Images})
  list(FILTER Largest INCLUDE REGEX "/256\\.png$")
  list(FILTER Images EXCLUDE REGEX "/256\\.png$")
  # The largest image stays a PNG inside the .ico, as Windows keeps it.
  add_custom_command(OUTPUT ${Ico}
    COMMAND ${VELQUOR_ICOTOOL} --create --output=${Ico} ${Images} --raw=${Largest}
    DEPENDS ${Images} ${Largest}
    COMMENT "Making the icon file ${Ico}")
endfunction()

function(velquor_add_windows_document_icon Name Svg Destination)
  if(NOT WIN32)
    return()
  endif()
  velquor_svg_images(${Name} ${Name} ${Svg} Images)
  set(Ico ${VELQUOR_ICON_BUILD_DIR}/${Name}/${Name}.ico)
  velquor_ico(${Ico} ${Images})
  add_custom_target(${Name}_ico ALL DEPENDS ${Ico})
  install(FILES ${Ico} DESTINATION ${Destination})
endfunction()

function(velquor_add_windows_resources Target AppId Description)
  if(NOT WIN32)
    return()
  endif()
  velquor_icon_images(${Target}_ico ${AppId} Images)
  set(Ico ${VELQUOR_ICON_BUILD_DIR}/${Target}/${Target}.ico)
  velquor_ico(${Ico} ${Images})
  set(VELQUOR_ICO_${Target} ${Ico} CACHE INTERNAL "The .ico of ${Target}")

  set(VELQUOR_RESOURCE_TARGET ${Target})
  set(VELQUOR_RESOURCE_APP_ID ${AppId})
  set(VELQUOR_RESOURCE_DESCRIPTION ${Description})
  set(VELQUOR_RESOURCE_ICO ${Ico})
  set(Manifest ${VELQUOR_ICON_BUILD_DIR}/${Target}/${Target}.manifest)
  set(VELQUOR_RESOURCE_MANIFEST ${Manifest})
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/program.manifest.in ${Manifest} @ONLY)
  set(Rc ${VELQUOR_ICON_BUILD_DIR}/${Target}/${Target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/program.rc.in ${Rc} @ONLY)
  # The resource compiler reads both files, which the rules above make.
  set_source_files_properties(${Rc} PROPERTIES OBJECT_DEPENDS "${Ico};${Manifest}")
  target_sources(${Target} PRIVATE ${Rc} ${Ico})
endfunction()
