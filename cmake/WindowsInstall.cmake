# Installation on Windows: the programs with the Qt libraries and plugins
# they load and the MinGW-w64 runtime, all in one folder (Qt finds its
# plugins beside the executable), with the licence and the third-party
# notices, as the installer and the portable zip hold them (the CPack
# settings are in VelquorPackage.cmake). Every binary goes in stripped:
# CPack strips the programs (CPACK_STRIP_FILES), and the libraries, which
# CPack leaves as they are, are stripped here into build-windows/stripped/.

install(TARGETS velquor_mix_demo velquor_board velquor_ctl RUNTIME DESTINATION .)

set(VELQUOR_STRIPPED_DIR ${CMAKE_BINARY_DIR}/stripped)
set(VELQUOR_STRIPPED_FILES)
# velquor_install_stripped(<file> <name> <destination>): <file> (a path or a
# generator expression) stripped of its symbols and debugging sections into
# stripped/<destination>/<name>, and installed to <destination>.
function(velquor_install_stripped Source Name Destination)
  set(Stripped ${VELQUOR_STRIPPED_DIR}/${Destination}/${Name})
  add_custom_command(OUTPUT ${Stripped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELQUOR_STRIPPED_DIR}/${Destination}
    COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${Stripped} ${Source}
    DEPENDS ${Source}
    COMMENT "Stripping ${Name}")
  install(FILES ${Stripped} DESTINATION ${Destination})
  set(VELQUOR_STRIPPED_FILES ${VELQUOR_STRIPPED_FILES} ${Stripped} PARENT_SCOPE)
endfunction()

foreach(library Core Gui Widgets)
  velquor_install_stripped($<TARGET_FILE:Qt6::${library}> Qt6${library}.dll .)
endforeach()
# OSC: liblo and Qt Network, which its socket is.
if(TARGET Velquor::liblo)
  velquor_install_stripped(${VELQUOR_LIBLO_DLL} liblo.dll .)
  velquor_install_stripped($<TARGET_FILE:Qt6::Network> Qt6Network.dll .)
endif()
velquor_install_stripped($<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> qwindows.dll platforms)
velquor_install_stripped($<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> qwindowsvistastyle.dll styles)

# The compiler's runtime libraries: MinGW-w64's, wherever it keeps them, or
# Microsoft's for a build with Visual C++.
if(MINGW)
  foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${runtime} is")
    endif()
    velquor_install_stripped(${runtime_path} ${runtime} .)
  endforeach()
else()
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
  include(InstallRequiredSystemLibraries)
endif()
add_custom_target(velquor_stripped_libraries ALL DEPENDS ${VELQUOR_STRIPPED_FILES})

# What a user reads: the licence, and what the packages carry of others.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${VELQUOR_NOTICES} DESTINATION .)
install(FILES ${VELQUOR_LICENSE_TEXTS} DESTINATION licenses)
