# The product's packages, made by CPack from what `cmake --install` installs.
# On Linux a Debian package (script/package); the settings of each generator
# stay in their own branch, so that other systems' packages can sit beside.
set(CPACK_PACKAGE_NAME ${VELQUOR_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "The Velquor Mixer Demo developers")
set(CPACK_PACKAGE_CONTACT "Velquor Mixer Demo maintainers <maintainers@users.noreply.c-seed-b32a3286.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote control for the Velquor audio processor on an FPGA board")
set(CPACK_STRIP_FILES ON)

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
endif()

include(CPack)
