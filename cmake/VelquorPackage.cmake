# The product's packages, made by CPack from what `cmake --install` installs.
# On Linux a Debian package (script/package); the settings of each generator
# stay in their own branch, so that other systems' packages can sit beside.
set(CPACK_PACKAGE_NAME ${VELQUOR_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR ${VELQUOR_VENDOR})
set(CPACK_PACKAGE_CONTACT ${VELQUOR_CONTACT})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote control for the Velquor audio processor on an FPGA board")
set(CPACK_STRIP_FILES ON)
# The licence page of the installer.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # velquor-mix-demo_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends from dpkg-shlibdeps
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The extended description; the synopsis is the summary above.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Velquor Mixer Demo remote-controls the Velquor audio processor on an FPGA
board over one serial port at 115200 baud: a four-channel mixer with a sum
and a monitor output, six faders from +12 dB to -60 dB, a choice of the
monitor source, mute, and a button that reloads the processor's mixing
program.
.
The package also holds velquor_board, which plays the board's side of the
serial link on a pseudo-terminal, so that the mixer runs without hardware;
it also decodes saved captures and taps a real board's line; and
velquor_ctl, which sends the processor's commands from a shell or a script.
.
To open a serial device, the user must be a member of the group that owns
it, usually dialout; the package changes no group or permission itself.]=])
elseif(WIN32)
  # An NSIS installer with a Start menu entry and an uninstaller, built with
  # the 64-bit stubs (a 64-bit program needs no 32-bit installer), and a
  # portable zip of the same files:
  # velquor-mix-demo-<version>-win64.exe and .zip in the build tree.
  set(CPACK_GENERATOR NSIS ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${VELQUOR_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Velquor Mixer Demo")
  set(CPACK_PACKAGE_EXECUTABLES velquor_mix_demo "Velquor Mixer Demo")
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_PACKAGE_NAME "Velquor Mixer Demo")
  set(CPACK_NSIS_DISPLAY_NAME "Velquor Mixer Demo ${PROJECT_VERSION}")
  set(CPACK_NSIS_INSTALLED_ICON_NAME velquor_mix_demo.exe)
  # The programs sit in the install folder itself, not in bin.
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_CREATE_DESKTOP_LINKS velquor_mix_demo)
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN velquor_mix_demo.exe)
  # An older version is uninstalled first, so one copy stays.
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # Scenes (*.vq) open in the mixer; the uninstaller takes the file type away.
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!include '${PROJECT_SOURCE_DIR}/dist/windows/scene_install.nsh'")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!include '${PROJECT_SOURCE_DIR}/dist/windows/scene_uninstall.nsh'")
  # The options page asks for whom (the user alone, or everyone) and offers
  # the install folder on the PATH, for velquor_ctl.
  set(CPACK_NSIS_MODIFY_PATH ON)
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  set(CPACK_NSIS_MUI_ICON ${VELQUOR_ICO_velquor_mix_demo})
  set(CPACK_NSIS_MUI_UNIICON ${VELQUOR_ICO_velquor_mix_demo})
  # The installer's own pieces, which the template includes.
  set(CPACK_VELQUOR_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/dist/windows)
  # Our copy of CMake's NSIS template and options page (cmake/nsis).
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
endif()

include(CPack)
